// Test programs with a real OpenGL window on the X display (Xvfb in CI).
#include <gtest/gtest.h>

#include "support/support.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    test_install_box_recorder();
    if (!testing::GTEST_FLAG(list_tests) && !test_open_window()) {
        fprintf(stderr, "no OpenGL window: is DISPLAY set?\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
