// What a test build of the stand-in library (GME_SDK_TEST_HOOKS) lets tests request: a fixed
// result from a function, encrypt and decrypt succeeding without output data, and the count of
// released output records. In the shipped library these do nothing.
#pragma once

namespace gme_sdk::test_hooks {

#ifdef GME_SDK_TEST_HOOKS
// True, with the result to answer, when a test fixed the result of the named function.
bool forcedResult(const char *function, int *result);
bool nullOutput();
void countCleanup();
#else
inline bool forcedResult(const char *, int *) { return false; }
inline bool nullOutput() { return false; }
inline void countCleanup() {}
#endif

}  // namespace gme_sdk::test_hooks
