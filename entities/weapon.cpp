// Weapons: firing a shooter's weapon when its charge is full, choosing a weapon and its reload,
// and the Tesla Cannon's target search.
#include <cmath>

#include "engine/engine.h"
#include "engine/list.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/behave.h"
#include "game/game.h"
#include "game/screen.h"

using namespace beh;

namespace {

// Tutorial checks go by which frame function is running.
bool in_tutorial() { return g_frame_fn == screen_tutorial; }

// side and heavy pick one of two flag words by EF_PLAYER_SIDE. heavy's pair is used by the shots
// of weapons 4 and 15 to 18.
uint32_t side(const Entity* s) { return (s->flags & EF_PLAYER_SIDE) ? 0x1009u : 0x100Au; }
uint32_t heavy(const Entity* s) { return (s->flags & EF_PLAYER_SIDE) ? 0x2009u : 0x200Au; }
uint32_t by_side(const Entity* s, uint32_t player, uint32_t hostile) {
    return (s->flags & EF_PLAYER_SIDE) ? player : hostile;
}

float nose_x(const Entity* s) { return s->x + s->nose_dx; }
float nose_y(const Entity* s) { return s->y + s->nose_dy; }
// Gives the point k units straight ahead of the nose. The facing is turned back by kQuarter before
// cos and sin, which is the same offset aim adds the other way.
float ahead_x(const Entity* s, float k) { return nose_x(s) + k * std::cos(s->angle - kQuarter); }
float ahead_y(const Entity* s, float k) { return nose_y(s) + k * std::sin(s->angle - kQuarter); }
// Gives the facing that points s at g_player, in the convention shot expects. Callers check
// g_player first.
float aim(const Entity* s) { return ent_angle_to(s, g_player) + kQuarter; }

// Weapon sounds are gated by two config switches chosen by weapon, not by who fires. Weapons 1 to
// 6 use player_sound and the rest use enemy_sound.
void player_sound(const char* name) {
    if (g_cfg_player_weapon_sfx) snd_play(name, 1);
}
void enemy_sound(const char* name) {
    if (g_cfg_enemy_weapon_sfx) snd_play(name, 1);
}
void flash(float r, float g, float b) {
    if (g_cfg_flashes) fade_set(r, g, b, 1);
}

// A shot: made live unless pending, with its damage and state.
Entity* shot(uint8_t pending, Animation** sprite, uint32_t w, uint32_t h, float facing, float x, float y,
             float speed, int32_t life, float damage, uint32_t state, uint32_t flags) {
    // pending is passed straight to entity(). setup takes size, facing, position, speed, life,
    // sprite and flags in that order.
    Entity* e = entity(pending);
    setup(e, w, h, facing, x, y, speed, life, sprite, flags);
    e->contact_damage = damage;
    e->state = state;
    return e;
}

void ring(float x, float y) {
    // A 128 by 128 shockwave, created pending, with life 20 and contact damage 1.
    Entity* r = shot(1, &g_slot_shockwave, 128, 128, 0, x, y, 0, 20, 1.0f, ES_NONE, 0x1210);
    (void)r;
}

void megablast(float facing, float x, float y) {
    // Speed 8, life 240 and damage 60. Weapons 8, 33 and 34 fire it.
    shot(1, &g_slot_tritonc, 58, 58, facing, x, y, 8, 240, 60, ES_MEGABLAST, 0x200A);
}

void muzzle(const Entity* s) {
    Entity* m = particle(1);
    // The facing jitters by (math_rand(100) - 50) / 100 radians: a roll of 80 turns it by +0.3 and
    // a roll of 20 by -0.3.
    float a = s->angle + (math_rand(100) - 50) / 100.0f;
    setup(m, 10, 10, a, nose_x(s), nose_y(s), 0, 30, &g_slot_playere, 0x1210);
    m->state = ES_GROW;
}

// Both speeds rise by 0.5 per unit of d(). With d() at 2, speed_a is 3 and speed_b is 4.
float speed_a() { return 0.5f * d() + 2; }
float speed_b() { return 0.5f * d() + 3; }

// ent_fire reads these. FIRED restarts the charge and shows the muzzle flash, and FIRED_NO_MUZZLE
// only restarts it. HELD_MUZZLE keeps the charge but shows the flash, HELD does neither, and
// STOPPED makes ent_fire return 0.
enum Outcome { FIRED, FIRED_NO_MUZZLE, HELD_MUZZLE, HELD, STOPPED };

Outcome fire_tesla(Entity* s) {
    // In tutorial step 11 the weapon stops firing once that step's goal is met.
    if (in_tutorial() && g_tutorial_step == 11 && g_tutorial_goals[0]) return STOPPED;
    Entity* t = ent_nearest_target(s);
    // Only a target nearer than 256 is struck. ent_nearest_target may return one farther away, or
    // none.
    if (t && ent_distance(t, s) < 256) {
        float dist = ent_distance(s, t);
        int32_t len = static_cast<int32_t>(dist);
        // The arc width is an eighth of its length, clamped to 8..32. At 100 units, 12.5 truncates
        // to 12; at 40 units, 5 is raised to 8.
        int32_t w = static_cast<int32_t>(math_clamp(8, static_cast<float>(static_cast<int32_t>(len * 0.125)), 32));
        // The arc is centred between the two ships, as long as the gap between them, and turned
        // towards the target.
        Entity* arc = shot(0, &g_slot_elecbolt_a, static_cast<uint32_t>(w), static_cast<uint32_t>(len),
                           ent_angle_to(s, t) + kQuarter, ent_mid_x(s, t), ent_mid_y(s, t), 0, 10, 5, ES_TESLA_ARC,
                           by_side(s, 0x1001, 0x1002));
        arc->param = 5;
        // The target loses 5 hull here directly and gets 10 ticks of hit_flash.
        t->hull -= 5;
        t->hit_flash = 10;
        // Only a hit restarts the charge, because ent_fire leaves weapon 5's charge alone.
        s->charge = 0;
        if (in_tutorial() && g_tutorial_step == 11) g_tutorial_goals[0] = 1;
        player_sound("tesla");
        // Striking an EF_TESLA_TARGET sets g_emp_timer to 600. While it is nonzero, ent_fire
        // zeroes every ready charge instead of firing.
        if ((t->flags & EF_TESLA_TARGET) && g_emp_timer <= 589) {
            player_sound("bigexp");
            g_emp_timer = 600;
            flash(0, 0, 1);
            if (in_tutorial() && g_tutorial_step == 18) g_tutorial_goals[0] = 1;
        }
    }
    // Step 9's goal is met by any ready trigger, hit or not.
    if (in_tutorial() && g_tutorial_step == 9) g_tutorial_goals[0] = 1;
    return FIRED_NO_MUZZLE;  // without a target the charge simply stays full
}

Outcome fire_void(Entity* s) {
    // In tutorial step 14 the weapon stops once that step's goal is met.
    if (in_tutorial() && g_tutorial_step == 14 && g_tutorial_goals[0]) return STOPPED;
    float a = s->angle;
    // Two math_rand(2) rolls choose a bolt width of 16 or 32 and a facing of either a or a
    // reversed by kPi.
    uint32_t bw = static_cast<uint32_t>(math_rand(2) * 16 + 16);
    float bolt_facing = math_rand(2) == 1 ? a : a + kPi;
    // The 200-long bolt is centred 100 ahead, so it spans from the nose to where the shockwave,
    // black hole and glow sit 200 ahead.
    Entity* bolt = shot(0, &g_slot_elecbolt_a, bw, 200, bolt_facing, ahead_x(s, 100), ahead_y(s, 100), 0, 5, 1.0f,
                        ES_NONE, by_side(s, 0x1011, 0x1012));
    bolt->param = 0;
    Entity* wave = particle(0);
    setup(wave, 64, 64, a, ahead_x(s, 200), ahead_y(s, 200), 0, 30, &g_slot_shockwave, by_side(s, 0x1211, 0x1212));
    wave->state = ES_GROW;
    wave->param = 0;
    Entity* hole = shot(0, &g_slot_blackhole, 128, 128, a, ahead_x(s, 200), ahead_y(s, 200), 0, 240, 1.0f,
                        ES_BLACK_HOLE, by_side(s, 0x1411, 0x1412));
    hole->param = 0;
    shot(1, &g_slot_playere, 128, 128, rand_angle(), ahead_x(s, 200), ahead_y(s, 200), 0, 100, 1.0f, ES_NONE, 0x1010);
    // A trail of two glimmers every 10 units from the nose, for k = 0 to 190: 20 points and 40
    // particles.
    for (int k = 0; k < 200; k += 10) {
        float x = ahead_x(s, static_cast<float>(k)), y = ahead_y(s, static_cast<float>(k));
        Entity* big = particle(1);
        setup(big, 64, 64, rand_angle(), x, y, 0.2f, 50, &g_slot_glimmer_a, 0x1210);
        Entity* small = particle(1);
        float facing = rand_angle();
        setup(small, 16, 16, facing, x, y, math_rand(200) / 100.0f, 30, &g_slot_glimmer_a, 0x1210);
    }
    player_sound("vblaster");
    if (in_tutorial() && g_tutorial_step == 14) g_tutorial_goals[0] = 1;
    // This weapon restarts its own charge; ent_fire skips weapon 6.
    s->charge = 0;
    return FIRED;
}

// Fires weapon s->weapon; the charge is restarted by the caller for FIRED and FIRED_NO_MUZZLE,
// except where a weapon sets it itself.
Outcome fire_weapon(Entity* s) {
    const float a = s->angle;
    const float cx = s->x, cy = s->y;
    const float nx = nose_x(s), ny = nose_y(s);
    // d() is read once, so every shot in one volley uses the same value.
    const int32_t dd = d();
    switch (s->weapon) {
        case 1:
        case 2:
        case 3: {
            // Weapons 1 to 3 add the shooter's thrust to a base speed of 3.
            float sp = s->thrust + 3;
            if (s->weapon == 3) {
                Entity* e = shot(0, &g_slot_shot_b, 8, 16, a, nx, ny, sp, 180, 2, ES_PORCUPINE_SHOT, side(s));
                // Weapon 3 fires a single shot with param 30 and counts it in g_shots_fired.
                e->param = 30;
                g_shots_fired += 1;
            } else {
                shot(0, &g_slot_shot_a, 8, 32, a, nx, ny, sp, 180, 1, ES_NONE, side(s));
                // Weapon 2 adds two shorter shots 0.5 radians to either side. For the player it
                // counts as 3 shots fired.
                if (s->weapon == 2) {
                    shot(0, &g_slot_shot_a, 8, 16, a - 0.5f, nx, ny, sp, 180, 1, ES_NONE, side(s));
                    shot(0, &g_slot_shot_a, 8, 16, a + 0.5f, nx, ny, sp, 180, 1, ES_NONE, side(s));
                }
                if (s == g_player) g_shots_fired += s->weapon == 2 ? 3 : 1;
            }
            player_sound("bweap");
            return FIRED;
        }
        case 4: {
            // This shot starts at speed 0, takes the ship's thrust, and is capped at max_speed 5.
            Entity* e = shot(0, &g_slot_shot_c, 16, 32, a, nx, ny, 0, 180, 15, ES_PEACEMAKER_SHOT, heavy(s));
            e->thrust = s->thrust;
            e->max_speed = 5;
            e->param = 1;
            g_shots_fired += 1;
            player_sound("pcmk");
            return FIRED;
        }
        case 5: return fire_tesla(s);
        case 6: return fire_void(s);
        case 7:
            shot(0, &g_slot_shot_e1f, 16, 16, a, nx, ny, speed_a(), 180, dd + 2, ES_NONE, side(s));
            enemy_sound("bweap");
            return FIRED;
        case 8:
            ring(nx, ny);
            megablast(a, nx, ny);
            flash(1, 0, 0);
            g_boss_charging = 0;
            enemy_sound("tritonc");
            return FIRED;
        case 9:
            ring(cx, cy);
            // 32 steps of 0.1963495 radians cover a full 2π turn around the shooter's centre.
            for (int i = 0; i < 32; ++i)
                shot(0, &g_slot_shot_e1f, 16, 16, a + i * 0.1963495f, cx, cy, speed_a(), 180, dd + 2, ES_NONE, side(s));
            flash(1, 1, 1);
            enemy_sound("bweap");
            return FIRED;
        case 10:
            // With speed 0 the shot stays where the shooter's centre was.
            shot(0, &g_slot_shot_e1f, 16, 16, a, cx, cy, 0, 180, dd + 2, ES_NONE, side(s));
            enemy_sound("bweap");
            return FIRED;
        case 11: {
            ring(cx, cy);
            // Four shots from the centre, at a, a plus and minus kQuarter, and a plus kPi, all
            // with fixed flags.
            const float f[4] = {a, a + kQuarter, a + kPi, a - kQuarter};
            for (float facing : f) shot(1, &g_slot_jorc, 58, 58, facing, cx, cy, 8, 240, 20, ES_JOR_SHOT, 0x200A);
            flash(1, 1, 1);
            g_boss_charging = 0;
            enemy_sound("tritonc");
            return FIRED;
        }
        case 12: {
            ring(cx, cy);
            const float f[3] = {a, a - 0.3f, a + 0.3f};
            for (float facing : f)
                shot(0, &g_slot_zerocc, 114, 134, facing, cx, cy, 4, 240, 40, ES_ZERO_BLAST, 0x100A);
            flash(1, 1, 1);
            g_boss_charging = 0;
            enemy_sound("tritonc");
            return FIRED;
        }
        case 13:
            shot(0, &g_slot_zeroc, 36, 43, a, cx, cy, speed_b(), 280, 10, ES_ZERO_SHOT, side(s));
            enemy_sound("bweap");
            return FIRED;
        case 14:
            for (int i = 0; i < 12; ++i)
                shot(0, &g_slot_zeroc, 36, 43, a + (i - 6) * 0.3f, cx, cy, speed_b(), 280, dd + 2, ES_ZERO_SHOT, side(s));
            enemy_sound("bweap");
            return FIRED;
        case 15:
            // With no player to aim at, the charge stays full and only the muzzle flash shows, so
            // the next call tries again.
            if (!g_player) return HELD_MUZZLE;
            shot(0, &g_slot_bubblec, 24, 24, aim(s), cx, cy, speed_b(), 280, 10, ES_BUBBLE_SHOT, heavy(s));
            enemy_sound("bweap");
            return FIRED_NO_MUZZLE;
        case 16:
        case 18: {
            // Weapon 16 uses speed_b and life 180. Weapon 18 uses 0.5 * d() + 5 and life 30.
            float sp = s->weapon == 16 ? speed_b() : 0.5f * dd + 5;
            int32_t life = s->weapon == 16 ? 180 : 30;
            for (int i = 0; i < 5; ++i)
                shot(0, &g_slot_starfishc, 10, 21, a + i * 1.2566368f, cx, cy, sp, life, dd + 2, ES_NONE, heavy(s));
            enemy_sound("bweap");
            return FIRED;
        }
        case 17:
            // Fired backwards: facing a - kPi, from the nose offset mirrored behind the centre.
            shot(0, &g_slot_starfishc, 10, 21, a - kPi, s->x - s->nose_dx, s->y - s->nose_dy, speed_b(), 20,
                 2 * dd + 2, ES_STARFISH_BURST, heavy(s));
            enemy_sound("bweap");
            return FIRED;
        case 19: {
            const float f[3] = {a, a + 0.4f, a - 0.4f};
            for (float facing : f)
                shot(0, &g_slot_shot_e1f, 16, 16, facing, nx, ny, speed_a(), 180, dd + 2, ES_NONE, side(s));
            enemy_sound("bweap");
            return FIRED;
        }
        case 20:
            if (g_player) {
                // Three shots aimed at the player and 0.2 radians to either side. With no player
                // nothing is fired, but the sound still plays and ent_fire still restarts the
                // charge.
                float t = aim(s);
                const float f[3] = {t, t - 0.2f, t + 0.2f};
                for (float facing : f)
                    shot(0, &g_slot_shot_e1f, 16, 16, facing, cx, cy, speed_a(), 180, dd + 2, ES_NONE, side(s));
            }
            enemy_sound("bweap");
            return FIRED_NO_MUZZLE;
        case 21: {
            if (!g_player) return HELD_MUZZLE;
            float t = aim(s);
            // The 128-size shot has speed 0, life 10 and no damage, and it sits over the real
            // 48-size shot.
            shot(1, &g_slot_wowc, 128, 128, t, cx, cy, 0, 10, 0, ES_NONE, 0x1210);
            shot(1, &g_slot_wowc, 48, 48, t, cx, cy, speed_b(), 280, 20, ES_WOW_SHOT, side(s));
            enemy_sound("bweap");
            return FIRED;
        }
        case 22:
            if (!g_boss) return HELD_MUZZLE;
            // Fired from the boss's position rather than the shooter's, turned by kQuarter.
            shot(0, &g_slot_shot_e1f, 16, 16, a + kQuarter, g_boss->x, g_boss->y, speed_b(), 280, 5.0f * dd + 5,
                 ES_NONE, side(s));
            enemy_sound("bweap");
            return FIRED_NO_MUZZLE;
        case 23: {
            if (!g_boss) return HELD;
            // A pending copy of the boss sprite, at the boss's size and place, living 110 ticks.
            Entity* ghost = particle(1);
            setup(ghost, g_boss->width, g_boss->height, g_boss->angle, g_boss->x, g_boss->y, 0, 110, &g_slot_pearl,
                  0x1810);
            shot(0, &g_slot_pearlc, 68, 68, a + kQuarter, g_boss->x, g_boss->y, speed_a(), 280, 15.0f * dd + 25,
                 ES_PEARL_BIG_SHOT, side(s));
            g_boss_charging = 0;
            enemy_sound("tritonc");
            return FIRED_NO_MUZZLE;
        }
        case 24: {
            if (!g_boss) return HELD;
            Entity* r = particle(1);
            setup(r, 128, 128, g_boss->angle, g_boss->x, g_boss->y, 0, 20, &g_slot_shockwave, 0x1210);
            float dmg = 10.0f * dd + 15;
            // d() picks the pattern: 1 fires the middle shot, 2 the pair at plus and minus 0.4,
            // and 3 all three. Any other value fires only the shockwave.
            if (dd == 1 || dd == 3)
                shot(0, &g_slot_pearlc, 32, 32, a, g_boss->x, g_boss->y, speed_a(), 280, dmg, ES_PEARL_SHOT, side(s));
            if (dd == 2 || dd == 3) {
                shot(0, &g_slot_pearlc, 32, 32, a + 0.4f, g_boss->x, g_boss->y, speed_a(), 280, dmg, ES_PEARL_SHOT,
                     side(s));
                shot(0, &g_slot_pearlc, 32, 32, a - 0.4f, g_boss->x, g_boss->y, speed_a(), 280, dmg, ES_PEARL_SHOT,
                     side(s));
            }
            g_boss_charging = 0;
            enemy_sound("tritonc");
            return FIRED_NO_MUZZLE;
        }
        case 25:
            for (int i = 0; i < 8; ++i) {
                // Eight shots 0.785398 apart, so eight steps make one full turn, fired from 20
                // above the shooter. Each gets hull 10, no score and no orb drops.
                Entity* e = shot(1, &g_slot_devac, 32, 32, i * 0.785398f, s->x, s->y - 20, speed_a(), -1,
                                 5.0f * dd + 5, ES_DEVA_SHOT, by_side(s, 0x1005, 0x1006));
                e->score_value = 0;
                e->orb_drops = 0;
                e->hull = e->shown_hull = 10;
            }
            enemy_sound("bweap");
            // The next wait starts at -120 instead of 0. ent_fire does not reset weapon 25.
            s->charge = -120;
            return FIRED_NO_MUZZLE;
        case 26: {
            float c = std::cos(a), sn = std::sin(a);
            // Missiles start 50 ahead of and 30 behind the centre along (cos a, sin a). Each takes
            // the ship's thrust, with max_speed 4.
            const float px[2] = {s->x + 50 * c, s->x - 30 * c};
            const float py[2] = {s->y + 50 * sn, s->y - 30 * sn};
            for (int i = 0; i < 2; ++i) {
                Entity* m = shot(0, &g_slot_harrierc, 16, 32, a, px[i], py[i], 0, 180, 10, ES_HARRIER_MISSILE, 0x200A);
                m->thrust = s->thrust;
                m->max_speed = 4;
                m->param = 1;
            }
            if (s == g_player) g_shots_fired += 1;
            enemy_sound("pcmk");
            return FIRED_NO_MUZZLE;
        }
        case 27:
        case 29:
            // Needs g_boss to exist, though the shot leaves from 70 above s itself.
            if (!g_boss) return HELD;
            shot(1, &g_slot_pearlc, 32, 32, a + kQuarter, s->x, s->y - 70, speed_a(), 280, 15.0f * dd + 25,
                 ES_PEARL_AIMED_SHOT, side(s));
            enemy_sound("bweap");
            return FIRED_NO_MUZZLE;
        case 28: {
            if (!g_player) return HELD;
            // The strike lands on the player's current position, not on the shooter.
            Entity* b = shot(0, &g_slot_freyac, 175, 176, 0, g_player->x, g_player->y, 0, 999, 0, ES_FREYA_STRIKE,
                             by_side(s, 0x1011, 0x1012));
            b->param = 0;
            flash(1, 1, 1);
            g_boss_charging = 0;
            enemy_sound("tritonc");
            return FIRED_NO_MUZZLE;
        }
        case 30:
        case 31: {
            int n = s->weapon == 30 ? 12 : 3;
            // Weapon 30 rings 12 shots 0.5233 radians apart, and weapon 31 fires 3 shots 2.0933
            // apart. Both start at facing 0, not at the ship's angle.
            float step = s->weapon == 30 ? 0.5233333333333333f : 2.0933333333333333f;
            for (int i = 0; i < n; ++i)
                shot(0, &g_slot_zeroc, 18, 21, i * step, cx, cy, speed_b(), 180, 10, ES_ICE_SHOT, side(s));
            enemy_sound("bweap");
            return FIRED;
        }
        case 32: {
            // Unlike weapon 26, this missile has a fixed speed of 3 and inherits no thrust.
            Entity* m = shot(0, &g_slot_harrierc, 16, 32, a, cx, cy, 3, 180, 10, ES_HARRIER_MISSILE, 0x200A);
            m->param = 1;
            enemy_sound("pcmk");
            return FIRED_NO_MUZZLE;
        }
        case 33: {
            ring(cx, cy);
            // The start angle math_rand(628) / 100 is random within about one full turn, and the
            // four blasts follow 1.57 apart.
            float a0 = math_rand(628) / 100.0f;
            for (int i = 0; i < 4; ++i) {
                megablast(a0 + i * 1.57f, cx, cy);
                s->charge = 0;
                flash(1, 0, 0);
                enemy_sound("tritonc");
                g_boss_charging = 0;
            }
            return FIRED;
        }
        case 34:
            // Like weapon 8, but fired from the centre, and g_boss_charging is left as it is.
            ring(cx, cy);
            megablast(a, cx, cy);
            flash(1, 0, 0);
            enemy_sound("tritonc");
            return FIRED;
        default:
            // Unknown ids, weapon 0 included, keep the charge, and ent_fire still returns 1.
            return HELD;
    }
}

}  // namespace

int32_t ent_fire(Entity* s) {
    if (!s) return 0;
    // Fires only when charge equals reload exactly; any other charge returns 0.
    if (s->charge != s->reload) return 0;
    // During an EMP every ready shooter loses its charge instead of firing.
    if (g_emp_timer != 0) {
        s->charge = 0;
        return 0;
    }
    // The weapons exercise ticks off each weapon the ship fires; the other exercises have their
    // own goals in these flags. Weapon 0 has no goal.
    if (in_tutorial() && g_tutorial_step == 5 && s == g_player && s->weapon >= 1 && s->weapon <= 6)
        g_tutorial_goals[s->weapon - 1] = 1;
    const uint8_t weapon = s->weapon;
    Outcome o = fire_weapon(s);
    if (o == STOPPED) return 0;
    if (o == FIRED || o == FIRED_NO_MUZZLE) {
        // Weapons 25, 5 and 6 set the charge themselves, so the general reset skips them.
        if (weapon != 25 && weapon != 5 && weapon != 6) s->charge = 0;
    }
    if (o == FIRED || o == HELD_MUZZLE) muzzle(s);
    // Returns 1 for every outcome except STOPPED, HELD included.
    return 1;
}

void ent_set_weapon(Entity* s, uint8_t id) {
    // Choosing the current weapon again does nothing, so the charge is kept.
    if (!s || id == s->weapon) return;
    if (id >= 1 && id <= 6) {
        // The HUD bar state is set even when the weapon is not owned; in that case nothing else
        // changes.
        g_hud_weapon_bar_state = 1;
        if (g_weapon_owned[id - 1]) {
            s->weapon = id;
            s->charge = 0;
            // Owned weapons 1 to 6 take their reload from g_weapon_reload, which game_init_state
            // fills with 10, 20, 60, 90, 120 and 120.
            s->reload = g_weapon_reload[id - 1];
        }
        return;
    }
    if (id >= 7 && id <= 34) {
        // Other weapons default to reload 240, and some depend on d(). With d() at 2, weapon 27
        // gets 140 - 40 = 100 and weapon 29 gets 200 - 80 = 120.
        int32_t dd = d();
        int32_t r = 240;
        switch (id) {
            case 7: r = 5 * dd + 35; break;
            case 10: r = 30; break;
            case 13: case 30: case 31: r = 60; break;
            case 15: r = 90; break;
            case 16: case 20: r = 40; break;
            case 17: case 18: r = 5; break;
            case 19: r = 5 * dd + 45; break;
            case 21: case 25: r = 120; break;
            case 22: r = 15; break;
            case 23: case 24: r = 600; break;
            case 27: r = 140 - 20 * dd; break;
            case 29: r = 200 - 40 * dd; break;
            default: break;
        }
        s->weapon = id;
        s->charge = 0;
        s->reload = r;
        return;
    }
    // Id 0 and ids above 34 clear the weapon but leave charge and reload as they were.
    s->weapon = 0;
}

// Finds the nearest entity that is not dead, not a projectile, and has any of the three target
// flags, ignoring s and which side the entity is on. A tie keeps the earlier list entry, and
// nullptr comes back when nothing qualifies.
Entity* ent_nearest_target(Entity* s) {
    Entity* best = nullptr;
    float best_d = 0;
    for (ListNode* n = g_entities; n; n = n->next) {
        Entity* o = static_cast<Entity*>(n->data);
        if (o == s || (o->flags & EF_DEAD) || (o->flags & EF_PROJECTILE)) continue;
        if (!(o->flags & (EF_TESLA_TARGET | EF_HOSTILE_SIDE | EF_DESTRUCTIBLE))) continue;
        float dist = ent_distance(o, s);
        if (!best || dist < best_d) {
            best = o;
            best_d = dist;
        }
    }
    return best;
}
