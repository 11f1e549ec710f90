/*
 * Loads a bitmap font from resource/<name>.qar, draws its glyphs and measures text. The archive's
 * first item is converted to a grid image whose magenta marker lines split it into cells.
 * font_cut_grid numbers up to 256 cells in reading order, and each non-empty cell becomes the
 * frame of that code in the font's Animation. Drawing looks up that frame, or frame 65 when it has
 * no texture, and draws a textured quad on the 640 x 480 logical screen. Without g_gl_ready
 * nothing is drawn, but advances and widths are still returned.
 */
#include "engine/font.h"

#include <GL/gl.h>
#include <allegro.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/anim.h"
#include "engine/engine.h"
#include "engine/msg.h"
#include "engine/qar.h"

#ifndef GL_CLAMP_TO_EDGE
// Supplies the clamp mode when the GL header does not define it.
#define GL_CLAMP_TO_EDGE 0x812F
#endif

Font* font_create() {
    Font* f = new (std::nothrow) Font();
    if (!f) {
        msg_output(MSG_ERROR, "Could not create a font.\n");
        return nullptr;
    }
    // There is one frame per byte value, so every uint8_t code has a frame index.
    f->anim = anim_create("", 256);
    if (!f->anim) {
        msg_output(MSG_ERROR, "Could not create font textures.\n");
        // On failure the half-built font is deleted, so callers get either a full font or null.
        delete f;
        return nullptr;
    }
    return f;
}

void font_free(Font* font) {
    if (!font) {
        msg_output(MSG_ERROR, "Invalid font given for destruction.\n");
        return;
    }
    anim_destroy(font->anim);
    delete font;
}

// Coordinates outside the bitmap count as not magenta, so scans may probe past the edges. Only an
// exact 255, 0, 255 matches, decoded at the bitmap's own depth.
static bool is_magenta(BITMAP* b, int x, int y) {
    if (x < 0 || y < 0 || x >= b->w || y >= b->h) return false;
    int depth = bitmap_color_depth(b);
    int c = getpixel(b, x, y);
    return getr_depth(depth, c) == 255 && getg_depth(depth, c) == 0 && getb_depth(depth, c) == 255;
}

int32_t font_cut_grid(BITMAP* grid, std::vector<FontCell>* cells) {
    cells->clear();
    if (!grid || !is_magenta(grid, 0, 0)) return 1;
    // There are 16 row tops plus one closing bottom for the last row.
    int tops[17];
    int rows = 1;
    tops[0] = 0;
    // Row 0 starts at y 0. Each magenta pixel found down column 1 starts a further row, up to 16
    // rows.
    for (int y = 1; y < grid->h && rows < 16; y++)
        if (is_magenta(grid, 1, y)) tops[rows++] = y;
    if (rows < 16) return 2;
    tops[16] = grid->h - 1;  // row 15 ends above the last pixel row
    int32_t code = 0;
    // Codes run on across rows, so a row with fewer than 16 markers lets the next row's cells take
    // the following codes.
    for (int r = 0; r < 16 && code < 256; r++) {
        int t = tops[r];
        // The marker line itself is excluded. With tops 0 and 20, row 0 covers y 1 to 19 and h =
        // 20 - 0 - 1 = 19.
        int h = tops[r + 1] - t - 1;
        int prev = 0, in_row = 0;
        // Scans the row's first pixel line from x 1. Each magenta pixel closes the cell that began
        // just after the previous marker.
        for (int x = 1; x < grid->w && in_row < 16 && code < 256; x++) {
            if (!is_magenta(grid, x, t + 1)) continue;
            // For example, with prev 0 and a marker at x 9, the cell starts at x 1 with width 9 -
            // 0 - 1 = 8. The code advances even for empty cells.
            FontCell c{code++, prev + 1, t + 1, x - prev - 1, h};
            // Adjacent markers, or two touching row lines, give a zero size, and the cell is
            // stored empty with both sizes 0.
            if (c.w < 1 || c.h < 1) c.w = c.h = 0;
            cells->push_back(c);
            prev = x;
            in_row++;
        }
    }
    return 0;
}

Font* font_load(const char* name) {
    if (!name) {
        msg_output(MSG_ERROR, "Invalid name given for font loading.\n");
        return nullptr;
    }
    char path[256];
    int len = snprintf(path, sizeof path, "resource/%s.qar", name);
    // A path that failed to format or was cut off by the 256-byte buffer is rejected, the same as
    // one that res_verify_file refuses.
    if (len < 0 || len >= static_cast<int>(sizeof path) || !res_verify_file(path)) {
        msg_verbose("Invalid font given for loading.\n");
        return nullptr;
    }
    QarArchive* q = qar_open(path);
    if (!q) {
        msg_output(MSG_ERROR, "Could not open font datafile.\n");
        return nullptr;
    }
    // A conversion failure ends the program with status 1 instead of returning null.
    if (!qar_convert_item(q, 0)) {
        qar_close(q);
        msg_verbose("Fatal failure!\n");
        msg_verbose("   Debug I: (%s)\n", name);
        msg_output(MSG_FATAL, "Font conversion failure. The datafile may be corrupt.\n");
        exit(1);
    }
    // Item 0's data is the converted grid. It belongs to the archive and is valid only until
    // qar_close.
    BITMAP* grid = static_cast<BITMAP*>(q[0].data);
    std::vector<FontCell> cells;
    int32_t cut = font_cut_grid(grid, &cells);
    if (cut == 1) {
        msg_output(MSG_ERROR, "Invalid data in loaded font.\n");
        qar_close(q);
        return nullptr;
    }
    if (cut == 2) {
        msg_output(MSG_ERROR, "Invalid font data.\n");
        qar_close(q);
        return nullptr;
    }
    Font* font = font_create();
    if (!font) {
        msg_output(MSG_ERROR, "Could not create an empty font for loading.\n");
        qar_close(q);
        return nullptr;
    }
    // A cell that fails stays an empty glyph; the codes after it keep their places.
    for (const FontCell& c : cells) {
        // Empty cells are skipped, leaving their frames without a texture so glyph() falls back
        // for them.
        if (c.w < 1 || c.h < 1) continue;
        BITMAP* sub = create_sub_bitmap(grid, c.x, c.y, c.w, c.h);
        if (!sub) {
            msg_output(MSG_ERROR, "Could not create a subbitmap for font loading.\n");
            continue;
        }
        if (!anim_set_frame_image(font->anim, static_cast<uint32_t>(c.code), sub))
            msg_output(MSG_ERROR, "Could not create a resized bitmap for font loading.\n");
        // A sub-bitmap shares its parent's pixels, so it is destroyed here, before the archive
        // that holds the grid is closed.
        destroy_bitmap(sub);
    }
    qar_close(q);
    return font;
}

// Returns null only when frame 65 is missing as well.
static AnimationFrame* glyph(Font* font, uint8_t c) {
    AnimationFrame* f = anim_frame(font->anim, c);
    if (!f || !f->texture) f = anim_frame(font->anim, 65);
    return f;
}

int32_t font_draw_char(Font* font, float x, float y, float scale, uint8_t flags, uint8_t c) {
    if (!font) {
        msg_output(MSG_ERROR, "Invalid font given for char output.\n");
        return 0;
    }
    AnimationFrame* g = glyph(font, c);
    if (!g) return 0;
    float w = static_cast<float>(g->width) * scale;
    float h = static_cast<float>(g->height) * scale;
    // The advance is the scaled width cut toward zero: width 7 at scale 1.5 gives 10.5, which
    // becomes 10.
    int32_t advance = static_cast<int32_t>(w);
    // With FONT_RIGHT, x is the glyph's right edge and the quad extends leftwards.
    float left = (flags & FONT_RIGHT) ? x - w : x;
    float right = (flags & FONT_RIGHT) ? x : x + w;
    float top = y, bottom = y + h;
    // Off-screen glyphs, and those drawn while GL is not ready, still return their advance so the
    // pen keeps moving.
    if (left > 640 || right < 0 || top > 480 || bottom < 0) return advance;
    if (!g_gl_ready || !g->texture) return advance;
    glBindTexture(GL_TEXTURE_2D, g->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The corners are cut to whole logical pixels before the quad is built.
    float l = static_cast<float>(static_cast<int32_t>(left)), r = static_cast<float>(static_cast<int32_t>(right));
    float t = static_cast<float>(static_cast<int32_t>(top)), b = static_cast<float>(static_cast<int32_t>(bottom));
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(l, t, -1.01f);
    // u and v are the texture coordinates of the glyph's right and bottom edges.
    glTexCoord2f(g->u, 0);
    glVertex3f(r, t, -1.01f);
    glTexCoord2f(g->u, g->v);
    glVertex3f(r, b, -1.01f);
    glTexCoord2f(0, g->v);
    glVertex3f(l, b, -1.01f);
    glEnd();
    return advance;
}

float font_text_width(Font* font, float scale, uint8_t flags, const char* text) {
    if (!font || !text) return 0;
    size_t n = strlen(text);
    float width = 0;
    for (size_t i = 0; i < n; i++) {
        AnimationFrame* g = glyph(font, static_cast<uint8_t>(text[i]));
        int32_t gw = g ? g->width : 0;
        // FONT_FIXED ignores scale for glyph widths and uses it as the gap between characters.
        // Three glyphs 8 wide at scale 2 measure 24 + 2 × 2 = 28.
        width += (flags & FONT_FIXED) ? static_cast<float>(gw) : static_cast<float>(gw) * scale;
    }
    if ((flags & FONT_FIXED) && n > 0) width += static_cast<float>(n - 1) * scale;
    return width;
}

static void print_text(Font* font, float x, float y, float scale, uint8_t flags, const char* text) {
    size_t n = strlen(text);
    if (n == 0) return;
    float width = font_text_width(font, scale, flags, text);
    int32_t pen = static_cast<int32_t>(x);
    // Centring shifts the pen left by half the measured width and overrides FONT_RIGHT.
    if (flags & FONT_CENTER) pen = static_cast<int32_t>(x - width / 2);
    if (flags & FONT_VCENTER) {
        // FONT_VCENTER raises y by half of frame 65's scaled height.
        AnimationFrame* a = anim_frame(font->anim, 65);
        if (a) y -= static_cast<float>(a->height) * scale / 2;
    }
    bool right = (flags & FONT_RIGHT) && !(flags & FONT_CENTER);
    // FONT_RIGHT is passed on only for right-aligned text, where font_draw_char anchors each glyph
    // at its right edge.
    uint8_t draw_flags = right ? flags : static_cast<uint8_t>(flags & ~FONT_RIGHT);
    if (!(flags & FONT_FIXED)) {
        if (right) {
            // Right-aligned text is drawn from its last character backwards, each glyph ending at
            // the pen.
            for (size_t i = n; i-- > 0;)
                pen -= font_draw_char(font, static_cast<float>(pen), y, scale, draw_flags, static_cast<uint8_t>(text[i]));
        } else {
            for (size_t i = 0; i < n; i++)
                pen += font_draw_char(font, static_cast<float>(pen), y, scale, draw_flags, static_cast<uint8_t>(text[i]));
        }
    } else if (right) {
        for (size_t i = n; i-- > 0;) {
            // Fixed spacing draws at scale 1 and then moves the pen one further gap of scale.
            pen -= font_draw_char(font, static_cast<float>(pen), y, 1, draw_flags, static_cast<uint8_t>(text[i]));
            pen = static_cast<int32_t>(static_cast<float>(pen) - scale);
        }
    } else {
        for (size_t i = 0; i < n; i++) {
            int32_t adv = font_draw_char(font, static_cast<float>(pen), y, 1, draw_flags, static_cast<uint8_t>(text[i]));
            // The sum is cut to an integer: pen 10, advance 8 and scale 1.5 give 19.5, which
            // becomes 19.
            pen = static_cast<int32_t>(static_cast<float>(pen + adv) + scale);
        }
    }
}

void font_print(Font* font, float x, float y, float scale, uint8_t flags, const char* fmt, ...) {
    if (!font) {
        msg_output(MSG_ERROR, "Invalid font given for text output.\n");
        return;
    }
    if (!fmt) {
        msg_output(MSG_ERROR, "Invalid message given for text output.\n");
        return;
    }
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    // Formatted text longer than 1023 characters is cut off.
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    print_text(font, x, y, scale, flags, text);
}

void font_flash_text(Font* font, float x, float y, float scale, float progress, uint8_t flags, const char* fmt, ...) {
    if (!font) {
        msg_output(MSG_ERROR, "Invalid font given for flash text output.\n");
        return;
    }
    if (!fmt) {
        msg_output(MSG_ERROR, "Invalid message given for flash text output.\n");
        return;
    }
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // progress × 4 is clamped to 0..660. The text appears once it passes 640, that is, when
    // progress is above 160.
    float c = math_clamp(0, progress * 4, 660);
    if (c > 640) print_text(font, x, y, scale, flags, text);
    // The bar's top-right corner sits at progress until c reaches 660, at progress 165. Then it
    // jumps to progress × 4, from 660 on, and stops drawing at 2800, when progress reaches 700.
    float bx = progress;
    if (c >= 660) {
        bx = progress * 4;
        if (bx >= 2800) return;
    }
    if (!g_gl_ready) return;
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    // The bar is a parallelogram 680 wide and 20 × scale high, centred on y, with its bottom edge
    // shifted 40 to the left.
    glVertex3f(bx - 680, y - 10 * scale, -1.01f);
    glVertex3f(bx, y - 10 * scale, -1.01f);
    glVertex3f(bx - 40, y + 10 * scale, -1.01f);
    glVertex3f(bx - 720, y + 10 * scale, -1.01f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}
