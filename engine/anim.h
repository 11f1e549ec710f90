// Sprite animations: frames with textures, durations and optional collision shapes, kept in the
// named list g_anim_list, and the play positions (AnimProps) entities carry.
#pragma once
#include <cstdint>

#include "engine/list.h"
#include "engine/poly.h"

struct BITMAP;

enum AnimFlags : int32_t { ANIM_SHARED_SHAPE = 1, ANIM_FRAME_SHAPES = 2 };

struct AnimationFrame {
    uint32_t texture = 0;   // OpenGL texture name, 0 for none
    int32_t duration = 0;   // ticks the frame stays beyond its first tick
    int32_t width = 0;      // source image size in pixels
    int32_t height = 0;
    float u = 0.0f;         // used texture extents: width / padded width, height / padded height
    float v = 0.0f;
    Polygon* shape = nullptr;  // owned when the animation has ANIM_FRAME_SHAPES
};

struct Animation {
    AnimationFrame** frames = nullptr;  // frame_count pointers, owned
    uint32_t frame_count = 0;
    int32_t flags = 0;                  // AnimFlags
    Polygon* shape = nullptr;           // the shared shape, owned when ANIM_SHARED_SHAPE is set
};

struct AnimProps {
    Animation* anim = nullptr;  // not owned
    int32_t ticks_left = 0;
    uint32_t frame = 0;
};

extern ListNode* g_anim_list;

void anim_init();
void anim_cleanup();
Animation* anim_create(const char* name, uint32_t frames);
void anim_destroy(Animation* anim);
// Uploads bitmap as frame i's texture (the old one is deleted first); 1 on success.
int32_t anim_set_frame_bitmap(Animation* anim, uint32_t i, BITMAP* bitmap);
// Uploads bitmap as frame i, padded to powers of two when it is not; sets the frame's size and
// extents. 1 on success (also when no GL window is up: the frame then has no texture).
int32_t anim_set_frame_image(Animation* anim, uint32_t i, BITMAP* bitmap);
Animation* anim_load(const char* name);
// Frame i of anim, or null when anim is null or i is out of range.
AnimationFrame* anim_frame(const Animation* anim, uint32_t i);

void animprops_set(AnimProps* p, Animation* anim, uint32_t start);
AnimationFrame* animprops_frame(const AnimProps* p);
Polygon* animprops_shape(const AnimProps* p);
void animprops_update(AnimProps* p);
