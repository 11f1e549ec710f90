// The TGA decoder: pixel layouts, row orders, run-length packets and refused kinds.
#include <allegro.h>
#include <gtest/gtest.h>

#include "engine/tga.h"
#include "fixtures.h"

namespace {

// Owns the bitmap decoded from a byte string; bmp stays null when the decoder refuses it, and the
// destructor skips it then.
struct Decoded {
    BITMAP* bmp = nullptr;
    explicit Decoded(const std::string& b) { bmp = tga_load_mem(reinterpret_cast<const uint8_t*>(b.data()), static_cast<int32_t>(b.size())); }
    ~Decoded() {
        if (bmp) destroy_bitmap(bmp);
    }
    // Packs the channels as 0xRRGGBB using the bitmap's own depth, so 15-, 16-, 24- and 32-bit
    // results compare the same way.
    uint32_t rgb(int x, int y) const {
        int c = getpixel(bmp, x, y), d = bitmap_color_depth(bmp);
        return static_cast<uint32_t>(getr_depth(d, c) << 16 | getg_depth(d, c) << 8 | getb_depth(d, c));
    }
};

TEST(Tga, RowOrderFollowsDescriptorBit5) {
    // Pixels are ARGB: with top-first rows, blue and green make row 0, and red and white make row
    // 1.
    std::vector<uint32_t> px = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};  // top row: blue, green
    Decoded top(fx::tga32(2, 2, px, true));
    ASSERT_NE(top.bmp, nullptr);
    EXPECT_EQ(top.rgb(0, 0), 0x0000FFu);
    EXPECT_EQ(top.rgb(1, 1), 0xFFFFFFu);
    // The same bytes with descriptor 0: the first stored row lands at the bottom.
    std::string same = fx::tga32(2, 2, px, true);
    // Byte 17 is the TGA image descriptor; 0x08 keeps 8 alpha bits but clears bit 5, so rows are
    // stored bottom first and red lands at (0, 0).
    same[17] = 0x08;
    Decoded bottom(same);
    ASSERT_NE(bottom.bmp, nullptr);
    EXPECT_EQ(bottom.rgb(0, 1), 0x0000FFu);
    EXPECT_EQ(bottom.rgb(0, 0), 0xFF0000u);
}

TEST(Tga, PixelLayouts) {
    // 24 bits: bytes 0x10, 0x20, 0x30 are blue, green, red.
    std::string b24 = fx::tga_header(2, 1, 1, 24, 0x20) + std::string("\x10\x20\x30", 3);
    Decoded d24(b24);
    ASSERT_NE(d24.bmp, nullptr);
    EXPECT_EQ(d24.rgb(0, 0), 0x302010u);
    // 16 bits: bit 15 is dropped; 0x7C00 is full red.
    for (int bpp : {15, 16}) {
        // The two bytes are little-endian, so 0x7C00 and 0xFC00 differ only in bit 15.
        Decoded lo(fx::tga_header(2, 1, 1, bpp, 0x20) + std::string("\x00\x7C", 2));
        Decoded hi(fx::tga_header(2, 1, 1, bpp, 0x20) + std::string("\x00\xFC", 2));
        ASSERT_NE(lo.bmp, nullptr);
        ASSERT_NE(hi.bmp, nullptr);
        EXPECT_EQ(lo.rgb(0, 0), hi.rgb(0, 0));
        // The five red bits are all set, which widens to 255.
        EXPECT_EQ(lo.rgb(0, 0) >> 16, 255u);
    }
    // 32 bits keep their alpha.
    Decoded d32(fx::tga32(1, 1, {0x80112233}));
    ASSERT_NE(d32.bmp, nullptr);
    EXPECT_EQ(geta32(getpixel(d32.bmp, 0, 0)), 0x80);
    EXPECT_EQ(d32.rgb(0, 0), 0x112233u);
}

// Writes the colour little-endian, so the file holds blue, green, red, alpha.
std::string px32(uint32_t argb) {
    std::string s;
    for (int i = 0; i < 4; i++) s.push_back(static_cast<char>(argb >> (8 * i)));
    return s;
}

// A packet byte with the high bit set is a run of one pixel repeated (low 7 bits + 1) times;
// without it, (low 7 bits + 1) raw pixels follow.
TEST(Tga, RunLengthPackets) {
    struct Case {
        const char* what;
        int width;
        std::string data;
        int filled;  // pixels of row 0 that are red
    } cases[] = {
        {"run 0x80 stores one pixel", 1, "\x80" + px32(0xFFFF0000), 1},
        {"run 0xFF stores 128", 128, "\xFF" + px32(0xFFFF0000), 128},
        {"raw 0x7F carries 128", 128, "\x7F" + [] { std::string s; for (int i = 0; i < 128; i++) s += px32(0xFFFF0000); return s; }(), 128},
    };
    for (const Case& c : cases) {
        Decoded d(fx::tga_header(10, c.width, 1, 32, 0x20) + c.data);
        ASSERT_NE(d.bmp, nullptr) << c.what;
        EXPECT_EQ(d.rgb(c.filled - 1, 0), 0xFF0000u) << c.what;
    }
    // A 128-pixel run in a 100-wide row fills the row; the next row starts with the next packet.
    std::string rows = fx::tga_header(10, 100, 2, 32, 0x20) + "\xFF" + px32(0xFFFF0000) + "\xE3" + px32(0xFF0000FF);
    Decoded d(rows);
    ASSERT_NE(d.bmp, nullptr);
    EXPECT_EQ(d.rgb(99, 0), 0xFF0000u);
    EXPECT_EQ(d.rgb(0, 1), 0x0000FFu);
    EXPECT_EQ(d.rgb(99, 1), 0x0000FFu);
}

TEST(Tga, IdFieldIsSkipped) {
    // The id length of 5 makes the decoder skip that field before the pixels; 0x28 is top-first
    // rows with 8 alpha bits.
    Decoded d(fx::tga_header(2, 1, 1, 32, 0x28, 5) + px32(0xFF00FF00));
    ASSERT_NE(d.bmp, nullptr);
    EXPECT_EQ(d.rgb(0, 0), 0x00FF00u);
}

// Colour-mapped and grey types, a colour-map field, 8 bits per pixel, zero or oversized sides and
// data too short for the declared size must all be refused.
TEST(Tga, RefusedImages) {
    std::string pixel = px32(0xFFFFFFFF);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"colour-mapped type 1", fx::tga_header(1, 1, 1, 32, 0x20) + pixel},
        {"colour-mapped packed type 9", fx::tga_header(9, 1, 1, 32, 0x20) + pixel},
        {"grey type 3", fx::tga_header(3, 1, 1, 32, 0x20) + pixel},
        {"grey packed type 11", fx::tga_header(11, 1, 1, 32, 0x20) + pixel},
        {"colour-map type field set", fx::tga_header(2, 1, 1, 32, 0x20, 0, 1) + pixel},
        {"8 bits per pixel", fx::tga_header(2, 1, 1, 8, 0x20) + "x"},
        {"width 0", fx::tga_header(2, 0, 1, 32, 0x20) + pixel},
        {"height above the cap", fx::tga_header(2, 1, TGA_MAX_SIDE + 1, 32, 0x20) + pixel},
        {"huge image from a few bytes", fx::tga_header(10, 32768, 32768, 32, 0x20) + "\xFF" + pixel},
        {"truncated raw data", fx::tga_header(2, 2, 2, 32, 0x20) + pixel + pixel + pixel},
        {"truncated packets", fx::tga_header(10, 4, 2, 32, 0x20) + "\x83" + pixel},
        {"header only", fx::tga_header(2, 1, 1, 32, 0x20)},
        {"shorter than a header", std::string(10, '\0')},
    };
    // 32768 x 32768 from a single packet, 3 of 4 raw pixels, and a 4-pixel run that leaves row 1
    // of the 4 x 2 image empty all have too little data.
    for (const Case& c : cases) {
        Decoded d(c.bytes);
        EXPECT_EQ(d.bmp, nullptr) << c.what;
    }
    // Null data is refused even with a nonzero length.
    EXPECT_EQ(tga_load_mem(nullptr, 100), nullptr);
}

}  // namespace
