// Collision with the generated sprites' own shapes: pictures that overlap collide, bodies whose
// bounding circles touch while their shapes stay apart do not.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ent_world.h"

using namespace entw;

namespace {

struct RealShapes : testing::Test {
    void SetUp() override { reset_world(); }
    void TearDown() override { ent_clear_all(); }
};

Entity* real(Animation* a, float x, float y, uint32_t w, uint32_t h, uint32_t flags, float angle = 0) {
    Entity* e = body(a, x, y, w, h, flags, 100);
    e->angle = e->target_angle = angle;
    ent_refresh_shape(e);
    return e;
}

TEST_F(RealShapes, OverlapCollidesAndTouchingCirclesWithApartShapesDoNot) {
    // The tests run in the build folder, beside the generated resource/ folder.
    Animation* ship_anim = anim_load("player");
    Animation* drone_anim = anim_load("drone");
    Animation* shot_anim = anim_load("shot_a");
    ASSERT_NE(ship_anim, nullptr);
    ASSERT_NE(drone_anim, nullptr);
    ASSERT_NE(shot_anim, nullptr);
    for (float angle : {0.0f, 0.7f, 2.0f}) {
        reset_world();
        Entity* ship = real(ship_anim, 300, 240, 32, 32, EF_PLAYER_SIDE | EF_DESTRUCTIBLE, angle);
        Entity* drone = real(drone_anim, 300, 240, 32, 20, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE, -angle);
        ASSERT_NE(ship->shape, nullptr);
        ASSERT_NE(drone->shape, nullptr);
        ASSERT_GT(ship->shape->triangle_count, 0u);
        EXPECT_EQ(ent_collcheck(ship, drone, 0, 0, 0, 0), 1) << "one on the other, angle " << angle;
        // A shot inside the ship: contained triangles overlap (the stored winding is right).
        Entity* shot = real(shot_anim, 300, 240, 4, 8, EF_HOSTILE_SIDE | EF_PROJECTILE);
        EXPECT_EQ(ent_collcheck(ship, shot, 0, 0, 0, 0), 1);
        EXPECT_EQ(ent_collcheck(shot, ship, 0, 0, 0, 0), 1);
        ent_destroy(shot);
        // Slide the drone away along a diagonal: the shapes part before the bounding circles do.
        float limit = static_cast<float>(ship->radius + drone->radius);
        bool found_gap = false;
        for (float d = 0; d < limit; d += 0.5f) {
            drone->x = 300 + d * 0.7071f;
            drone->y = 240 + d * 0.7071f;
            if (!ent_collcheck(ship, drone, 0, 0, 0, 0) && !ent_collcheck(drone, ship, 0, 0, 0, 0)) {
                found_gap = ent_distance(ship, drone) < limit;
                break;
            }
        }
        ASSERT_TRUE(found_gap) << "shapes narrower than their circles, angle " << angle;
        // Through the pass: circles touch, shapes apart: no bump, no damage.
        ent_process_all(1);
        EXPECT_EQ(g_ent_stats.polygon_tests, 1u);
        EXPECT_EQ(g_ent_stats.touches, 0u);
        EXPECT_FLOAT_EQ(ship->hull, 100);
        EXPECT_FLOAT_EQ(drone->hull, 100);
        // Back on top of each other: the pass finds the touch and both take damage.
        drone->x = ship->x;
        drone->y = ship->y;
        ent_process_all(1);
        EXPECT_EQ(g_ent_stats.touches, 1u);
        EXPECT_LT(ship->hull, 100);
        EXPECT_LT(drone->hull, 100);
    }
    ent_clear_all();
}

}  // namespace
