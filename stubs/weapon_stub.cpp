// Stand-in for the weapons: the choice of a weapon and its reload; firing makes nothing yet.
#include "entities/ent.h"
#include "game/game.h"

void ent_set_weapon(Entity* s, uint8_t id) {
    // A null entity, or the weapon it already holds, changes nothing, so reselecting keeps its
    // charge and reload.
    if (!s || id == s->weapon) return;
    // For ids 1 to 6, g_hud_weapon_bar_state is set to 1 whether or not the weapon is owned. Only
    // an owned one is switched to, with its reload taken from g_weapon_reload at index id - 1.
    if (id >= 1 && id <= 6) {
        g_hud_weapon_bar_state = 1;
        if (g_weapon_owned[id - 1]) {
            s->weapon = id;
            s->charge = 0;
            s->reload = g_weapon_reload[id - 1];
        }
        return;
    }
    // Ids 7 to 34 are taken without any ownership check. Reload defaults to 240 and some values
    // scale with g_difficulty; for example, id 29 at difficulty 2 gets 200 - 80 = 120.
    if (id >= 7 && id <= 34) {
        int32_t d = g_difficulty;
        int32_t r = 240;
        switch (id) {
            case 7: r = 5 * d + 35; break;
            case 10: r = 30; break;
            case 13: case 30: case 31: r = 60; break;
            case 15: r = 90; break;
            case 16: case 20: r = 40; break;
            case 17: case 18: r = 5; break;
            case 19: r = 5 * d + 45; break;
            case 21: case 25: r = 120; break;
            case 22: r = 15; break;
            case 23: case 24: r = 600; break;
            case 27: r = 140 - 20 * d; break;
            case 29: r = 200 - 40 * d; break;
            default: break;
        }
        s->weapon = id;
        s->charge = 0;
        s->reload = r;
        return;
    }
    // Any other id, such as 0 or anything above 34, clears the weapon and leaves charge and reload
    // unchanged.
    s->weapon = 0;
}

int32_t ent_fire(Entity*) { return 0; }
Entity* ent_nearest_target(Entity*) { return nullptr; }
