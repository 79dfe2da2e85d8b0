// The test build's hooks and the exports through which tests set them.
#include "platform/crypto_sdk/test_hooks.h"

#include "platform/crypto_sdk/gme_sdk.h"

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::map<std::string, int> g_forced;
bool g_nullOutput = false;
int g_cleanups = 0;

}  // namespace

namespace gme_sdk::test_hooks {

bool forcedResult(const char *function, int *result)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_forced.find(function);
    if (found == g_forced.end())
        return false;
    *result = found->second;
    return true;
}

bool nullOutput()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_nullOutput;
}

void countCleanup()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_cleanups;
}

}  // namespace gme_sdk::test_hooks

// From now on the named function answers result without doing anything.
GME_SDK_EXPORT void gme_test_force_result(const char *function, int result)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_forced[function] = result;
}

// Encrypt and decrypt answer 0 and leave the output record empty while on is non-zero.
GME_SDK_EXPORT void gme_test_set_null_output(int on)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_nullOutput = on != 0;
}

// Calls of sse_out_data_st_cleanup so far.
GME_SDK_EXPORT int gme_test_cleanup_calls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_cleanups;
}

// Every function works again.
GME_SDK_EXPORT void gme_test_reset()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_forced.clear();
    g_nullOutput = false;
}
