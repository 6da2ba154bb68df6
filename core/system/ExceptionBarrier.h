// The outermost frame of each front end: an exception nothing below it handles (an allocation that failed)
// ends the run with the front end's failure code instead of std::terminate, which would end the process with
// a code no deployment tool or user could read.
#pragma once

#include <exception>

// Called inside a catch (...) handler: tells `tell` what was caught, as text, and answers `failureCode`.
// Telling may fail in turn (memory is short), which changes nothing.
template <typename Tell> int EndOfUnhandledException(int failureCode, Tell&& tell) noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& exception) {
            tell(exception.what());
        } catch (...) {
            tell("an exception of an unknown kind");
        }
    } catch (...) {
    }
    return failureCode;
}
