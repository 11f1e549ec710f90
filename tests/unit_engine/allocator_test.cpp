// The allocator keeps what a frame freed for the next frame, instead of trimming it away and
// handing out fresh pages again.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <vector>

#include "engine/platform.h"

TEST(Allocator, AFramesWorthOfDriverBlocksStaysInTheHeapOnceFreed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
#else
    plat_tune_allocator();
    // About what the OpenGL driver allocates and frees in one busy frame.
    const size_t kBlock = 65552, kCount = 170;
    std::vector<void*> blocks;
    for (size_t i = 0; i < kCount; i++) {
        blocks.push_back(std::malloc(kBlock));
        ASSERT_NE(blocks.back(), nullptr);
        static_cast<volatile char*>(blocks.back())[kBlock - 1] = 1;
    }
    size_t mapped = mallinfo2().hblkhd;
    for (void* b : blocks) std::free(b);
    struct mallinfo2 m = mallinfo2();
    EXPECT_GE(m.fordblks, kBlock * kCount);  // kept as free heap, not trimmed
    EXPECT_EQ(m.hblkhd, mapped);             // and none was a mapping of its own
#endif
}
