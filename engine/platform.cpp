#include "engine/platform.h"

#include <allegro.h>
#include <ctime>

static uint32_t (*s_tick_source)() = nullptr;

static uint32_t monotonic_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

uint32_t plat_tick_ms() { return s_tick_source ? s_tick_source() : monotonic_ms(); }
void plat_set_tick_source(uint32_t (*fn)()) { s_tick_source = fn; }

void plat_center_pos(int desk_w, int desk_h, int w, int h, int* x, int* y) {
    *x = (desk_w - w) / 2;
    *y = (desk_h - h) / 2;
}

static void (*s_message_box)(const char*) = nullptr;

void plat_message_box(const char* text) {
    if (s_message_box) {
        s_message_box(text);
        return;
    }
    allegro_message("%s", text);
}
void plat_set_message_box(void (*fn)(const char*)) { s_message_box = fn; }
