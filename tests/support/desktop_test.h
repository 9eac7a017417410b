#pragma once

#include "required_environment.h"

#include <QApplication>

#include <cstdio>

// Tests that need a real X11 desktop (Xvfb with a window manager): focus
// after a modal box, activation, hover painting, the clipboard. They run
// under QT_QPA_PLATFORM=xcb; without a display they skip, unless the run
// demands a desktop (QUORVEL_REQUIRE_DESKTOP=1, as CI sets it), where a
// missing desktop is a failure.
namespace desktop_test {

// The exit code of CTest's SKIP_RETURN_CODE for the desktop tests.
inline constexpr int skip_code = 77;

// -1 when the test can run; otherwise the exit code for a missing display.
inline int missing_display_exit_code() {
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("xcb") || !qgetenv("DISPLAY").isEmpty())
        return -1;
    if (required()) {
        std::fprintf(stderr, "FAIL: no X11 display, and QUORVEL_REQUIRE_DESKTOP=1 demands one\n");
        return 1;
    }
    std::fprintf(stderr, "SKIP: no X11 display; run it under scripts/with-desktop.sh\n");
    return skip_code;
}

} // namespace desktop_test

// QTEST_MAIN for a test that may run on the xcb platform.
#define QUORVEL_DESKTOP_TEST_MAIN(TestObject)                                                      \
    int main(int argc, char** argv) {                                                              \
        if (const int code = desktop_test::missing_display_exit_code(); code >= 0)                 \
            return code;                                                                           \
        QApplication app(argc, argv);                                                              \
        TestObject test_object;                                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test_object, argc, argv);                                             \
    }
