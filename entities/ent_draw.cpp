// Entity drawing: one turned, textured quad per entity, its wrap copies near the edges, the hit
// tint and the health indicator. The countdowns and the frame-change flag run without a window.
#include <GL/gl.h>

#include "engine/engine.h"
#include "engine/res.h"
#include "entities/ent_internal.h"
#include "game/game.h"

namespace {

// The depth given to every quad and line drawn here.
constexpr float kDepth = -1.01f;
// Angles are in radians; the rotations turn them into degrees for glRotatef.
constexpr double kPi = 3.141592653589793;

// The drawing for entities without an animation: an untextured black quad. Texturing and blending
// are left enabled afterwards, whatever they were before.
void black_quad(const Entity* e, float ox, float oy) {
    if (!g_gl_ready) return;
    float hw = e->width / 2.0f, hh = e->height / 2.0f;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPushMatrix();
    glTranslatef(e->x + ox, e->y + oy, 0);
    glRotatef(static_cast<float>(e->angle / kPi * 180), 0, 0, 1);
    glColor3f(0, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-hw, -hh, kDepth);
    glVertex3f(hw, -hh, kDepth);
    glVertex3f(hw, hh, kDepth);
    glVertex3f(-hw, hh, kDepth);
    glEnd();
    glPopMatrix();
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

// Clamping to the edge keeps the quad's borders from sampling the far side of the texture.
void bind_frame(const AnimationFrame* frame) {
    glBindTexture(GL_TEXTURE_2D, frame->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The health indicator: a pointer line to two bars placed away from the edges.
void draw_indicator(Entity* e) {
    // The line alpha uses the timer before this drawing's decrement and the bars the value after:
    // a timer of 30 gives 0.5 and 29/60. Near the right edge (x over 530) the bars sit at 530 and
    // run left to 430; near the left edge they run from 110 to 210; otherwise they start 10 right
    // of the entity. Vertically they are kept between 100 and 380.
    float a = e->indicator_timer / 60.0f;
    float bx, ex, by;
    if (e->x > 530) bx = 530, ex = 430;
    else if (e->x < 110) bx = 110, ex = 210;
    else bx = e->x + 10, ex = bx + 100;
    if (e->y > 360) by = 380;
    else if (e->y < 80) by = 100;
    else by = e->y + 20;
    if (g_tick) --e->indicator_timer;
    if (!g_gl_ready) return;
    float ab = e->indicator_timer / 60.0f;
    glDisable(GL_TEXTURE_2D);
    glLineWidth(2);
    glColor4f(1, 1, 1, a);
    glBegin(GL_LINES);
    glVertex3f(e->x, e->y, kDepth);
    glVertex3f(bx, by, kDepth);
    glColor4f(1, 1, 1, a);
    glVertex3f(bx, by, kDepth);
    // The line fades from alpha a at the bend to 0 at the bars' far end.
    glColor4f(1, 1, 1, 0);
    glVertex3f(ex, by, kDepth);
    glEnd();
    // The bars always start at the left end and grow right, 100 units when full: a shown hull of
    // 30 out of 60 gives 50. Hull sits just above the line and shield just below.
    float l = bx < ex ? bx : ex;
    // A maximum of 0 has no bar length.
    if (e->max_hull > 0) {
        float len = 100 * e->shown_hull / e->max_hull;
        glBegin(GL_QUADS);
        glColor4f(0, 0.5f, 0, ab);
        glVertex3f(l, by - 6, kDepth);
        glVertex3f(l + len, by - 6, kDepth);
        glColor4f(0.5f, 1, 0.5f, ab);
        glVertex3f(l + len, by - 1, kDepth);
        glVertex3f(l, by - 1, kDepth);
        glEnd();
    }
    if (e->max_shield > 0) {
        float len = 100 * e->shown_shield / e->max_shield;
        glBegin(GL_QUADS);
        glColor4f(0.5f, 0.5f, 1, ab);
        glVertex3f(l, by + 1, kDepth);
        glVertex3f(l + len, by + 1, kDepth);
        glColor4f(0, 0, 0.5f, ab);
        glVertex3f(l + len, by + 6, kDepth);
        glVertex3f(l, by + 6, kDepth);
        glEnd();
    }
    glLineWidth(1);
    glEnable(GL_TEXTURE_2D);
}

// Within radius r of an edge, the entity is drawn again one playfield away, with a corner copy
// when near a top or bottom and a side edge together. At x 630, y 5, r 20 it makes three copies:
// (0, +480), (-640, +480) and (-640, 0).
template <typename Draw>
void wrap_copies(Entity* e, Draw draw) {
    float r = static_cast<float>(e->radius);
    float x = e->x, y = e->y;
    if (y > 480 - r) {
        draw(0.0f, -480.0f);
        if (x > 640 - r) draw(-640.0f, -480.0f);
        else if (x < r) draw(640.0f, -480.0f);
    } else if (y < r) {
        draw(0.0f, 480.0f);
        if (x > 640 - r) draw(-640.0f, 480.0f);
        else if (x < r) draw(640.0f, 480.0f);
    }
    if (x > 640 - r) draw(-640.0f, 0.0f);
    else if (x < r) draw(640.0f, 0.0f);
}

}  // namespace

// Fade in and out: life_total 100 gives 0.4 at life 80 and 0.5 at life 25. Projectiles use life
// squared over life_total, held to 1, so they stay opaque until near the end: life 10 of 100 gives
// 1, life 5 gives 0.25. Everything else fades linearly, 30 of 100 giving 0.3.
float ent_life_alpha(const Entity* e) {
    if (e->life < 0) return 1.0f;
    // A lifetime of 0 gives no base for a fade: shown only while life is left.
    if (e->life_total == 0) return e->life > 0 ? 1.0f : 0.0f;
    if (e->flags & EF_FADE_IN_OUT) {
        float h = e->life_total / 2.0f;
        if (e->life > h) return (h - (e->life - h)) / h;
        return e->life / h;
    }
    if (e->flags & EF_PROJECTILE)
        return math_clamp(0, static_cast<float>(e->life) * e->life / e->life_total, 1);
    return static_cast<float>(e->life) / e->life_total;
}

void ent_draw(Entity* e, float ox, float oy, uint8_t copy) {
    if (!e) return;
    if (e->anim.anim) {
        AnimationFrame* frame = animprops_frame(&e->anim);
        // A new frame may carry a new outline, so the collision shape is flagged for rebuilding on
        // the next move.
        if (frame != e->last_frame) {
            e->shape_dirty = 1;
            e->last_frame = frame;
        }
        bool additive = (e->flags & EF_ADDITIVE) != 0;
        bool gl = g_gl_ready && frame;
        if (gl) {
            bind_frame(frame);
            glPushMatrix();
            glTranslatef(e->x + ox, e->y + oy, 0);
            glColor4f(1, 1, 1, ent_life_alpha(e));
            if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        }
        if (e->hit_flash > 0) {
            // The tint replaces the alpha colour, so a flashing entity draws opaque: a flash of 10
            // is pure red, 5 is (1, 0.5, 0.5).
            float t = 1 - e->hit_flash / 10.0f;
            if (gl) glColor4f(1, t, t, 1);
            // Counted once per drawing, wrap copies included.
            if (g_tick) --e->hit_flash;
        }
        if (gl) {
            float hw = e->width / 2.0f, hh = e->height / 2.0f;
            glRotatef(static_cast<float>(e->angle / kPi * 180), 0, 0, 1);
            glBegin(GL_QUADS);
            // Texture u runs from frame->u at the left to 0 at the right, the mirror of the pickup
            // icon's mapping.
            glTexCoord2f(frame->u, 0);
            glVertex3f(-hw, -hh, kDepth);
            glTexCoord2f(0, 0);
            glVertex3f(hw, -hh, kDepth);
            glTexCoord2f(0, frame->v);
            glVertex3f(hw, hh, kDepth);
            glTexCoord2f(frame->u, frame->v);
            glVertex3f(-hw, hh, kDepth);
            glEnd();
            glPopMatrix();
        }
        // Only the main drawing shows the indicator, so its timer counts once per drawing and not
        // per copy.
        if (!copy && e->indicator_timer > 0) draw_indicator(e);
        if (gl && additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        black_quad(e, ox, oy);
    }
    // Copies are drawn with copy set, so they neither make copies of their own nor show the
    // indicator.
    if (!copy && g_wrap_enabled) wrap_copies(e, [e](float cx, float cy) { ent_draw(e, cx, cy, 1); });
}

// The icon is frame powerup_kind - 1 of the pickup animation, so kinds 1 to 9 use frames 0 to 8.
void ent_draw_powerup(Entity* e, float ox, float oy, uint8_t copy) {
    // Nothing here changes the entity: without a window there is nothing to do.
    if (!e || !g_gl_ready) return;
    if (e->anim.anim) {
        Animation* pws = res_slot_get(&g_slot_pws);
        // Kinds without an icon draw nothing.
        const AnimationFrame* frame =
            (e->powerup_kind >= 1 && pws) ? anim_frame(pws, e->powerup_kind - 1u) : nullptr;
        if (frame) {
            bool additive = (e->flags & EF_ADDITIVE) != 0;
            bind_frame(frame);
            float alpha = e->life < 0 ? 1.0f : ent_life_alpha(e);
            glColor4f(1, 1, 1, alpha);
            if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            float hw = e->width / 2.0f, hh = e->height / 2.0f;
            glPushMatrix();
            glTranslatef(e->x + ox, e->y + oy, 0);
            glRotatef(static_cast<float>(e->angle / kPi * 180), 0, 0, 1);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex3f(-hw, -hh, kDepth);
            glTexCoord2f(frame->u, 0);
            glVertex3f(hw, -hh, kDepth);
            glTexCoord2f(frame->u, frame->v);
            glVertex3f(hw, hh, kDepth);
            glTexCoord2f(0, frame->v);
            glVertex3f(-hw, hh, kDepth);
            glEnd();
            glPopMatrix();
            if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    } else {
        black_quad(e, ox, oy);
    }
    if (!copy && g_wrap_enabled) wrap_copies(e, [e](float cx, float cy) { ent_draw_powerup(e, cx, cy, 1); });
}

// The entity gets its own copy of the animation's polygon, replacing and freeing any old one.
void ent_set_anim(Entity* e, Animation* anim) {
    if (!e) return;
    animprops_set(&e->anim, anim, 0);
    if (e->shape) poly_destroy(e->shape);
    e->shape = nullptr;
    if (anim) e->shape = poly_copy(anim->shape);
    // The copy is the animation's own, unscaled and unturned: build the entity's shape anew.
    e->shape_dirty = 1;
}
