#include "apps/ebank/services/pubfunc/pubfunc.h"

pubFunc *pubFunc::GetInstance()
{
    // Created once, thread-safely, on first use.
    static pubFunc instance;
    return &instance;
}
