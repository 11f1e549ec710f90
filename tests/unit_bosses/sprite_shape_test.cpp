// The collision shapes of the boss sprites follow their pictures: read straight from the
// generated archives (image and shape items), the shape's box matches the box of the visible
// pixels and the shape covers most of them, so shots meet the arms of a boss where they are drawn.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/poly.h"
#include "engine/qar.h"
#include "support/ent_world.h"
#include "support/support.h"

namespace {

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    float area() const { return x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0; }
};

float box_overlap(const Box& a, const Box& b) {
    Box i{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    float in = i.area();
    float un = a.area() + b.area() - in;
    return un > 0 ? in / un : 0;
}

bool in_triangle(const float* v, const int32_t* t, float px, float py) {
    // Either winding: the point lies on the same side of all three edges.
    int pos = 0, neg = 0;
    for (int k = 0; k < 3; ++k) {
        const float* a = v + 2 * t[k];
        const float* b = v + 2 * t[(k + 1) % 3];
        float c = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
        pos += c > 0;
        neg += c < 0;
    }
    return pos == 0 || neg == 0;
}

struct Measure {
    float box = 0;       // overlap (intersection over union) of the shape's and the picture's boxes
    float coverage = 0;  // share of the visible pixels that lie inside the shape
    bool ok = false;
};

// Visible: alpha of at least a quarter. The shape's coordinates are pixels centred on the image.
// The picture is written as an artefact: visible pixels outside the shape red, shape over clear
// pixels blue.
Measure measure(const std::string& name) {
    Measure m;
    std::string path = "resource/" + name + ".qar";
    QarArchive* q = qar_open(path.c_str());
    if (!q) return m;
    Polygon* shape = poly_from_archive(q, 1);
    if (!shape || !qar_convert_item(q, 2)) {
        poly_destroy(shape);
        qar_close(q);
        return m;
    }
    BITMAP* bmp = static_cast<BITMAP*>(q[2].data);
    const int w = bmp->w, h = bmp->h;
    Box shape_box, pixel_box;
    for (uint32_t i = 0; i < shape->vertex_count; ++i)
        shape_box.add(shape->vertices[2 * i] + w / 2.0f, shape->vertices[2 * i + 1] + h / 2.0f);
    long visible = 0, covered = 0;
    Image out;
    out.w = w;
    out.h = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int c = getpixel(bmp, x, y);
            bool seen = geta32(c) >= 64;
            float px = x + 0.5f - w / 2.0f, py = y + 0.5f - h / 2.0f;
            bool inside = false;
            for (uint32_t t = 0; t < shape->triangle_count && !inside; ++t)
                inside = in_triangle(shape->vertices, shape->triangles + 3 * t, px, py);
            uint8_t* o = &out.rgba[(static_cast<size_t>(y) * w + x) * 4];
            o[3] = 255;
            if (seen && inside) o[0] = static_cast<uint8_t>(getr32(c)), o[1] = static_cast<uint8_t>(getg32(c)),
                                o[2] = static_cast<uint8_t>(getb32(c));
            else if (seen) o[0] = 255;
            else if (inside) o[2] = 200;
            if (!seen) continue;
            ++visible;
            covered += inside;
            pixel_box.add(static_cast<float>(x), static_cast<float>(y));
            pixel_box.add(x + 1.0f, y + 1.0f);
        }
    write_png(artifact_path("shape_" + name + ".png"), out);
    m.box = box_overlap(shape_box, pixel_box);
    m.coverage = visible ? static_cast<float>(covered) / visible : 0;
    m.ok = visible > 0;
    poly_destroy(shape);
    qar_close(q);
    return m;
}

// The Zero is symmetric about both image axes, so the comparison holds whatever way the drawing
// turns and mirrors the picture against the shape. Before its outline was fixed the shape's box
// overlapped the picture's by 0.63 and covered 54 % of the visible pixels.
TEST(BossSpriteShapes, ZeroShapeFollowsItsPicture) {
    // The tests run in the build folder, beside the generated resource/ folder.
    Measure m = measure("zero");
    ASSERT_TRUE(m.ok);
    EXPECT_GT(m.box, 0.95f);
    EXPECT_GT(m.coverage, 0.75f);
}

// In play: a small shot on each of the six arms (a sixth of a turn apart, the first a twelfth of a
// turn from the x axis), four fifths of the way out, hits the Zero at any
// facing; the same shot in the gap between two arms does not.
TEST(BossSpriteShapes, ShotsMeetEveryArmOfTheZero) {
    entw::reset_world();
    Animation* zero = anim_load("zero");
    Animation* shot = anim_load("shot_a");
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(shot, nullptr);
    for (float facing : {0.0f, 0.4f, 2.5f}) {
        Entity* body = entw::body(zero, 320, 240, 234, 228, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE);
        body->angle = body->target_angle = facing;
        ent_refresh_shape(body);
        for (int k = 0; k < 6; ++k) {
            for (bool arm : {true, false}) {
                float a = facing + k * 1.0471976f + (arm ? 0.5235988f : 0.0f);
                float r = 0.8f * 0.94f * 114;
                Entity* s = entw::body(shot, 320 + r * std::cos(a), 240 + r * std::sin(a), 6, 6,
                                       EF_PLAYER_SIDE | EF_PROJECTILE);
                EXPECT_EQ(ent_collcheck(body, s, 0, 0, 0, 0), arm ? 1 : 0)
                    << (arm ? "arm " : "gap ") << k << " facing " << facing;
                ent_destroy(s);
            }
        }
        ent_destroy(body);
    }
    ent_clear_all();
}

}  // namespace
