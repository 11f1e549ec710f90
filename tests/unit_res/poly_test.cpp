// Collision polygons built from shape items, copied and scaled.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/poly.h"
#include "fixtures.h"

namespace {

// Passes the item's bytes as an unsigned byte pointer with an int32_t length, which is the form
// poly_from_bytes takes.
Polygon* from(const std::string& item) {
    return poly_from_bytes(reinterpret_cast<const uint8_t*>(item.data()), static_cast<int32_t>(item.size()));
}

TEST(Poly, BuildsFromShapeItem) {
    // Vertices are flat x, y pairs, here (3, -2), (0, 0) and (1, 5), and one triangle uses indices
    // 0, 1 and 2.
    Polygon* p = from(fx::shx({3.0f, -2.0f, 0.0f, 0.0f, 1.0f, 5.0f}, {0, 1, 2}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vertex_count, 3u);
    EXPECT_EQ(p->triangle_count, 1u);
    // y is stored with the opposite sign; only the sign bit changes, so 0.0 becomes -0.0.
    EXPECT_FLOAT_EQ(p->vertices[0], 3.0f);
    EXPECT_FLOAT_EQ(p->vertices[1], 2.0f);
    // vertices[3] is the y of vertex 1; EXPECT_EQ passes for both zeros, so signbit is what proves
    // the flip.
    EXPECT_EQ(p->vertices[3], 0.0f);
    EXPECT_TRUE(std::signbit(p->vertices[3]));
    // vertices[5] is the y of vertex 2: a stored 5 comes back as -5.
    EXPECT_FLOAT_EQ(p->vertices[5], -5.0f);
    EXPECT_EQ(p->triangles[0], 0);
    EXPECT_EQ(p->triangles[2], 2);
    poly_destroy(p);
}

TEST(Poly, EmptyShape) {
    // An empty shape still gives a polygon, not null, with both arrays null.
    Polygon* p = from(fx::shx({}, {}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vertices, nullptr);
    EXPECT_EQ(p->triangles, nullptr);
    EXPECT_EQ(p->vertex_count, 0u);
    EXPECT_EQ(p->triangle_count, 0u);
    poly_destroy(p);
}

// The optional last arguments of fx::shx give the counts written into the item, so they can
// disagree with the data; index 3 names a fourth vertex that three vertices lack.
TEST(Poly, DamagedItemsAreRefused) {
    std::vector<float> v = {0, 0, 1, 0, 0, 1};
    struct Case {
        const char* what;
        std::string item;
    } cases[] = {
        {"negative vertex count", fx::shx(v, {0, 1, 2}, -3)},
        {"negative triangle count", fx::shx(v, {0, 1, 2}, 3, -2)},
        {"more vertices than bytes", fx::shx(v, {0, 1, 2}, 1000, 1)},
        {"more triangles than bytes", fx::shx(v, {0, 1, 2}, 3, 0x10000000)},
        {"index past the vertices", fx::shx(v, {0, 1, 3})},
        {"negative index", fx::shx(v, {0, -1, 2})},
        {"cut before the counts", std::string("SHX\x03\x00", 5)},
    };
    for (const Case& c : cases) {
        Polygon* p = from(c.item);
        EXPECT_EQ(p, nullptr) << c.what;
        // A wrongly accepted case is still destroyed, so one failure does not leak into the rest.
        if (p) poly_destroy(p);
    }
    EXPECT_EQ(poly_from_archive(nullptr, 0), nullptr);
}

TEST(Poly, AllocCopyScale) {
    Polygon* p = poly_create();
    ASSERT_NE(p, nullptr);
    // The arguments are triangles, then vertices: one triangle and three vertices, and 1 means
    // success.
    ASSERT_EQ(poly_alloc(p, 1, 3), 1);
    int32_t* tris = p->triangles;
    tris[0] = 0, tris[1] = 1, tris[2] = 2;
    // A triangle count of 0 keeps the triangles and replaces the vertices.
    ASSERT_EQ(poly_alloc(p, 0, 4), 1);
    EXPECT_EQ(p->triangles, tris);
    EXPECT_EQ(p->vertex_count, 4u);
    // Four vertices take eight floats, valued 3 to 10.
    for (int i = 0; i < 8; i++) p->vertices[i] = static_cast<float>(i + 3);  // vertex 0 = (3, 4)

    Polygon* c = poly_copy(p);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->vertices, p->vertices);
    // Scaling reads p and writes c, so vertex 0 (3, 4) becomes (3 * 2, 4 * 0.5) = (6, 2); the
    // triangles were already copied by poly_copy.
    poly_apply_scale(p, c, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(c->vertices[0], 6.0f);
    EXPECT_FLOAT_EQ(c->vertices[1], 2.0f);
    EXPECT_EQ(c->triangles[1], 1);
    // A target smaller than the source is left alone.
    Polygon* small = poly_create();
    // One vertex against p's four, so the scale must skip it.
    poly_alloc(small, 1, 1);
    small->vertices[0] = 42;
    poly_apply_scale(p, small, 2, 2);
    EXPECT_EQ(small->vertices[0], 42);

    EXPECT_EQ(poly_copy(nullptr), nullptr);
    poly_destroy(nullptr);  // only a verbose message
    poly_destroy(small);
    poly_destroy(c);
    poly_destroy(p);
}

}  // namespace
