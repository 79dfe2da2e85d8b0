#include "apps/ebank/services/pubfunc/pubfunc.h"

pubFunc *pubFunc::GetInstance()
{
    static pubFunc instance;
    return &instance;
}

void pubFunc::MoveWindow(std::uint64_t)
{
}

void pubFunc::MoveWindowToNormal(std::uint64_t, int)
{
}
