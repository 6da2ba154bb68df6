// The front ends' outermost frame: what escapes a run ends as the failure code, told where it can be.
#include "core/system/ExceptionBarrier.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Raises exceptions of several kinds and checks that the barrier turns each into the given failure
// code and passes on one text describing it.
constexpr int kFailure = 1603;

TEST(ExceptionBarrier, AnEscapingExceptionEndsAsTheFailureCodeAndIsTold) {
    const struct {
        const char* what;
        std::function<void()> raise;
        bool tellThrows;
        const char* told;
    } cases[] = {
        {"allocation failed", [] { throw std::bad_alloc(); }, false, "std::bad_alloc"},
        {"a standard exception", [] { throw std::runtime_error("disk gone"); }, false, "disk gone"},
        {"anything else", [] { throw 42; }, false, "an exception of an unknown kind"},
        {"telling fails too", [] { throw std::bad_alloc(); }, true, "std::bad_alloc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> told;
        int exitCode = 0;
        try {
            c.raise();
        } catch (...) {
            // Called inside the handler because the exception is not an argument: the barrier can
            // learn its text only while it is being handled.
            exitCode = EndOfUnhandledException(kFailure, [&](const char* text) {
                // Recorded before the throw, so the text is kept even when telling fails; the
                // comparison below also shows that telling is not tried twice.
                told.push_back(text);
                if (c.tellThrows)
                    throw std::bad_alloc();
            });
        }
        EXPECT_EQ(exitCode, kFailure);
        EXPECT_EQ(told, std::vector<std::string>{c.told});
    }
}

} // namespace
