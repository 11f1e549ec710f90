// Playfield geometry, steering, motion and the shape rebuild.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ent_world.h"

using namespace entw;

namespace {

struct Motion : testing::Test {
    void SetUp() override { reset_world(); }
    void TearDown() override { ent_clear_all(); }
    Entity a, b;
    void at(float ax, float ay, float bx, float by) {
        a.x = ax, a.y = ay, b.x = bx, b.y = by;
    }
};

TEST_F(Motion, DistancesAndMidpointsGoTheShorterWayOnBothAxes) {
    struct Case { float ax, ay, bx, by, dx, dy, mx, my; };
    const Case cases[] = {
        {10, 100, 630, 100, -20, 0, 0, 100},    // left across the edge
        {630, 100, 10, 100, 20, 0, 640, 100},   // right across it; exactly 640 stays
        {0, 0, 320, 240, 320, 240, 160, 120},   // half the field is not folded
        {100, 5, 100, 470, 0, -15, 100, 477.5f},
        {100, 470, 100, 5, 0, 15, 100, 477.5f},
        {5, 5, 635, 475, -10, -10, 0, 0},
    };
    for (const Case& c : cases) {
        at(c.ax, c.ay, c.bx, c.by);
        EXPECT_FLOAT_EQ(ent_dx(&a, &b), c.dx) << c.ax << "," << c.ay << " -> " << c.bx << "," << c.by;
        EXPECT_FLOAT_EQ(ent_dy(&a, &b), c.dy);
        EXPECT_FLOAT_EQ(ent_mid_x(&a, &b), c.mx);
        EXPECT_FLOAT_EQ(ent_mid_y(&a, &b), c.my);
        EXPECT_FLOAT_EQ(ent_distance(&a, &b), std::sqrt(c.dx * c.dx + c.dy * c.dy));
    }
    EXPECT_FLOAT_EQ(ent_dx_to(&a, 630), -15);  // from x = 5
    EXPECT_FLOAT_EQ(ent_dy_to(&a, 470), -15);
}

TEST_F(Motion, AnglesFollowTheHeadingSenseAndStayFiniteForCoincidentPoints) {
    at(100, 100, 110, 100);
    EXPECT_NEAR(ent_angle_to(&a, &b), 0, 1e-6);
    at(100, 100, 90, 100);
    EXPECT_NEAR(ent_angle_to(&a, &b), 3.14159265f, 1e-6);
    at(100, 100, 100, 120);
    EXPECT_NEAR(ent_angle_to(&a, &b), 1.5707963f, 1e-6);
    at(100, 100, 100, 80);
    EXPECT_NEAR(ent_angle_to(&a, &b), -1.5707963f, 1e-6);
    at(10, 100, 630, 100);  // across the edge: b lies to the left
    EXPECT_NEAR(ent_angle_to(&a, &b), 3.14159265f, 1e-6);
    at(100, 100, 100, 100);
    EXPECT_EQ(ent_angle_to(&a, &b), 0.0f);
    EXPECT_EQ(ent_angle_to_point(&a, 100, 100), 0.0f);
}

TEST_F(Motion, SteerTurnsAKthOfTheShorterWay) {
    struct Case { float angle, target, k, expect; };
    const Case cases[] = {
        {0.1f, 6.2f, 5, 0.0633632f},   // through 0
        {1, 2, 5, 1.2f},
        {2, 1, 5, 1.8f},
        {6.2f, 0.1f, 5, 6.2366368f},
        {-0.5f, 0.5f, 2, 6.283184f},   // -0.5 is brought to 5.783184 first, then half of 1.0 through 0
        {0, 3.141592f, 5, 0},          // exactly half a turn: stays
    };
    for (const Case& c : cases) {
        Entity e;
        e.angle = c.angle;
        e.target_angle = c.target;
        ent_steer(&e, c.k);
        EXPECT_NEAR(e.angle, c.expect, 1e-5) << c.angle << " -> " << c.target;
    }
    Entity bad;
    bad.angle = INFINITY;
    bad.target_angle = NAN;
    ent_steer(&bad, 5);  // must end, with a finite angle
    EXPECT_TRUE(std::isfinite(bad.angle));
    Entity far;
    far.angle = 1e12f;
    far.target_angle = -1e12f;
    ent_steer(&far, 5);
    EXPECT_TRUE(std::isfinite(far.angle));
}

TEST_F(Motion, TheStepIsCappedAtMaxSpeedWhileTheVelocitySettlesHigher) {
    Entity e;
    e.angle = 1.570796f;  // heading right
    e.thrust = 3;
    e.max_speed = 3;
    e.x = 100, e.y = 100;
    g_wrap_enabled = 0;
    float last = e.x;
    for (int i = 0; i < 200; ++i) {
        last = e.x;
        ent_move(&e);
    }
    EXPECT_NEAR(e.x - last, 3, 1e-3);
    EXPECT_NEAR(e.vx, 4.5, 1e-3);
    EXPECT_GT(e.x, 640);  // no wrap: off the field, coordinates kept
    // A velocity straight down (vx exactly 0) is capped too.
    Entity d;
    d.vy = 100;
    d.max_speed = 3;
    d.x = 100, d.y = 100;
    ent_move(&d);
    EXPECT_FLOAT_EQ(d.y, 103);
}

TEST_F(Motion, WrapAndTheSafetyReset) {
    g_wrap_enabled = 1;
    Entity e;
    e.x = 639, e.y = 1;
    e.vx = 3 / 0.9f, e.vy = -3 / 0.9f;
    e.max_speed = 10;
    ent_move(&e);
    EXPECT_NEAR(e.x, 2, 1e-4);
    EXPECT_NEAR(e.y, 478, 1e-4);
    Entity n;
    n.vx = NAN;
    n.vy = INFINITY;
    n.angle = NAN;
    n.max_speed = 3;
    n.x = 10;
    ent_move(&n);
    EXPECT_EQ(n.x, 320);
    EXPECT_EQ(n.y, 240);
    EXPECT_EQ(n.vx, 0);
    EXPECT_EQ(n.vy, 0);
    EXPECT_EQ(n.angle, 0);
    ent_move(&n);  // and it moves again normally
    EXPECT_EQ(n.x, 320);
}

// The shape: the frame's polygon scaled to the entity's size and turned by angle + half a turn,
// a vertex at the origin kept there, the winding kept.
TEST_F(Motion, ShapeRebuildScalesTurnsAndKeepsWinding) {
    Animation* anim = make_anim("tri", 20, 40, false);
    Polygon* p = poly_create();
    poly_alloc(p, 1, 3);
    const float v[6] = {0, 0, 10, 0, 0, 10};
    const int32_t t[3] = {0, 2, 1};
    memcpy(p->vertices, v, sizeof v);
    memcpy(p->triangles, t, sizeof t);
    anim->shape = p;
    anim->flags = ANIM_SHARED_SHAPE;
    Entity* e = ent_create(nullptr, 0);
    ent_set_anim(e, anim);
    e->width = 40;   // twice the frame's width
    e->height = 20;  // half its height
    e->angle = 0;
    ent_move(e);
    ASSERT_NE(e->shape, nullptr);
    ASSERT_NE(e->shape, anim->shape);
    const float* s = e->shape->vertices;
    EXPECT_EQ(s[0], 0);  // the origin stays, and is not NaN
    EXPECT_EQ(s[1], 0);
    EXPECT_NEAR(s[2], -20, 1e-4);  // (10, 0) scaled by 2 and turned half a turn
    EXPECT_NEAR(s[3], 0, 1e-4);
    EXPECT_NEAR(s[4], 0, 1e-4);    // (0, 10) scaled by 0.5
    EXPECT_NEAR(s[5], -5, 1e-4);
    auto cross = [](const Polygon* q) {
        const float* w = q->vertices;
        const int32_t* i = q->triangles;
        return (w[2 * i[1]] - w[2 * i[0]]) * (w[2 * i[2] + 1] - w[2 * i[0] + 1]) -
               (w[2 * i[2]] - w[2 * i[0]]) * (w[2 * i[1] + 1] - w[2 * i[0] + 1]);
    };
    EXPECT_GT(cross(anim->shape) * cross(e->shape), 0);
    EXPECT_EQ(e->radius, static_cast<uint32_t>(std::hypot(20.0, 10.0)));
    EXPECT_NEAR(e->nose_dx, 0, 1e-5);
    EXPECT_NEAR(e->nose_dy, -10, 1e-5);
    EXPECT_EQ(e->shape_dirty, 0);
    // A quarter turn: (10, 0) -> scaled (20, 0) -> turned by 0.75 turn -> (0, -20).
    e->angle = 1.5707963f;
    ent_move(e);
    EXPECT_NEAR(e->shape->vertices[2], 0, 1e-4);
    EXPECT_NEAR(e->shape->vertices[3], -20, 1e-4);
    // Nothing changed: no rebuild, the same polygon.
    Polygon* before = e->shape;
    ent_move(e);
    EXPECT_EQ(e->shape, before);
    // A frame change seen by the drawing asks for one.
    e->shape_dirty = 1;
    ent_move(e);
    EXPECT_EQ(e->shape_dirty, 0);
    ent_destroy(e);

}

}  // namespace
