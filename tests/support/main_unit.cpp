// Headless test programs: the library runs without a system driver (bitmaps, packed files and
// configuration work; timers, input and windows do not).
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "support/support.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (install_allegro(SYSTEM_NONE, &errno, nullptr) != 0) return 2;
    set_color_depth(32);
    test_install_box_recorder();
    test_restore_slots_after_each_test();
    return RUN_ALL_TESTS();
}
