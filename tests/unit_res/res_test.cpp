// Resource slots without a window: names, the fatal paths, freeing and forgetting.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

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
// The children end on the fatal path, which runs no destructor: their folder is the test's.
std::string g_child_dir;
void get_missing_font() {
    fx::child_logging();
    if (chdir(g_child_dir.c_str()) != 0) return;  // no resource folder here
    res_slot_get(&g_slot_font2);
}

TEST(Slots, UnloadableSlotsAreFatal) {
    TempDir dir(false);
    g_child_dir = dir.path;
    for (void (*fn)() : {get_element_zero, get_missing_font}) {
        std::string out;
        EXPECT_EQ(run_in_child(fn, &out), 1) << out;
        EXPECT_NE(out.find("BOX:Unable to load a required resource file, exiting..\n"), std::string::npos) << out;
        EXPECT_NE(out.find("2: Unable to load a required resource file, exiting..\n"), std::string::npos) << out;
    }
}

}  // namespace

// The generated data set, loaded without a window (no textures, everything else).
namespace {

struct Contract {
    const char* name;
    uint32_t min_frames;
};
const Contract kContracts[] = {{"gui_wbo", 14}, {"hud_health", 4}, {"hud_shield", 2}, {"hud_bhealth", 3},
                               {"slot", 2},     {"weapon", 6},     {"warning", 2},    {"guiex", 2},
                               {"pws", 9}};
const char* const kShaped[] = {"player", "shot_a", "shot_b", "shot_c", "bcar", "bee", "beehive", "blocka", "blockb",
                               "blockc", "blockd", "blocke", "bubble", "cloudb", "cloudc", "deva", "dfly", "drone",
                               "dronel", "ether", "fighter", "freya", "freyas", "freyaso", "harrier", "jor_body",
                               "jor_head", "jor_tail", "pearl", "peshell", "shard", "snowhead", "snowman", "starfish",
                               "triton", "triton_fan", "w5b", "w5bx", "waterel", "wow", "zero", "zoomer", "sorb", "pws",
                               "shot_e1f", "tritonc", "jorc", "zeroc", "zerocc", "bubblec", "starfishc", "wowc",
                               "pearlc", "devac", "harrierc"};

TEST(DataSet, EverySlotLoadsWithItsContract) {
    ASSERT_TRUE(file_exists("resource/player.qar")) << "run from the build folder";
    for (int i = 0; i < g_res_anim_slot_count; i++) {
        Animation** slot = res_anim_slot(i);
        const char* name = res_slot_name(slot);
        Animation* a = res_slot_get(slot);
        ASSERT_NE(a, nullptr) << name;
        uint32_t want = 1;
        for (const Contract& c : kContracts)
            if (strcmp(c.name, name) == 0) want = c.min_frames;
        EXPECT_GE(a->frame_count, want) << name;
        for (uint32_t f = 0; f < a->frame_count; f++) EXPECT_GT(a->frames[f]->width, 0) << name << " " << f;
        bool shaped = false;
        for (const char* s : kShaped) shaped |= strcmp(s, name) == 0;
        if (shaped) {
            ASSERT_EQ(a->flags, ANIM_SHARED_SHAPE) << name;
            EXPECT_GE(a->shape->triangle_count, 1u) << name;
        }
        if (strcmp(name, "elecbolt_a") == 0) {
            EXPECT_EQ(a->flags, 0);  // Tesla arcs must not collide
        }
    }
    // The frames the HUD tiles and the pointer are unpadded.
    EXPECT_EQ(g_slot_gui_wbo->frames[5]->u, 1.0f);
    EXPECT_EQ(g_slot_hud_health->frames[3]->v, 1.0f);
    EXPECT_EQ(g_slot_hud_shield->frames[1]->v, 1.0f);
    EXPECT_EQ(g_slot_hud_bhealth->frames[0]->u, 1.0f);
    for (Font** f : {&g_slot_font1, &g_slot_font2}) {
        Font* font = res_slot_get(f);
        ASSERT_NE(font, nullptr);
        // Every printable code has its own cell, all of one width (the texts align columns).
        int32_t w = font->anim->frames['A']->width;
        for (int c = 32; c < 127; c++) EXPECT_EQ(font->anim->frames[c]->width, w) << c;
        EXPECT_EQ(font->anim->frames[164]->width, w);
    }
    EXPECT_EQ(g_slot_font1->anim->frames['A']->height, 16);
    EXPECT_EQ(g_slot_font2->anim->frames['A']->height, 12);
    // A second get is a plain read; after freeing, the next get loads again.
    Animation* before = g_slot_drone;
    EXPECT_EQ(res_slot_get(&g_slot_drone), before);
    res_free_slots();
    EXPECT_EQ(g_slot_drone, nullptr);
    EXPECT_EQ(g_slot_font1, nullptr);
    EXPECT_NE(g_slot_imgs, nullptr);  // the menu picture set stays
    EXPECT_NE(res_slot_get(&g_slot_drone), nullptr);
    res_free_slots();
    anim_destroy(g_slot_imgs);
    g_slot_imgs = nullptr;
}

TEST(DataSet, TheShapeCoversThePicture) {
    // Shapes follow the drawn outline: the player's nose is at the top of its frame, and every
    // vertex lies inside the frame (y negated back to image rows).
    Animation* p = res_slot_get(&g_slot_player);
    float top = 1e9f, bottom = -1e9f;
    for (uint32_t i = 0; i < p->shape->vertex_count; i++) {
        float x = p->shape->vertices[2 * i], y = -p->shape->vertices[2 * i + 1];
        EXPECT_LE(std::fabs(x), 16.0f);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    EXPECT_LT(top, -14.0f);
    EXPECT_GT(bottom, 14.0f);
    res_free_slots();
}

void use_resized_drone() {
    fx::child_logging();
    if (chdir(g_child_dir.c_str()) != 0) return;
    fprintf(stderr, "before first use\n");
    res_slot_get(&g_slot_drone);
}

TEST(DataSet, AResizedFileIsFatalAtFirstUse) {
    TempDir dir(false);
    ASSERT_EQ(mkdir(dir.file("resource").c_str(), 0755), 0);
    write_file(dir.file("resource/drone.qar"), read_file("resource/drone.qar") + "x");
    g_child_dir = dir.path;
    std::string out;
    EXPECT_EQ(run_in_child(use_resized_drone, &out), 1);
    size_t used = out.find("before first use\n"), fatal = out.find("BOX:Unable to load a required resource file, exiting..\n");
    ASSERT_NE(fatal, std::string::npos) << out;
    EXPECT_LT(used, fatal) << out;
    EXPECT_NE(out.find("0: Invalid QAR for animation QAR loading.\n"), std::string::npos) << out;
}

}  // namespace
