// Font grids: cutting the grid image into glyph cells, and loading a font archive.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/anim.h"
#include "engine/font.h"
#include "fixtures.h"
#include "support/support.h"

namespace {

const int kMagenta = 0xFFFF00FF;

// A grid image: horizontal lines at ys (column 1 marks them), vertical lines at xs on every row.
BITMAP* grid(int w, int h, const std::vector<int>& ys, const std::vector<int>& xs) {
    BITMAP* b = create_bitmap_ex(32, w, h);
    clear_to_color(b, 0);
    putpixel(b, 0, 0, makecol32(255, 0, 255));
    for (int y : ys) {
        hline(b, 0, y, w - 1, makecol32(255, 0, 255));
        for (int x : xs)
            if (y + 1 < h) putpixel(b, x, y + 1, makecol32(255, 0, 255));
    }
    return b;
}

std::vector<int> every(int step, int count, int from = 0) {
    std::vector<int> v;
    for (int i = 0; i < count; i++) v.push_back(from + step * i);
    return v;
}

TEST(FontGrid, RegularGridGivesCodesInReadingOrder) {
    // 16 x 16 cells of 7 x 12 with the last line at the bottom.
    BITMAP* b = grid(16 * 8 + 1, 16 * 13 + 1, every(13, 17), every(8, 16, 8));
    std::vector<FontCell> cells;
    ASSERT_EQ(font_cut_grid(b, &cells), 0);
    ASSERT_EQ(cells.size(), 256u);
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(cells[i].code, i);
        EXPECT_EQ(cells[i].x, (i % 16) * 8 + 1);
        EXPECT_EQ(cells[i].y, (i / 16) * 13 + 1);
        EXPECT_EQ(cells[i].w, 7);
        EXPECT_EQ(cells[i].h, 12) << i;  // row 15 ends above the last pixel row
    }
    destroy_bitmap(b);
}

TEST(FontGrid, RowLines) {
    std::vector<FontCell> cells;
    // 20 marks in column 1: the first 15 are used, row 15 runs to the last pixel row.
    BITMAP* many = grid(40, 120, every(5, 20), {5, 10});
    ASSERT_EQ(font_cut_grid(many, &cells), 0);
    ASSERT_EQ(cells.size(), 32u);
    EXPECT_EQ(cells[30].y, 76);
    EXPECT_EQ(cells[30].h, 120 - 1 - 76);
    destroy_bitmap(many);
    // 10 marks are too few.
    BITMAP* few = grid(40, 120, every(5, 11), {5});
    EXPECT_EQ(font_cut_grid(few, &cells), 2);
    destroy_bitmap(few);
    // Pixel (0, 0) must be magenta.
    BITMAP* plain = grid(40, 120, every(5, 17), {5});
    putpixel(plain, 0, 0, makecol32(255, 0, 254));
    EXPECT_EQ(font_cut_grid(plain, &cells), 1);
    destroy_bitmap(plain);
    EXPECT_EQ(font_cut_grid(nullptr, &cells), 1);
}

TEST(FontGrid, CellsPerRowAndCodeLimit) {
    std::vector<FontCell> cells;
    // 20 cells a row: 16 are taken; 16 rows of 16 end at code 255, the rest is ignored.
    BITMAP* wide = grid(20 * 4 + 1, 16 * 4 + 1, every(4, 17), every(4, 20, 4));
    ASSERT_EQ(font_cut_grid(wide, &cells), 0);
    ASSERT_EQ(cells.size(), 256u);
    EXPECT_EQ(cells[16].x, 1);  // row 1 starts again at the left
    EXPECT_EQ(cells[255].code, 255);
    destroy_bitmap(wide);
    // Two adjacent lines make an empty cell; the codes after it keep their places.
    BITMAP* adj = grid(40, 16 * 4 + 1, every(4, 17), {4, 5, 9});
    ASSERT_EQ(font_cut_grid(adj, &cells), 0);
    EXPECT_EQ(cells[1].w, 0);
    EXPECT_EQ(cells[2].code, 2);
    EXPECT_EQ(cells[2].x, 6);
    EXPECT_EQ(cells[2].w, 3);
    destroy_bitmap(adj);
}

std::string grid_tga(int cw, int ch) {
    int W = 16 * (cw + 1) + 1, H = 16 * (ch + 1) + 1;
    std::vector<uint32_t> px(static_cast<size_t>(W) * H, 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (x % (cw + 1) == 0 || y % (ch + 1) == 0) px[static_cast<size_t>(y) * W + x] = kMagenta;
    return fx::tga32(W, H, px);
}

TEST(FontLoad, LoadsGlyphSizes) {
    TempDir dir;
    mkdir("resource", 0755);
    std::string bytes = fx::qar({grid_tga(7, 12)});
    write_file("resource/font1.qar", bytes);
    fx::SizeTable t;
    t.add("resource/font1.qar", static_cast<int64_t>(bytes.size()));
    Font* f = font_load("font1");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->anim->frame_count, 256u);
    AnimationFrame* g = f->anim->frames[200];
    EXPECT_EQ(g->width, 7);
    EXPECT_EQ(g->height, 12);
    EXPECT_FLOAT_EQ(g->u, 0.875f);
    EXPECT_FLOAT_EQ(g->v, 0.75f);
    EXPECT_EQ(list_find_data(g_anim_list, f->anim)->name, nullptr);  // fonts stand nameless in the list
    font_free(f);
}

TEST(FontLoad, RefusedFontsReportErrors) {
    TempDir dir;
    mkdir("resource", 0755);
    fx::SizeTable t;
    std::string not_magenta = fx::qar({fx::solid32(40, 40, 0xFFFFFFFF)});
    write_file("resource/font1.qar", not_magenta);
    t.add("resource/font1.qar", static_cast<int64_t>(not_magenta.size()));
    g_test_boxes.clear();
    EXPECT_EQ(font_load("font1"), nullptr);
    ASSERT_EQ(g_test_boxes.size(), 1u);
    EXPECT_EQ(g_test_boxes[0], "Invalid data in loaded font.\n");
    g_test_boxes.clear();
    font_print(nullptr, 0, 0, 1, FONT_LEFT, "x");
    font_free(nullptr);
    EXPECT_EQ(font_load(nullptr), nullptr);
    EXPECT_EQ(g_test_boxes, (std::vector<std::string>{"Invalid font given for text output.\n",
                                                     "Invalid font given for destruction.\n",
                                                     "Invalid name given for font loading.\n"}));
}

std::string g_dir;
void load_undecodable_font() {
    fx::child_logging();
    if (chdir(g_dir.c_str()) != 0) return;
    fx::SizeTable t;
    t.add("resource/font2.qar", static_cast<int64_t>(read_file("resource/font2.qar").size()));
    font_load("font2");
}

TEST(FontLoad, UndecodableGridIsFatal) {
    TempDir dir;
    mkdir("resource", 0755);
    write_file("resource/font2.qar", fx::qar({"this is no picture"}));
    g_dir = dir.path;
    std::string out;
    EXPECT_EQ(run_in_child(load_undecodable_font, &out), 1);
    EXPECT_NE(out.find("BOX:Font conversion failure. The datafile may be corrupt.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("0:    Debug I: (font2)\n"), std::string::npos) << out;
}

}  // namespace
