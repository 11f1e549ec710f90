// The entity tests' stand-in sprites last one test (apart from support.cpp: the engine's Font and
// the X headers' Font cannot meet in one file).
#include <gtest/gtest.h>

#include "support/ent_world.h"
#include "support/support.h"

namespace {
struct SlotRestorer : testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { entw::restore_slots(); }
};
}  // namespace

void test_restore_slots_after_each_test() { testing::UnitTest::GetInstance()->listeners().Append(new SlotRestorer); }
