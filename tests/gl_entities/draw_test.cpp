// Entities on screen: wrap copies near a corner, an additive glow, a hit tint, a pickup icon.
#include <GL/gl.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include "support/ent_world.h"
#include "support/support.h"

using namespace entw;

namespace {

// A one-frame animation whose every texel is (v, v, v) and opaque.
Animation* grey_anim(int v, int size = 16) {
    Animation* a = anim_create("grey", 1);
    BITMAP* b = create_bitmap_ex(32, size, size);
    clear_to_color(b, makeacol32(v, v, v, 255));
    anim_set_frame_image(a, 0, b);
    destroy_bitmap(b);
    return a;
}

Entity* sprite(Animation* a, float x, float y, uint32_t size, uint32_t flags = 0) {
    Entity* e = ent_create(nullptr, 0);
    e->x = x;
    e->y = y;
    e->width = e->height = size;
    e->angle = 0;
    ent_set_anim(e, a);
    e->flags = flags | EF_NO_COLLISION;
    ent_refresh_shape(e);
    return e;
}

TEST(EntityDrawing, WrapCopiesGlowTintAndIcons) {
    reset_world();
    g_gl_ready = 1;
    g_tick = 0;  // draw without counting down
    g_wrap_enabled = 1;
    Animation* grey = grey_anim(128);
    Animation* icons = grey_anim(200);
    Animation* plain_pws = g_slot_pws;
    g_slot_pws = icons;
    // Created back to front: the list's head is drawn first.
    Entity* corner = sprite(grey, 636, 476, 20);
    Entity* tinted = sprite(grey, 400, 300, 20);
    tinted->hit_flash = 10;
    Entity* glow = sprite(grey, 200, 200, 20, EF_ADDITIVE);
    Entity* base = sprite(grey, 200, 200, 60);
    Entity* hurt = sprite(grey, 600, 200, 10);
    hurt->indicator_timer = 60;
    hurt->max_hull = hurt->shown_hull = 100;
    hurt->max_shield = 100;
    hurt->shown_shield = 50;
    Entity* item = sprite(grey, 500, 100, 24);
    item->is_item = 1;
    item->powerup_kind = 1;
    // The base, created after the glow, stands before it in the list and is drawn first.
    (void)corner;
    (void)glow;
    (void)base;
    glClear(GL_COLOR_BUFFER_BIT);
    ent_process_all(0);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Image img = read_back_buffer();
    write_png(artifact_path("entities_draw.png"), img);
    auto px = [&](int x, int y) { return img.at(x, y); };
    // All four wrap copies of the corner entity: bottom right, top right, top left, bottom left.
    for (auto [x, y] : {std::pair{639, 479}, {639, 0}, {0, 0}, {0, 479}}) {
        EXPECT_NEAR(px(x, y)[0], 128, 3) << x << "," << y;
        EXPECT_NEAR(px(x, y)[1], 128, 3) << x << "," << y;
    }
    EXPECT_EQ(px(320, 470)[0], 0);  // and nothing between them
    // The additive glow brightens the base under it; the base alone stays grey.
    EXPECT_GT(px(200, 200)[0], 240);
    EXPECT_NEAR(px(200, 180)[0], 128, 3);
    // The hit tint: red, no green or blue.
    EXPECT_NEAR(px(400, 300)[0], 128, 3);
    EXPECT_LT(px(400, 300)[1], 5);
    EXPECT_LT(px(400, 300)[2], 5);
    // The health indicator of an entity near the right edge: bars from 430 towards 530 at y 220.
    EXPECT_GT(px(480, 217)[1], 100);  // hull bar, green, full
    EXPECT_LT(px(480, 217)[2], 150);
    EXPECT_EQ(px(425, 217)[1], 0);
    EXPECT_GT(px(450, 223)[2], 100);  // shield bar, blue, half
    EXPECT_EQ(px(500, 223)[2], 0);
    // A pickup shows the icon of its kind.
    EXPECT_NEAR(px(500, 100)[0], 200, 3);
    g_slot_pws = plain_pws;
    ent_clear_all();
}

}  // namespace
