// Stand-in for animations and fonts.
#include "engine/anim.h"
#include "engine/font.h"
#include "engine/res.h"

// The animation list starts empty, and nothing here adds to it.
ListNode* g_anim_list = nullptr;

void anim_init() {}
void anim_cleanup() {}
// Creating or loading an animation yields nullptr. Every frame and shape lookup below also returns
// nullptr, so nothing ever gets a frame or shape to use.
Animation* anim_create(const char*, uint32_t) { return nullptr; }
void anim_destroy(Animation*) {}
int32_t anim_set_frame_bitmap(Animation*, uint32_t, BITMAP*) { return 0; }
int32_t anim_set_frame_image(Animation*, uint32_t, BITMAP*) { return 0; }
Animation* anim_load(const char*) { return nullptr; }
AnimationFrame* anim_frame(const Animation*, uint32_t) { return nullptr; }
void animprops_set(AnimProps*, Animation*, uint32_t) {}
AnimationFrame* animprops_frame(const AnimProps*) { return nullptr; }
Polygon* animprops_shape(const AnimProps*) { return nullptr; }
void animprops_update(AnimProps*) {}
// Creating or loading a font returns nullptr; drawing shows nothing, and every text width measures
// 0.
Font* font_create() { return nullptr; }
void font_free(Font*) {}
Font* font_load(const char*) { return nullptr; }
int32_t font_draw_char(Font*, float, float, float, uint8_t, uint8_t) { return 0; }
void font_print(Font*, float, float, float, uint8_t, const char*, ...) {}
void font_flash_text(Font*, float, float, float, float, uint8_t, const char*, ...) {}
float font_text_width(Font*, float, uint8_t, const char*) { return 0; }
// Returns 1 and adds no cells to the vector.
int32_t font_cut_grid(BITMAP*, std::vector<FontCell>*) { return 1; }
