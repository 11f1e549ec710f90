// The few platform services the game needs that the library does not give on Linux:
// a millisecond tick counter, window centring on the desktop, the message box.
#pragma once
#include <cstdint>

// Milliseconds from a monotonic clock, wrapping at 2^32 (unsigned differences stay right).
uint32_t plat_tick_ms();
// Tests inject their own clock; nullptr restores the monotonic one.
void plat_set_tick_source(uint32_t (*fn)());

// Where a w x h window goes to sit centred on a desk_w x desk_h desktop.
// Integer division truncating towards zero: a window larger than the desktop gets a negative offset.
void plat_center_pos(int desk_w, int desk_h, int w, int h, int* x, int* y);
// Moves the game's visible window to the centre of the desktop. Returns 1 when it was moved.
int plat_window_center();

// The one message box of the program. By default the library's allegro_message;
// tests install a recorder so that nothing ever blocks on a box.
void plat_message_box(const char* text);
void plat_set_message_box(void (*fn)(const char* text));
