// Resource slots without a window: names, the fatal paths, freeing and forgetting.
#include <gtest/gtest.h>

#include "engine/res.h"
#include "fixtures.h"
#include "support/support.h"

namespace {

TEST(Slots, NamesAndGroups) {
    EXPECT_EQ(g_res_anim_slot_count, 97);
    EXPECT_STREQ(res_slot_name(&g_slot_shot_a), "shot_a");
    EXPECT_STREQ(res_slot_name(&g_slot_drone), "drone");
    EXPECT_EQ(&g_slot_jor_tail, &g_enemy_slots[37]);
    EXPECT_STREQ(res_slot_name(&g_slot_world_bg[5]), "world6bg");
    EXPECT_STREQ(res_slot_name(&g_slot_level_bg[0]), "level1bg");
    EXPECT_EQ(res_slot_name(&g_enemy_slots[0]), nullptr);
    EXPECT_EQ(res_slot_find("pws"), &g_slot_pws);
    EXPECT_EQ(res_slot_find("astrd_a"), nullptr);  // known to the check, but no slot
    // Every slot names a known resource file, and each name once.
    for (int i = 0; i < g_res_anim_slot_count; i++) {
        std::string path = std::string("resource/") + res_slot_name(res_anim_slot(i)) + ".qar";
        bool known = false;
        for (size_t k = 0; k < g_res_known_path_count; k++) known |= path == g_res_known_paths[k];
        EXPECT_TRUE(known) << path;
        for (int j = 0; j < i; j++) EXPECT_NE(res_anim_slot(i), res_anim_slot(j));
    }
    EXPECT_STREQ(res_slot_name(res_anim_slot(96)), "imgs");
}

TEST(Slots, ForgetAndFreeLeaveImgsAlone) {
    Animation* a = anim_create("x", 1);
    Animation* b = anim_create("y", 1);
    Font fake;
    g_slot_shot_a = a;
    g_slot_imgs = b;
    g_slot_font1 = &fake;
    res_forget_slots(false);
    EXPECT_EQ(g_slot_shot_a, nullptr);
    EXPECT_EQ(g_slot_imgs, b);
    EXPECT_EQ(g_slot_font1, &fake);
    res_forget_slots(true);
    EXPECT_EQ(g_slot_font1, nullptr);
    g_slot_lcomp = a;
    res_free_slots();  // destroys a
    EXPECT_EQ(g_slot_lcomp, nullptr);
    EXPECT_EQ(list_find_data(g_anim_list, a), nullptr);
    EXPECT_EQ(g_slot_imgs, b);
    g_slot_imgs = nullptr;
    anim_destroy(b);
}

void get_element_zero() {
    fx::child_logging();
    res_slot_get(&g_enemy_slots[0]);
}
void get_missing_font() {
    fx::child_logging();
    TempDir dir;  // no resource folder here
    res_slot_get(&g_slot_font2);
}

TEST(Slots, UnloadableSlotsAreFatal) {
    for (void (*fn)() : {get_element_zero, get_missing_font}) {
        std::string out;
        EXPECT_EQ(run_in_child(fn, &out), 1) << out;
        EXPECT_NE(out.find("BOX:Unable to load a required resource file, exiting..\n"), std::string::npos) << out;
        EXPECT_NE(out.find("2: Unable to load a required resource file, exiting..\n"), std::string::npos) << out;
    }
}

}  // namespace
