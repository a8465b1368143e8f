#pragma once
// What a drawing or window test does when the machine gives it no GL context
// or window: skip, where GL is optional; fail, when LR_REQUIRE_GL=1 says the
// run must draw (CI; any value but empty or 0), so a broken GL setup cannot pass as a row of skips.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace testing_support {

inline bool glRequired() {
    const char* v = std::getenv("LR_REQUIRE_GL");
    return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace testing_support

// Ends the test (from a test body, SetUp or a void helper) with a skip, or a
// failure under LR_REQUIRE_GL=1; `why` is anything a test message streams.
#define LR_NO_GL(why)                                                  \
    do {                                                               \
        if (::testing_support::glRequired())                           \
            GTEST_FAIL() << "LR_REQUIRE_GL=1 and no GL here: " << why; \
        else                                                           \
            GTEST_SKIP() << why;                                       \
    } while (false)
