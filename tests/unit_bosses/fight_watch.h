// What the world 3-6 fight tests read after each tick: the entities a tick made, by state.
#pragma once
#include <cstdint>

#include "support/boss_fight.h"

extern uint32_t g_ent_pass_counter;

namespace bossfight {

// Entities of this state made during the last pass (pending or live).
inline int made_now(uint32_t state) {
    int n = 0;
    for (Entity* e : all_entities()) n += e->born_pass == g_ent_pass_counter && e->state == state;
    return n;
}

// Entities made during the last pass whose sprite is this slot's.
inline int made_now_with(Animation* sprite) {
    int n = 0;
    for (Entity* e : all_entities()) n += e->born_pass == g_ent_pass_counter && e->anim.anim == sprite;
    return n;
}

// Counts the announcements of one text as they are made (flash texts expire, so the number shown
// is not the number made).
struct AnnounceWatch {
    const char* text;
    int shown = 0, made = 0;
    explicit AnnounceWatch(const char* t) : text(t), shown(flash_count(t)) {}
    // Call once after each tick; true when this tick announced.
    bool tick() {
        int now = flash_count(text);
        bool fresh = now > shown;
        made += fresh;
        shown = now;
        return fresh;
    }
};

}  // namespace bossfight
