// Under a real GL window: every slot's textures, padding, text layout and a screenshot.
#include <GL/gl.h>
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../unit_res/fixtures.h"
#include "engine/res.h"
#include "support/support.h"

namespace {

// Binds the texture and leaves it bound to GL_TEXTURE_2D, so a later glGetTexImage reads that
// texture; only mip level 0 is queried.
void tex_size(GLuint tex, int* w, int* h) {
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, h);
}

// Walks every animation slot, then both fonts, then the full-screen pictures, and counts the
// frames seen; the slots are freed at the end.
TEST(GlSlots, EverySlotUploadsItsTextures) {
    int frames = 0;
    for (int i = 0; i < g_res_anim_slot_count; i++) {
        Animation* a = res_slot_get(res_anim_slot(i));
        ASSERT_NE(a, nullptr);
        for (uint32_t f = 0; f < a->frame_count; f++) {
            AnimationFrame* fr = a->frames[f];
            // The message names the slot and frame index, so a failure points at the one asset
            // without a texture.
            ASSERT_NE(fr->texture, 0u) << res_slot_name(res_anim_slot(i)) << " " << f;
            int w, h;
            tex_size(fr->texture, &w, &h);
            // Each texture is padded to the next power of two in each direction, e.g. a 100 x 60
            // frame gets a 128 x 64 texture.
            EXPECT_EQ(w, math_next_pow2(fr->width));
            EXPECT_EQ(h, math_next_pow2(fr->height));
            frames++;
        }
    }
    // Every one of the 256 codes of both shipped fonts must own a texture, unlike the test font
    // below, whose codes 242..255 have none.
    for (Font** f : {&g_slot_font1, &g_slot_font2})
        for (int c = 0; c < 256; c++) EXPECT_NE(res_slot_get(f)->anim->frames[c]->texture, 0u) << c;
    // Full-screen pictures: stored no smaller than the units they span on screen, so a 640 x 480
    // window shows every pixel, and at a power of two, so loading needs no padding.
    struct Picture {
        const char* slot;
        uint32_t frame;
        int shown_w, shown_h;
    };
    const Picture pictures[] = {
        {"level1bg", 0, 810, 480}, {"level2bg", 0, 810, 480}, {"level3bg", 0, 810, 480},
        {"level4bg", 0, 810, 480}, {"level5bg", 0, 810, 480}, {"level6bg", 0, 810, 480},
        {"world1bg", 0, 810, 480}, {"world2bg", 0, 810, 480}, {"world3bg", 0, 810, 480},
        {"world4bg", 0, 810, 480}, {"world5bg", 0, 810, 480}, {"world6bg", 0, 810, 480},
        {"tutobg", 0, 810, 480},   {"lcomp", 0, 640, 480},    {"wcomp", 0, 640, 480},
        {"gameover", 0, 640, 480}, {"gui_wbo", 4, 640, 480},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.slot);
        Animation* a = res_slot_get(res_slot_find(p.slot));
        // Asserted rather than expected, so that frames[p.frame] below never reads past the end of
        // the frame list.
        ASSERT_GT(a->frame_count, p.frame);
        const AnimationFrame* fr = a->frames[p.frame];
        EXPECT_GE(fr->width, p.shown_w);
        EXPECT_GE(fr->height, p.shown_h);
        int w, h;
        tex_size(fr->texture, &w, &h);
        // Texture size equal to frame size means the image needed no padding.
        EXPECT_EQ(w, fr->width);
        EXPECT_EQ(h, fr->height);
        // u and v are the texture coordinate reach used when drawing (see the quad in
        // FontsAndSprites); 1 means the image covers the whole texture.
        EXPECT_EQ(fr->u, 1.0f);
        EXPECT_EQ(fr->v, 1.0f);
    }
    // At least 98 frames must have been counted across all slots.
    EXPECT_GT(frames, 97);
    res_free_slots();
    // g_slot_imgs is destroyed here and its pointer cleared, so no later test is left holding a
    // destroyed animation.
    anim_destroy(g_slot_imgs);
    g_slot_imgs = nullptr;
}

TEST(GlSlots, PaddingIsTransparent) {
    TempDir dir;
    mkdir("resource", 0755);
    // One solid 3 x 5 image, so both dimensions need padding: to 4 across and 8 down.
    std::string bytes = fx::qar({fx::head({0}), fx::solid32(3, 5, 0xFFFFFFFF)});
    write_file("resource/glimmer_b.qar", bytes);
    fx::SizeTable t;
    // The size table is given the archive's exact byte count before anim_load reads it.
    t.add("resource/glimmer_b.qar", static_cast<int64_t>(bytes.size()));
    Animation* a = anim_load("glimmer_b");
    ASSERT_NE(a, nullptr);
    int w, h;
    tex_size(a->frames[0]->texture, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 8);
    // 4 x 8 texels of 4 bytes each, matching the texture size checked above.
    uint8_t px[4 * 8 * 4];
    // Reads the texture that tex_size left bound.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[3], 255);                 // (0, 0) is the image
    // Alpha of texel (col, row) sits at (row * 4 + col) * 4 + 3: (3, 0) gives 15 and (0, 7) gives
    // 115.
    EXPECT_EQ(px[(0 * 4 + 3) * 4 + 3], 0);  // (3, 0) is padding
    EXPECT_EQ(px[(7 * 4 + 0) * 4 + 3], 0);  // (0, 7) is padding
    anim_destroy(a);
}

// A grid of solid 7 x 12 cells; row 15 has two cells only, so codes 242..255 have no glyph.
std::string solid_font() {
    // Cells sit between grid lines every 8 columns and 13 rows: W = 16 * 8 + 1 = 129, H = 16 * 13
    // + 1 = 209.
    int cw = 7, ch = 12, W = 16 * (cw + 1) + 1, H = 16 * (ch + 1) + 1;
    std::vector<uint32_t> px(static_cast<size_t>(W) * H, 0xFFFFFFFF);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            bool line = x % (cw + 1) == 0 || y % (ch + 1) == 0;
            // In the last cell row (y above 195) from the third cell on (x above 16), only the
            // horizontal lines stay and the cells are cleared to 0, so those cells hold no glyph.
            if (y > 15 * (ch + 1) && x > 2 * (cw + 1)) line = y % (ch + 1) == 0;
            if (line) px[static_cast<size_t>(y) * W + x] = 0xFFFF00FF;
            else if (y > 15 * (ch + 1) && x > 2 * (cw + 1)) px[static_cast<size_t>(y) * W + x] = 0;
        }
    return fx::tga32(W, H, px);
}

// A pixel counts as lit by its red channel alone.
bool lit(const Image& img, int x, int y) { return img.at(x, y)[0] > 128; }

// Lit span of row y: first and last lit column, or -1.
std::pair<int, int> span(const Image& img, int y) {
    int a = -1, b = -1;
    // Scans the full 640-pixel width, so a row with nothing lit returns (-1, -1).
    for (int x = 0; x < 640; x++)
        if (lit(img, x, y)) {
            if (a < 0) a = x;
            b = x;
        }
    return {a, b};
}

TEST(GlFont, LayoutWithSolidGlyphs) {
    TempDir dir;
    mkdir("resource", 0755);
    std::string bytes = fx::qar({solid_font()});
    write_file("resource/font1.qar", bytes);
    fx::SizeTable t;
    t.add("resource/font1.qar", static_cast<int64_t>(bytes.size()));
    Font* f = font_load("font1");
    ASSERT_NE(f, nullptr);
    // Code 250 falls in the emptied part of row 15, so it has no texture.
    EXPECT_EQ(f->anim->frames[250]->texture, 0u);

    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    font_print(f, 320, 20, 1, FONT_CENTER, "AB");           // 320 - 14 / 2: columns 313..326
    font_print(f, 600, 50, 1, FONT_RIGHT, "AB");            // ends at 600: columns 586..599
    font_print(f, 100, 80, 1, FONT_LEFT, "%c", 250);        // no glyph: drawn as 'A', 100..106
    font_print(f, 50, 110, 2, FONT_LEFT, "A");              // scale 2: 50..63, 24 rows
    font_print(f, 200, 200, 1, FONT_CENTER | FONT_VCENTER, "A");  // moved up by 6: rows 194..205
    // Empty strings at y 300 must draw nothing under either alignment; row 305 below then shows
    // only the FONT_FIXED text from column 400.
    font_print(f, 300, 300, 1, FONT_LEFT, "%s", "");
    font_print(f, 300, 300, 1, FONT_RIGHT, "%s", "");
    font_print(f, 400, 300, 3, FONT_LEFT | FONT_FIXED, "AA");  // unscaled glyphs 3 apart: 400..406, 410..416
    Image img = read_back_buffer();
    EXPECT_EQ(span(img, 25), std::make_pair(313, 326));
    EXPECT_EQ(span(img, 55), std::make_pair(586, 599));
    EXPECT_EQ(span(img, 85), std::make_pair(100, 106));
    EXPECT_EQ(span(img, 125), std::make_pair(50, 63));
    // Scale 2 doubles the 12 rows to 24: rows 110..133 lit, 134 dark.
    EXPECT_TRUE(lit(img, 55, 133));
    EXPECT_FALSE(lit(img, 55, 134));
    // FONT_VCENTER moves the glyph up by half its 12 rows, so its rows run 194..205 and the rows
    // just outside stay dark.
    EXPECT_TRUE(lit(img, 197, 194));
    EXPECT_FALSE(lit(img, 197, 193));
    EXPECT_FALSE(lit(img, 197, 206));
    EXPECT_EQ(span(img, 305), std::make_pair(400, 416));
    // Column 408 lies in the gap between the two fixed-spaced glyphs.
    EXPECT_FALSE(lit(img, 408, 305));

    // The banner bar: at progress 100 only the bar, its top edge ending at x = 100.
    glClear(GL_COLOR_BUFFER_BIT);
    font_flash_text(f, 320, 240, 1, 100, FONT_CENTER | FONT_VCENTER, "AB");
    img = read_back_buffer();
    EXPECT_NEAR(span(img, 230).second, 99, 2);   // the top edge ends at 100
    EXPECT_NEAR(span(img, 249).second, 61, 2);   // the bottom edge 40 to the left
    EXPECT_FALSE(lit(img, 316, 240));  // no text yet
    glClear(GL_COLOR_BUFFER_BIT);
    // At progress 700 the bar is gone: row 231, which lay on its top edge area, shows nothing lit.
    font_flash_text(f, 320, 240, 1, 700, FONT_CENTER | FONT_VCENTER, "AB");
    img = read_back_buffer();
    EXPECT_EQ(span(img, 240), std::make_pair(313, 326));  // the text alone
    EXPECT_EQ(span(img, 231).first, -1);
    font_free(f);
}

TEST(GlScreen, FontsAndSprites) {
    glClearColor(0.05f, 0.05f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto quad = [](Animation* a, uint32_t frame, float x, float y, float w, float h) {
        AnimationFrame* f = a->frames[frame];
        glBindTexture(GL_TEXTURE_2D, f->texture);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(x, y, -1.01f);
        glTexCoord2f(f->u, 0);
        glVertex3f(x + w, y, -1.01f);
        glTexCoord2f(f->u, f->v);
        glVertex3f(x + w, y + h, -1.01f);
        glTexCoord2f(0, f->v);
        glVertex3f(x, y + h, -1.01f);
        glEnd();
    };
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    // Drawn with blending off, so the picture's alpha cannot let the cleared colour show through.
    quad(res_slot_get(&g_slot_level_bg[2]), 0, 0, 240, 640, 240);
    glEnable(GL_BLEND);
    quad(res_slot_get(&g_slot_player), 0, 40, 300, 64, 64);
    quad(res_slot_get(&g_slot_drone), 0, 130, 310, 64, 40);
    quad(res_slot_get(&g_slot_triton), 0, 220, 290, 92, 92);
    quad(res_slot_get(&g_slot_freya), 0, 330, 250, 200, 200);
    // Additive blending: these two quads add their colour to what lies beneath.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    quad(res_slot_get(&g_slot_tritonc), 0, 550, 300, 58, 58);
    quad(res_slot_get(&g_slot_playere), 1, 560, 380, 64, 64);
    // Restores the usual alpha blend, under which the remaining quad and all the text are drawn.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    quad(res_slot_get(&g_slot_gui_wbo), 6, 120, 180, 400, 64);
    Font* f1 = res_slot_get(&g_slot_font1);
    Font* f2 = res_slot_get(&g_slot_font2);
    glColor4f(1, 1, 1, 1);
    font_print(f1, 10, 10, 1, FONT_LEFT, "FONT1: THE QUICK BROWN FOX 0123456789 %%");
    font_print(f1, 10, 30, 1, FONT_LEFT, "the quick brown fox jumps over it ' %c", 164);
    glColor4f(1, 0.8f, 0.2f, 1);
    font_print(f1, 320, 70, 2, FONT_CENTER, "GAME OVER");
    glColor4f(0.6f, 0.9f, 1, 1);
    font_print(f2, 10, 110, 1, FONT_LEFT, "font2: Flash texts, slider values 100%%, controls [ESC]");
    font_print(f2, 630, 130, 1, FONT_RIGHT, "RIGHT-ALIGNED AT 630");
    glColor4f(1, 1, 1, 1);
    font_flash_text(f1, 320, 160, 1, 700, FONT_CENTER | FONT_VCENTER, "LEVEL COMPLETE");
    Image img = read_back_buffer();
    write_png(artifact_path("res_fonts_sprites.png"), img);

    // The white text lies on the cleared background; the ship's cockpit and hull show.
    int bright = 0;
    // Counts near-white pixels over the first text line's rows 10..25; the line must light more
    // than 200 of them.
    for (int x = 10; x < 400; x++)
        for (int y = 10; y < 26; y++) bright += img.at(x, y)[0] > 200 && img.at(x, y)[2] > 200;
    EXPECT_GT(bright, 200);
    EXPECT_LT(img.at(5, 5)[0], 40);  // background
    // (72, 340) lies inside the 64 x 64 player quad placed at (40, 300).
    const uint8_t* hull = img.at(40 + 32, 300 + 40);
    EXPECT_GT(hull[0] + hull[1] + hull[2], 200);
    // The orange title line is centred on 320 at scale 2.
    auto row = [&](int y) {
        int a = -1, b = -1;
        for (int x = 0; x < 640; x++) {
            const uint8_t* p = img.at(x, y);
            // Matches the orange text colour (1, 0.8, 0.2) by high red and low blue, ignoring the
            // white and bluish lines.
            if (p[0] > 150 && p[2] < 100) {
                if (a < 0) a = x;
                b = x;
            }
        }
        return std::make_pair(a, b);
    };
    // Row 86 crosses the scale-2 title drawn from y 70; the middle of its orange span must lie
    // within 12 of 320.
    std::pair<int, int> s = row(86);
    ASSERT_GE(s.first, 0);
    EXPECT_NEAR((s.first + s.second) / 2.0, 320, 12);
    res_free_slots();
}

}  // namespace
