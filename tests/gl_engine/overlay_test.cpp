// The overlay as drawn: one frame read back before the flip.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine.h"
#include "game/game.h"
#include "support/support.h"

#include <alleggl.h>

namespace {

void draw_scene() {
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 1, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(100, 100, -1.01f);
    glVertex3f(200, 100, -1.01f);
    glVertex3f(200, 200, -1.01f);
    glVertex3f(100, 200, -1.01f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

void expect_rgb(const Image& img, int x, int y, int r, int g, int b) {
    const uint8_t* p = img.at(x, y);
    EXPECT_NEAR(p[0], r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, 2) << "at " << x << "," << y;
}

}  // namespace

TEST(Overlay, FlashBlendsOverTheWholeLogicalScreen) {
    draw_scene();
    fade_set(1, 0, 0, 0.5f);
    g_tick = 0;
    fade_draw();
    Image img = read_back_buffer();
    write_png(artifact_path("overlay_flash.png"), img);
    expect_rgb(img, 10, 10, 128, 0, 128);    // blue under half red
    expect_rgb(img, 150, 150, 128, 128, 0);  // green square under half red
    expect_rgb(img, 639, 479, 128, 0, 128);  // the far corner: the quad spans 640 x 480
    EXPECT_EQ(g_fade_alpha, 0.5f);           // a frame without a tick does not advance it
    allegro_gl_flip();
}

TEST(Overlay, SlowFadeEndsOnSolidColour) {
    fade_set(0, 0, 0, 0.02f);
    g_tick = 1;
    for (int i = 0; i < 50; i++) {
        draw_scene();
        fade_draw();
        allegro_gl_flip();
    }
    draw_scene();
    fade_draw();
    g_tick = 0;
    Image img = read_back_buffer();
    write_png(artifact_path("overlay_fade_black.png"), img);
    expect_rgb(img, 10, 10, 0, 0, 0);
    expect_rgb(img, 150, 150, 0, 0, 0);
    fade_set(0, 0, 0, 0);
}
