#pragma once

#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdio>

namespace vs::test {

// A wall-clock limit in a test allows at least five times what an idle
// machine takes beyond any wait the code is told to make (a time-out, a
// deadline), so a busy machine does not fail it by chance. Each check prints
// the time beside its limit, so any run shows how much of the margin was used.
inline ::testing::AssertionResult WithinMs(const char* what, qint64 ms, qint64 limitMs)
{
    std::printf("timing | %s | %lld ms of %lld\n", what, static_cast<long long>(ms),
                static_cast<long long>(limitMs));
    if (ms < limitMs)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " took " << ms << " ms, limit " << limitMs << " ms";
}

}  // namespace vs::test
