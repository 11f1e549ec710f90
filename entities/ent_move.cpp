// Playfield geometry (the shorter way across the edges) and motion.
#include <cmath>

#include "entities/ent_internal.h"

namespace {

// Quarter and full turn in radians.
constexpr float kQuarter = 1.570796f;
constexpr float kTurn = 6.283184f;
constexpr double kPi = 3.141592653589793;

// Offsets longer than half the playfield are taken the other way round. Along x from 10 to 630 the
// raw 620 becomes -20; from 630 to 10 the raw -620 becomes 20. An offset of exactly half is left
// as is.
float fold(float d, float second, float first, float half, float full) {
    if (std::fabs(d) > half) {
        if (second < first) d += full;
        else d -= full;
    }
    return d;
}

// Like atan2, but the result lies in [-pi/2, 3pi/2): dx -1, dy -1 gives 5pi/4.
float angle_of(float dx, float dy) {
    if (dx == 0) {
        if (dy == 0) return 0.0f;  // coincident points have no direction
        return dy > 0 ? static_cast<float>(kPi / 2) : static_cast<float>(-kPi / 2);
    }
    double a = std::atan(static_cast<double>(dy) / dx);
    if (dx < 0) a += kPi;
    return static_cast<float>(a);
}

// Brings any finite angle into [0, kTurn), and a non-finite one to 0. The last test catches a tiny
// negative that rounds up to kTurn once kTurn is added.
float reduce_angle(float a) {
    if (!std::isfinite(a)) return 0.0f;
    a = std::fmod(a, kTurn);
    if (a < 0) a += kTurn;
    if (a >= kTurn) a -= kTurn;
    return a;
}

}  // namespace

// The signed offset from a to b, taken the shorter way across the edges.
float ent_dx(const Entity* a, const Entity* b) { return fold(b->x - a->x, b->x, a->x, 320, 640); }
float ent_dy(const Entity* a, const Entity* b) { return fold(b->y - a->y, b->y, a->y, 240, 480); }
float ent_dx_to(const Entity* a, float px) { return fold(px - a->x, px, a->x, 320, 640); }
float ent_dy_to(const Entity* a, float py) { return fold(py - a->y, py, a->y, 240, 480); }

float ent_distance(const Entity* a, const Entity* b) {
    float dx = ent_dx(a, b), dy = ent_dy(a, b);
    return std::sqrt(dx * dx + dy * dy);
}

// Half the wrapped offset from a, then put back on the field: a at 630 and b at 30 give 650, which
// becomes 10.
float ent_mid_x(const Entity* a, const Entity* b) {
    float m = a->x + ent_dx(a, b) / 2;
    if (m > 640) m -= 640;
    if (m < 0) m += 640;
    return m;
}

float ent_mid_y(const Entity* a, const Entity* b) {
    float m = a->y + ent_dy(a, b) / 2;
    if (m > 480) m -= 480;
    if (m < 0) m += 480;
    return m;
}

float ent_angle_to(const Entity* a, const Entity* b) { return angle_of(ent_dx(a, b), ent_dy(a, b)); }

float ent_angle_to_point(const Entity* a, float px, float py) {
    return angle_of(ent_dx_to(a, px), ent_dy_to(a, py));
}

// Both angles are first brought into [0, kTurn). d is the direct gap and f the gap the other way
// round, and the angle moves 1/k of the shorter one. From 0.2 towards 6.0 with k 4, f is about
// 0.483, so the angle goes to about 0.079, and the next call wraps any negative back into range.
// With k 1 it snaps to the target; an exact half-turn gap does nothing.
void ent_steer(Entity* e, float k) {
    e->target_angle = reduce_angle(e->target_angle);
    e->angle = reduce_angle(e->angle);
    float d = std::fabs(e->angle - e->target_angle);
    float f = std::fabs(kTurn - d);
    if (d > f) {  // the way through 0 is shorter
        if (e->angle > e->target_angle) e->angle += f / k;
        if (e->target_angle > e->angle) e->angle -= f / k;
    } else if (d < f) {
        if (e->angle > e->target_angle) e->angle -= d / k;
        if (e->target_angle > e->angle) e->angle += d / k;
    }
}

// Skipped unless facing, size or drawn frame changed since the last build.
void ent_refresh_shape(Entity* e) {
    if (e->shape_angle == e->angle && e->shape_width == e->width && e->shape_height == e->height &&
        !e->shape_dirty)
        return;
    // Built from the truncated half sizes: 30 by 40 gives hypot(15, 20) = 25.
    e->radius = static_cast<uint32_t>(math_hypot(static_cast<float>(e->width >> 1), static_cast<float>(e->height >> 1)));
    float heading = e->angle - kQuarter;
    e->nose_dx = std::cos(heading) * e->height / 2.0f;
    e->nose_dy = std::sin(heading) * e->height / 2.0f;
    Polygon* src = e->anim.anim ? animprops_shape(&e->anim) : nullptr;
    if (src) {
        // The entity's own polygon is rewritten in place when it has the source's counts.
        Polygon* copy = e->shape;
        // A fresh copy is made when the counts differ, and also when the entity's shape is the
        // animation's own polygon, so the shared source is never rotated in place.
        if (!copy || copy == src || copy->vertex_count != src->vertex_count ||
            copy->triangle_count != src->triangle_count || !copy->vertices || !copy->triangles)
            copy = poly_copy(src);
        if (copy) {
            const AnimationFrame* frame = animprops_frame(&e->anim);
            // A frame without a size (its image failed to load) cannot give a scale.
            float sx = 1, sy = 1;
            // The scale maps frame pixels to the entity's size: a 32 by 32 frame on a 64 by 16
            // entity gives 2 and 0.5.
            if (frame && frame->width > 0 && frame->height > 0) {
                sx = static_cast<float>(e->width) / frame->width;
                sy = static_cast<float>(e->height) / frame->height;
            }
            poly_apply_scale(src, copy, sx, sy);
            // Each vertex is then turned by the facing plus half a turn.
            double phi = static_cast<double>(e->angle) + kPi;
            float c = static_cast<float>(std::cos(phi)), s = static_cast<float>(std::sin(phi));
            for (uint32_t i = 0; i < copy->vertex_count; ++i) {
                float px = copy->vertices[2 * i], py = copy->vertices[2 * i + 1];
                copy->vertices[2 * i] = px * c - py * s;
                copy->vertices[2 * i + 1] = px * s + py * c;
            }
        }
        // The old polygon is freed only when a new copy replaced it. Without an animation shape
        // the shape is kept, but the cache fields below are still updated.
        if (e->shape && e->shape != copy) poly_destroy(e->shape);
        e->shape = copy;
    }
    e->shape_angle = e->angle;
    e->shape_width = e->width;
    e->shape_height = e->height;
    e->shape_dirty = 0;
}

// A follower with a leader, or one whose leader was just lost, takes the leader's position.
// Everything else is pushed along its heading and damped. The wrap, the finite checks and the
// shape rebuild follow each move, so position and shape agree for the pass.
void ent_move(Entity* e) {
    if ((e->flags & EF_FOLLOW_LEADER) && (e->leader || e->leader_lost)) {
        if (e->leader && !e->leader->removed) {
            e->x = e->leader->x;
            e->y = e->leader->y;
        } else {
            // The leader is gone: drop it and stand still for this tick.
            e->leader = nullptr;
        }
        e->leader_lost = 0;
    } else {
        float heading = e->angle - kQuarter;
        // Thrust adds a sixth along the heading and the 0.9 damping follows, so a steady thrust t
        // settles at speed 1.5 t: thrust 2 tends to 3 before the max_speed cap.
        e->vx = (e->vx + std::cos(heading) * e->thrust / 6) * 0.9f;
        e->vy = (e->vy + std::sin(heading) * e->thrust / 6) * 0.9f;
        // The step is capped at max_speed; the stored velocity is not.
        float sx = e->vx, sy = e->vy;
        float s = std::sqrt(sx * sx + sy * sy);
        if (s > e->max_speed) {
            sx = sx * e->max_speed / s;
            sy = sy * e->max_speed / s;
        }
        e->x += sx;
        // Each axis wraps on its own, and only while wrapping is on. A coordinate of exactly 0 or
        // 640 is kept.
        if (g_wrap_enabled) {
            if (e->x < 0) e->x += 640;
            if (e->x > 640) e->x -= 640;
        }
        e->y += sy;
        if (g_wrap_enabled) {
            if (e->y < 0) e->y += 480;
            if (e->y > 480) e->y -= 480;
        }
    }
    // Non-finite values fall back to the field centre, no velocity and no turn.
    if (!std::isfinite(e->x)) e->x = 320;
    if (!std::isfinite(e->y)) e->y = 240;
    if (!std::isfinite(e->vx)) e->vx = 0;
    if (!std::isfinite(e->vy)) e->vy = 0;
    if (!std::isfinite(e->angle)) e->angle = 0;
    ent_refresh_shape(e);
}
