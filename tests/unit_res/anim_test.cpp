// Animations: loading archives (headless: no textures, but sizes, extents, shapes, durations),
// the animation list, and play positions.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/anim.h"
#include "fixtures.h"
#include "support/support.h"

namespace {

// Writes resource/<name>.qar in the current folder and makes the check accept it.
struct Fixture {
    // The test's working folder. The constructor creates resource inside the current folder, and
    // the archives are written there.
    TempDir dir;
    // Records the expected size for each archive written, so anim_load accepts only files
    // registered here.
    fx::SizeTable table;
    Fixture() { mkdir("resource", 0755); }
    void put(const std::string& name, const std::string& bytes) {
        std::string path = "resource/" + name + ".qar";
        write_file(path, bytes);
        table.add(path, static_cast<int64_t>(bytes.size()));
    }
};

// Frame sizes come from the images and durations from the head item. u and v are width and height
// divided by the next power of two: 48 → 48/64 = 0.75, 3 → 3/4 = 0.75, 5 → 5/8 = 0.625.
TEST(Anim, LoadsFramesDurationsAndExtents) {
    Fixture fx_;
    fx_.put("drone", fx::qar({fx::head({0, 7, 255}), fx::solid32(64, 32, 0xFFFFFFFF), fx::solid32(48, 32, 0xFFFFFFFF),
                              fx::solid32(3, 5, 0xFFFFFFFF)}));
    Animation* a = anim_load("drone");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->frame_count, 3u);
    EXPECT_EQ(a->flags, 0);
    struct {
        int w, h;
        float u, v;
        int duration;
    } want[] = {{64, 32, 1.0f, 1.0f, 0}, {48, 32, 0.75f, 1.0f, 7}, {3, 5, 0.75f, 0.625f, 255}};
    for (int i = 0; i < 3; i++) {
        AnimationFrame* f = a->frames[i];
        EXPECT_EQ(f->width, want[i].w) << i;
        EXPECT_EQ(f->height, want[i].h) << i;
        EXPECT_FLOAT_EQ(f->u, want[i].u) << i;
        EXPECT_FLOAT_EQ(f->v, want[i].v) << i;
        EXPECT_EQ(f->duration, want[i].duration) << i;
        EXPECT_EQ(f->shape, nullptr);
    }
    // A loaded animation is registered under its name in g_anim_list, and anim_destroy removes it
    // again.
    EXPECT_EQ(list_find_data(g_anim_list, a) != nullptr, true);
    EXPECT_STREQ(list_find_data(g_anim_list, a)->name, "drone");
    anim_destroy(a);
    EXPECT_EQ(list_find_data(g_anim_list, a), nullptr);
}

// One shape item before four images gives a shared shape; four shapes for four frames gives one
// shape per frame; two shapes for four frames is refused with a count mismatch.
TEST(Anim, SharedAndPerFrameShapes) {
    Fixture fx_;
    std::string tri = fx::shx({0, 0, 4, 0, 0, -4}, {0, 1, 2});
    std::string img = fx::solid32(8, 8, 0xFFFFFFFF);
    fx_.put("zoomer", fx::qar({fx::head({0, 0, 0, 0}), tri, img, img, img, img}));
    fx_.put("triton", fx::qar({fx::head({0, 0, 0, 0}), tri, tri, tri, tri, img, img, img, img}));
    fx_.put("bcar", fx::qar({fx::head({0, 0, 0, 0}), tri, tri, img, img, img, img}));
    Animation* shared = anim_load("zoomer");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->flags, ANIM_SHARED_SHAPE);
    ASSERT_NE(shared->shape, nullptr);
    // vertices[5] is the third vertex's y, written in the file as −4 and read as 4.
    EXPECT_FLOAT_EQ(shared->shape->vertices[5], 4.0f);
    Animation* each = anim_load("triton");
    ASSERT_NE(each, nullptr);
    EXPECT_EQ(each->flags, ANIM_FRAME_SHAPES);
    for (int i = 0; i < 4; i++) EXPECT_NE(each->frames[i]->shape, nullptr);
    AnimProps p;
    animprops_set(&p, each, 2);
    EXPECT_EQ(animprops_shape(&p), each->frames[2]->shape);
    animprops_set(&p, shared, 1);
    EXPECT_EQ(animprops_shape(&p), shared->shape);

    fx::LogCapture log;
    EXPECT_EQ(anim_load("bcar"), nullptr);
    EXPECT_NE(log.text().find("0: Shape count mismatch - expected 4, found 2.\n"), std::string::npos);
    anim_destroy(shared);
    anim_destroy(each);
}

// A frame count of 0, 0x80 with one duration, and 5 with no durations each give data error 1. A
// triangle index of 9 into three vertices gives data error 3.
TEST(Anim, RefusedArchives) {
    Fixture fx_;
    std::string img = fx::solid32(8, 8, 0xFFFFFFFF);
    std::string bad_shape = fx::shx({0, 0, 1, 0, 0, 1}, {0, 1, 9});
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"bee", fx::qar({fx::head({}, 0), img}), "Data error 1 during animation QAR load.\n"},
        {"dfly", fx::qar({fx::head({0}, 0x80), img}), "Data error 1 during animation QAR load.\n"},
        {"deva", fx::qar({fx::head({}, 5), img}), "Data error 1 during animation QAR load.\n"},  // no durations
        {"ether", fx::qar({fx::head({0}), bad_shape, img}), "Data error 3 during animation QAR load.\n"},
    };
    for (const Case& c : cases) {
        fx_.put(c.name, c.bytes);
        fx::LogCapture log;
        size_t before = 0;
        // The list is counted before and after each load to show that a refused load registers
        // nothing.
        for (ListNode* n = g_anim_list; n; n = n->next) before++;
        EXPECT_EQ(anim_load(c.name), nullptr) << c.name;
        EXPECT_NE(log.text().find(c.message), std::string::npos) << c.name << ": " << log.text();
        size_t after = 0;
        for (ListNode* n = g_anim_list; n; n = n->next) after++;
        EXPECT_EQ(before, after) << c.name;  // nothing half-built stays registered
    }
    // Unknown names, wrong sizes and missing files are refused before opening.
    write_file("resource/harrier.qar", fx::qar({fx::head({0}), img}));
    EXPECT_EQ(anim_load("harrier"), nullptr);
    EXPECT_EQ(anim_load("nosuchthing"), nullptr);
    EXPECT_EQ(anim_load(nullptr), nullptr);
}

std::string g_child_dir;
// Runs in a child process. Message boxes and the log go to stderr, the child moves to the test
// folder, registers wow.qar's size and loads it.
void load_broken_frame() {
    fx::child_logging();
    if (chdir(g_child_dir.c_str()) != 0) return;
    fx::SizeTable t;
    t.add("resource/wow.qar", static_cast<int64_t>(read_file("resource/wow.qar").size()));
    anim_load("wow");
}

// An item that is not an image, or three durations for one image, must end the child with status
// 1. Its output must show the conversion failure box and a debug line naming wow.
TEST(Anim, UndecodableOrMissingFrameIsFatal) {
    std::string img = fx::solid32(8, 8, 0xFFFFFFFF);
    for (const std::string& bytes : {fx::qar({fx::head({0, 0}), img, "garbage, no image"}),
                                     fx::qar({fx::head({0, 0, 0}), img})}) {
        TempDir dir;
        mkdir("resource", 0755);
        write_file("resource/wow.qar", bytes);
        g_child_dir = dir.path;
        std::string out;
        EXPECT_EQ(run_in_child(load_broken_frame, &out), 1) << out;
        EXPECT_NE(out.find("BOX:Animation conversion failure. The datafile may be corrupt.\n"), std::string::npos) << out;
        EXPECT_NE(out.find("0:    Debug I: (wow), "), std::string::npos) << out;
    }
}

// A frame of duration d shows for d + 1 updates: durations 0, 1, 2 give a six-update cycle. A
// start frame equal to the frame count becomes 0. Duration 255 holds frame 0 for 256 updates.
TEST(Anim, PlayPositions) {
    Animation* a = anim_create("cycle", 3);
    ASSERT_NE(a, nullptr);
    a->frames[0]->duration = 0;
    a->frames[1]->duration = 1;
    a->frames[2]->duration = 2;
    AnimProps p;
    animprops_set(&p, a, 0);
    // Durations 0, 1, 2 show for 1, 2 and 3 ticks: the cycle repeats every 6 updates.
    std::vector<uint32_t> seen;
    for (int t = 0; t < 12; t++) {
        seen.push_back(p.frame);
        animprops_update(&p);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 1, 2, 2, 2, 0, 1, 1, 2, 2, 2}));
    animprops_set(&p, a, 3);  // a start frame equal to the count starts at 0
    EXPECT_EQ(p.frame, 0u);
    EXPECT_EQ(animprops_frame(&p), a->frames[0]);
    a->frames[0]->duration = 255;
    animprops_set(&p, a, 0);
    int ticks = 0;
    while (p.frame == 0 && ticks < 1000) animprops_update(&p), ticks++;
    EXPECT_EQ(ticks, 256);
    EXPECT_EQ(anim_frame(a, 3), nullptr);

    Animation* one = anim_create("still", 1);
    // A single-frame animation never leaves frame 0 and has no shape. A null animation gives frame
    // 0 and a null frame, and can still be updated.
    animprops_set(&p, one, 0);
    for (int t = 0; t < 5; t++) animprops_update(&p);
    EXPECT_EQ(p.frame, 0u);
    EXPECT_EQ(animprops_shape(&p), nullptr);
    animprops_set(&p, nullptr, 2);
    EXPECT_EQ(p.frame, 0u);
    EXPECT_EQ(animprops_frame(&p), nullptr);
    animprops_update(&p);
    EXPECT_EQ(anim_create("none", 0), nullptr);
    anim_destroy(one);
    anim_destroy(a);
}

// Cleanup runs first to empty the list. Four unnamed and named animations, plus one holding a
// shared shape, are then freed by one anim_cleanup, which must leave g_anim_list empty.
TEST(Anim, CleanupDestroysEveryAnimationOnce) {
    anim_cleanup();
    for (int i = 0; i < 4; i++) ASSERT_NE(anim_create(i % 2 ? "" : "named", 2), nullptr);
    Polygon* shape = poly_create();
    Animation* shaped = anim_create("shaped", 1);
    shaped->shape = shape;
    shaped->flags = ANIM_SHARED_SHAPE;
    anim_cleanup();  // a double free or a leak here shows under the sanitizers
    EXPECT_EQ(g_anim_list, nullptr);
}

}  // namespace
