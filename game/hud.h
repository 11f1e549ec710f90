// The in-level heads-up display, the mouse pointer, and the quad helpers the screens share.
#pragma once
#include <cstdint>

#include "engine/anim.h"

extern float g_hud_hull_fade, g_hud_shield_fade, g_hud_weapon_fade;
extern float g_hud_weapon_bar_offset;   // 0 shown, -40 hidden
extern uint8_t g_hud_weapon_bar_hold;   // ticks the shown bar stays
extern float g_pointer_alpha;
// g_hud_hull_gauge, g_hud_shield_gauge, their pulses and g_hud_weapon_bar_state live with the
// entities (entities/ent.h), which set them every tick.

void hud_draw();
void draw_pointer();

// Frame i of anim, or null when there is none.
const AnimationFrame* hud_frame(Animation* anim, int32_t i);
// Textured quad at the common depth with the texture coordinates given.
void hud_tex_quad(const AnimationFrame* f, float x1, float y1, float x2, float y2, float u1, float v1, float u2,
                  float v2);
// Textured quad over the frame's own extents.
void hud_frame_quad(const AnimationFrame* f, float x1, float y1, float x2, float y2);
// Untextured quad at the common depth.
void hud_plain_quad(float x1, float y1, float x2, float y2);
