// Sprite animations, registered by name in the animation list.
#pragma once
#include <cstdint>

struct Animation;

void anim_init();
void anim_cleanup();
void anim_destroy(Animation* anim);
