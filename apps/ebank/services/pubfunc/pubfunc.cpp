#include "apps/ebank/services/pubfunc/pubfunc.h"

#include "apps/ebank/services/config/buildsettings.h"

pubFunc *pubFunc::GetInstance()
{
    static pubFunc instance;
    return &instance;
}

pubFunc::pubFunc() : m_downloadMaxBytes(BuildSettings::instance().contentDownloadMaxBytes())
{
}

void pubFunc::MoveWindow(std::uint64_t)
{
}

void pubFunc::MoveWindowToNormal(std::uint64_t, int)
{
}
