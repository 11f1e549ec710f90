/*
 * Checks the doubly linked list of named nodes and the small math helpers. Every call that can
 * change the head returns the new one, which the caller must store, and pushes go to the front.
 * Removal unlinks only nodes of the given list, and empty names are stored as null and never
 * match. The math routines give fixed results at their edges: coincident points, lo above hi, NaN,
 * zero vectors and non-positive ranges.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/list.h"

// Three pushes to the front leave the list reversed (third, second, first), so list_last walks to
// the node pushed first.
TEST(List, PushOrderAndRemoval) {
    int a, b, c;
    ListNode* head = nullptr;
    ListNode* first = list_node_new("first", &a);
    ListNode* second = list_node_new("second", &b);
    ListNode* third = list_node_new("third", &c);
    head = list_push_front(head, first);
    head = list_push_front(head, second);
    head = list_push_front(head, third);
    EXPECT_EQ(head, third);
    EXPECT_EQ(head->next, second);
    EXPECT_EQ(head->next->next, first);
    EXPECT_EQ(list_last(head), first);
    EXPECT_EQ(list_find_name(head, "second"), second);
    EXPECT_EQ(list_find_data(head, &a), first);

    head = list_remove(head, third);  // the head of a longer list
    EXPECT_EQ(head, second);
    EXPECT_EQ(head->prev, nullptr);
    head = list_remove(head, first);  // the tail
    EXPECT_EQ(head->next, nullptr);
    head = list_remove(head, second);  // the head of a one-node list
    EXPECT_EQ(head, nullptr);
}

TEST(List, RemovingAForeignNodeLeavesItAlone) {
    ListNode* head = list_push_front(nullptr, list_node_new("in", nullptr));
    ListNode* stranger = list_node_new("out", nullptr);
    EXPECT_EQ(list_remove(head, stranger), head);
    EXPECT_STREQ(stranger->name, "out");  // not freed (AddressSanitizer would catch it)
    EXPECT_EQ(list_remove(head, nullptr), head);
    EXPECT_EQ(list_remove(nullptr, stranger), nullptr);
    list_node_free(stranger);
    // Passing the head as both arguments removes the one node left, the same idiom the next test's
    // loop uses to empty a list.
    list_remove(head, head);
}

TEST(List, EmptyNamesAreNeverFound) {
    ListNode* head = list_push_front(nullptr, list_node_new("", nullptr));
    head = list_push_front(head, list_node_new(nullptr, nullptr));
    // The null-named node, pushed second, is the head; the node made with "" holds null as well,
    // so an empty name is stored as no name.
    EXPECT_EQ(head->name, nullptr);
    EXPECT_EQ(head->next->name, nullptr);
    EXPECT_EQ(list_find_name(head, ""), nullptr);
    EXPECT_EQ(list_find_name(head, nullptr), nullptr);
    while (head) head = list_remove(head, head);
    EXPECT_EQ(string_dup(""), nullptr);
    EXPECT_EQ(string_dup(nullptr), nullptr);
}

TEST(SmallRoutines, Angle) {
    struct { float x1, x2, y1, y2, want; } cases[] = {
        {0, 1, 0, 1, 0.785398163f},
        {0, -1, 0, 0, 3.14159265f},
        {0, 0, 0, 1, 1.57079633f},
        {0, 0, 0, -1, -1.57079633f},
        {0, -1, 0, -1, 3.92699082f},  // the range reaches up to 3 pi / 2
        {5, 5, 7, 7, 0.0f},           // coincident points: 0, not NaN
    };
    // Arguments go x1, x2, y1, y2, not as two points; straight down gives -pi/2 rather than 3pi/2,
    // so the expected results span -pi/2 up to 3pi/2.
    for (auto& c : cases) EXPECT_NEAR(math_angle(c.x1, c.x2, c.y1, c.y2), c.want, 1e-5) << c.x2 << "," << c.y2;
}

TEST(SmallRoutines, ClampPow2WrapHypot) {
    EXPECT_EQ(math_clamp(0, 5, 3), 3);
    EXPECT_EQ(math_clamp(0, -1, 3), 0);
    EXPECT_EQ(math_clamp(4, 2, 3), 4);  // lo wins over hi
    EXPECT_TRUE(std::isnan(math_clamp(0, NAN, 3)));
    // The smallest power of two at or above n, with 0 kept as 0: 257 rounds up to 512 and 640 to
    // 1024.
    struct { int n, want; } pow2[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {256, 256}, {257, 512}, {640, 1024}};
    for (auto& c : pow2) EXPECT_EQ(math_next_pow2(c.n), c.want) << c.n;
    // Wrapping covers lo to hi inclusive, six values for 0 to 5: 7 lies one past 6, so it becomes
    // 1, and -1 becomes 5.
    EXPECT_EQ(math_wrap(0, 7, 5), 1);
    EXPECT_EQ(math_wrap(0, -1, 5), 5);
    EXPECT_FLOAT_EQ(math_hypot(3, 4), 5);
    float v[2] = {3, 4}, u[2];
    math_normalize(v, u);
    EXPECT_FLOAT_EQ(u[0], 0.6f);
    float z[2] = {0, 0};
    // A zero vector normalizes to zero instead of dividing by a zero length.
    math_normalize(z, u);
    EXPECT_EQ(u[0], 0);
    EXPECT_EQ(u[1], 0);
}

TEST(SmallRoutines, RandOfZeroOrLessIsZero) {
    EXPECT_EQ(math_rand(0), 0);
    EXPECT_EQ(math_rand(-5), 0);
    // A hundred draws check that math_rand(7) stays within 0 to 6 and each angle within 0 up to
    // 6.28.
    for (int i = 0; i < 100; i++) {
        int r = math_rand(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
        float a = math_rand_angle();
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 6.28f);
    }
}
