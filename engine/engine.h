// Engine start-up and shut-down, the end-of-frame presentation and the window callbacks.
#pragma once
#include <cstdint>

extern float g_fade_color[3];
extern float g_fade_alpha;
extern uint8_t g_fade_is_flash;
// 1 once a video mode with its OpenGL state is up; drawing routines do nothing without it.
extern uint8_t g_gl_ready;
// Presented frames (screen_flip calls); read by tests and the frame-pacing benchmark.
extern uint32_t g_flip_count;

int32_t engine_init();
void engine_exit();
void screen_flip();
void fade_set(float r, float g, float b, float a);
void fade_draw();
void on_close_button();
void on_switch_in();
void on_switch_out();
void window_center();
// The program: start-up, main loop, shut-down. Returns the process exit code.
int solvar_main();
