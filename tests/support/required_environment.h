#pragma once

#include <QByteArray>
#include <QTest>

// What a run may demand of its machine: CI sets these variables, so a test
// that would skip for want of a desktop or a locale fails there instead.
namespace desktop_test {

inline bool required(const char* variable = "QUORVEL_REQUIRE_DESKTOP") {
    return qgetenv(variable) == "1";
}

} // namespace desktop_test

// Skips the test function, or fails it when the run demands what is missing.
#define QUORVEL_SKIP_UNLESS_REQUIRED(variable, message)                                            \
    do {                                                                                           \
        if (desktop_test::required(variable))                                                      \
            QFAIL(message " (" variable "=1 demands it)");                                         \
        QSKIP(message);                                                                            \
    } while (false)
