// Resource archives: layout, inflation, conversion, freeing, the known-file check and the
// damaged archives that end the program.
#include <allegro.h>
#include <gtest/gtest.h>

#include "engine/qar.h"
#include "fixtures.h"
#include "support/support.h"

namespace {

TEST(Qar, OneItemArchive) {
    TempDir dir;
    std::string bytes = fx::qar({"hello"});
    // Count, then offset, size and end offset: three values after the count.
    ASSERT_EQ(bytes.size(), 20 + fx::deflate("hello").size());
    write_file("a.qar", bytes);
    // The archive is an array of entries closed by a QAR_ITEM_END entry with null data.
    QarArchive* a = qar_open("a.qar");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(qar_count(a), 1);
    EXPECT_EQ(a[0].kind, QAR_ITEM_RAW);
    EXPECT_EQ(a[0].unpacked_size, 5);
    EXPECT_EQ(std::string(static_cast<char*>(a[0].data), 5), "hello");
    EXPECT_EQ(a[1].kind, QAR_ITEM_END);
    EXPECT_EQ(a[1].data, nullptr);
    qar_close(a);
}

TEST(Qar, GapsBetweenItems) {
    TempDir dir;
    std::string z0 = fx::deflate("first"), z1 = fx::deflate("second!");
    // Junk after item 0 and a gap after the table: the reader seeks to each start offset.
    std::string out = "QAR0";
    fx::put32(out, 2);
    // off0 is 32: 8 bytes of magic and count, a 20-byte table (two offset and size pairs plus the
    // end offset) and the 4 bytes of "gap!".
    int64_t off0 = 12 + 16 + 4, off1 = off0 + static_cast<int64_t>(z0.size()) + 3;
    fx::put32(out, off0);
    fx::put32(out, 5);
    fx::put32(out, off1);
    fx::put32(out, 7);
    fx::put32(out, off1 + static_cast<int64_t>(z1.size()));
    out += "gap!" + z0 + "xyz" + z1;
    write_file("g.qar", out);
    QarArchive* a = qar_open("g.qar");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(a[0].data), 5), "first");
    EXPECT_EQ(std::string(static_cast<char*>(a[1].data), 7), "second!");
    // The packed size runs from an item's offset to the next offset, so item 0 counts its 3 junk
    // bytes: z0.size() + 3.
    EXPECT_EQ(a[0].packed_size, static_cast<int32_t>(z0.size()) + 3);
    qar_close(a);
}

// An archive with no items, a missing file and a null path all give null, and none of them raises
// a message box.
TEST(Qar, NothingToOpen) {
    TempDir dir;
    write_file("zero.qar", fx::qar({}));
    g_test_boxes.clear();
    EXPECT_EQ(qar_open("zero.qar"), nullptr);
    EXPECT_EQ(qar_open("missing.qar"), nullptr);
    EXPECT_EQ(qar_open(nullptr), nullptr);
    EXPECT_TRUE(g_test_boxes.empty());
    EXPECT_EQ(qar_alloc_table(0), nullptr);
}

TEST(Qar, ShortInflationIsZeroFilled) {
    TempDir dir;
    // The second argument declares 8 unpacked bytes for the 3-byte "abc", so the last 5 bytes must
    // read as zeros.
    write_file("s.qar", fx::qar({"abc"}, {8}));
    QarArchive* a = qar_open("s.qar");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[0].unpacked_size, 8);
    EXPECT_EQ(std::string(static_cast<char*>(a[0].data), 8), std::string("abc\0\0\0\0\0", 8));
    qar_close(a);
}

TEST(Qar, ConversionInPlaceAndFreeing) {
    TempDir dir;
    write_file("c.qar", fx::qar({"not an image at all", fx::solid32(3, 2, 0xFF00FF00), "raw"}));
    QarArchive* a = qar_open("c.qar");
    ASSERT_NE(a, nullptr);
    // A failed conversion returns 0, frees the raw bytes and keeps the kind RAW.
    EXPECT_EQ(qar_convert_item(a, 0), 0);
    EXPECT_EQ(a[0].data, nullptr);
    EXPECT_EQ(a[0].kind, QAR_ITEM_RAW);
    // The solid TGA becomes a BITMAP in place; unpacked_size drops to 0 because the data is no
    // longer a byte buffer.
    ASSERT_EQ(qar_convert_item(a, 1), 1);
    EXPECT_EQ(a[1].kind, QAR_ITEM_BITMAP);
    EXPECT_EQ(a[1].unpacked_size, 0);
    EXPECT_EQ(static_cast<BITMAP*>(a[1].data)->w, 3);
    // A converted item, an index past the end and a negative one are refused.
    EXPECT_EQ(qar_convert_item(a, 1), 0);
    EXPECT_EQ(qar_convert_item(a, 3), 0);
    EXPECT_EQ(qar_convert_item(a, -1), 0);
    qar_close(a);  // the bitmap, the failed item and the raw item are each freed their own way
    qar_free(nullptr);
}

// A file passes only when its exact path is in the known list, it exists, it is not empty and its
// size matches the size table.
TEST(Qar, KnownFileCheck) {
    TempDir dir;
    mkdir("resource", 0755);
    write_file("resource/drone.qar", std::string(10, 'x'));
    write_file("resource/zoomer.qar", "");
    write_file("resource/mystery.qar", std::string(10, 'x'));
    fx::SizeTable t;
    t.add("resource/drone.qar", 10);
    t.add("resource/zoomer.qar", 0);
    t.add("resource/mystery.qar", 10);
    t.add("resource/bee.qar", 10);
    EXPECT_EQ(res_verify_file("resource/drone.qar"), 1);
    struct Case {
        const char* path;
        int64_t size;
    } refused[] = {
        {"resource/mystery.qar", 10},  // exists and sized, but not a known file
        {"resource/Drone.qar", 10},    // letter case
        {"resource/zoomer.qar", 0},    // empty
        {"resource/bee.qar", 10},      // missing
    };
    for (const Case& c : refused) EXPECT_EQ(res_verify_file(c.path), 0) << c.path;
    // The inner table gives drone 9 or 11 bytes while the file holds 10, so each size is refused.
    for (int64_t size : {9, 11}) {
        fx::SizeTable off;
        off.add("resource/drone.qar", size);
        EXPECT_EQ(res_verify_file("resource/drone.qar"), 0) << size;
    }
    EXPECT_EQ(res_verify_file(nullptr), 0);
}

TEST(Qar, KnownPathsAreThePartsList) {
    EXPECT_EQ(g_res_known_path_count, 134u);
    int res = 0, music = 0, sfx = 0;
    for (size_t i = 0; i < g_res_known_path_count; i++) {
        std::string p = g_res_known_paths[i];
        // Music and sfx paths also begin with "resource/", so they must be tested first or they
        // would count as plain resources.
        if (p.rfind("resource/music/", 0) == 0) music++;
        else if (p.rfind("resource/sfx/", 0) == 0) sfx++;
        else if (p.rfind("resource/", 0) == 0) res++;
    }
    EXPECT_EQ(res, 100);
    EXPECT_EQ(music, 21);
    EXPECT_EQ(sfx, 13);
}

// ---- damaged archives end the program ----

std::string g_damaged, g_damaged_path;
// Runs in the child: the archive is written there, and qar_open is expected to end the program.
void open_damaged() {
    fx::child_logging();
    write_file(g_damaged_path, g_damaged);
    qar_open(g_damaged_path.c_str());
}

// Only the magic, the count and the raw table values, so each field can be damaged on its own.
std::string header_with(int32_t count, std::vector<int64_t> table) {
    std::string s = "QAR0";
    fx::put32(s, count);
    for (int64_t v : table) fx::put32(s, v);
    return s;
}

TEST(Qar, DamagedArchivesAreFatal) {
    std::string good = fx::qar({"payload bytes"});
    std::string bad_magic = good;
    // Changes the magic from "QAR0" to "QAR1".
    bad_magic[3] = '1';
    std::string truncated = good.substr(0, good.size() - 4);
    std::string corrupt = good;
    // Byte 25 lies inside the zlib stream, which starts after the 20-byte header of a one-item
    // archive.
    corrupt[25] ^= 0x55;
    struct Case {
        const char* what;
        std::string bytes;
        const char* fatal;
    } cases[] = {
        {"magic", bad_magic, "QAR file failure!\n"},
        {"negative count", header_with(-3, {20, 5, 30}), "QAR file failure!\n"},
        {"count larger than the file", header_with(100000000, {20, 5, 30}), "QAR file failure!\n"},
        {"offset past the file", header_with(1, {20, 5, 99999}) + "zzzz", "QAR file failure!\n"},
        {"offsets backwards", header_with(1, {20, 5, 10}) + "zzzz", "QAR file failure!\n"},
        {"negative size", header_with(1, {20, -5, 24}) + "zzzz", "QAR file failure!\n"},
        {"absurd declared size", header_with(1, {20, 0x7FFFFFFF, 24}) + "zzzz", "QAR file failure!\n"},
        {"data cut short", truncated, "QAR file failure!\n"},
        {"inflates beyond its size", fx::qar({"payload bytes"}, {4}), "QAR deflation failure!\n"},
        {"not a zlib stream", corrupt, "QAR deflation failure!\n"},
    };
    // A folder of its own: another copy of this program may be running beside it.
    TempDir dir(false);
    g_damaged_path = dir.file("damaged.qar");
    for (const Case& c : cases) {
        g_damaged = c.bytes;
        std::string out;
        // The child's exit code is returned and its output is collected in out, so the message box
        // text and the log lines can be searched.
        int code = run_in_child(open_damaged, &out);
        EXPECT_EQ(code, 1) << c.what << "\n" << out;
        EXPECT_NE(out.find(std::string("BOX:") + c.fatal), std::string::npos) << c.what << "\n" << out;
        EXPECT_NE(out.find("0: Fatal error!\n"), std::string::npos) << c.what;
        // The debug line names the archive's path, so the log shows which file failed.
        EXPECT_NE(out.find("0:    Debug I: (" + g_damaged_path + ")"), std::string::npos) << c.what;
    }
}

}  // namespace
