// Test programs with a real OpenGL window, each on a private virtual X server of its own: test
// programs running side by side on one shared server now and then could not connect to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/support.h"
#include "support/xserver.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    test_install_box_recorder();
    test_restore_slots_after_each_test();
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    std::unique_ptr<PrivateXServer> x;
    // SOLVAR_TEST_DISPLAY=shared keeps the DISPLAY given (to watch a test on a real screen).
    const char* mode = getenv("SOLVAR_TEST_DISPLAY");
    if (!mode || std::string(mode) != "shared") {
        x = std::make_unique<PrivateXServer>(24);
        if (x->display.empty()) {
            fprintf(stderr, "no private X server could be started (is Xvfb installed?)\n");
            return 2;
        }
        setenv("DISPLAY", x->display.c_str(), 1);
    }
    if (!test_open_window()) {
        fprintf(stderr, "no OpenGL window on %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(no DISPLAY)");
        return 2;
    }
    int rc = RUN_ALL_TESTS();
    // The server must outlive the library's window: close the library first.
    test_close_window();
    return rc;
}
