// Behaviours of the common enemies and the drifting blocks: chasers, dashers, shooters that keep
// their place. Most run a cycle on scratch2 that advances only while the player's ship exists.
#include <cmath>

#include "engine/list.h"
#include "engine/res.h"
#include "entities/behave.h"
#include "game/game.h"

namespace beh {

namespace {

// Lowers thrust by `by` but never below 0, so a braking enemy stops rather than reversing.
void brake(Entity* e, float by) {
    e->thrust -= by;
    if (e->thrust < 0) e->thrust = 0;
}

// Raises thrust by `by` up to max_speed; if max_speed is already below the current thrust, thrust
// drops to max_speed at once.
void speed_up(Entity* e, float by) {
    e->thrust += by;
    if (e->thrust > e->max_speed) e->thrust = e->max_speed;
}

// Sets thrust and max_speed together to d() + 5 (d() = 2 gives 7), so any later speed_up is capped
// at the dash speed.
void dash(Entity* e) { e->thrust = e->max_speed = static_cast<float>(d() + 5); }

// The drone's top speed is forced to 2 every tick; it holds off at 200 from the ship, braking
// inside that range and gaining 0.01 a tick outside it.
void drone(Entity* e) {
    e->max_speed = 2.0f;
    Entity* p = g_player;
    if (p) {
        if (ent_distance(e, p) < 200) brake(e, 0.03f);
        else speed_up(e, 0.01f);
        face(e, p);
        // Turn rate is 30 when d() is 1 and 5 otherwise.
        ent_steer(e, d() == 1 ? 30.0f : 5.0f);
        ent_fire(e);
    } else {
        brake(e, 0.01f);
    }
    // Only when d() is 3: each tick adds a 0.1 push to velocity a quarter turn off the angle to
    // the ship, on top of thrust.
    if (g_player && d() == 3) {
        float t = ent_angle_to(e, g_player) + kQuarter;
        e->vx += 0.1f * std::cos(t);
        e->vy += 0.1f * std::sin(t);
    }
    // The exhaust is shown only while the drone has thrust.
    if (e->thrust != 0) exhaust(e);
}

// A 720-tick cycle: ticks 1 to 359 face the ship, braking within 150 and speeding up outside it;
// ticks 360 to 719 head a quarter turn off the line to the ship. Without a ship the clock stands,
// but steering and exhaust go on.
void fighter(Entity* e) {
    Entity* p = g_player;
    if (p) {
        int32_t t = ++e->scratch2;
        if (t <= 359) {
            face(e, p);
            if (ent_distance(e, p) < 150) brake(e, 0.03f);
            else speed_up(e, 0.01f);
        } else if (t <= 719) {
            e->target_angle = ent_angle_to(e, p) - kQuarter;
            speed_up(e, 0.01f);
        } else if (t == 720) {
            // Resetting to 0 makes the next tick 1, the start of the approach phase again.
            e->scratch2 = 0;
        }
        ent_fire(e);
    }
    ent_steer(e, 30);
    if (e->thrust != 0) exhaust_fighter(e);
}

void carrier(Entity* e) {
    Entity* p = g_player;
    // Chases only within 150 + 50 × d() (d() = 2 gives 250).
    if (p && ent_distance(e, p) < 150 + 50 * d()) {
        e->thrust += 0.01f;
        // max_speed follows thrust up to a cap picked by d(): 2.0 for 1, 2.5 for 2, 2.9 for
        // anything else.
        e->max_speed = e->thrust;
        float cap = d() == 1 ? 2.0f : d() == 2 ? 2.5f : 2.9f;
        if (e->thrust > cap) e->thrust = e->max_speed = cap;
        face(e, p);
        ent_steer(e, 10);
    } else {
        // Out of range it circles: the target angle follows the angle so steering does not pull it
        // back, and speed decays 2% a tick.
        e->angle += 0.02f;
        e->target_angle = e->angle;
        e->max_speed *= 0.98f;
        e->thrust *= 0.98f;
    }
}

// Ticks 1 to 299 brake and aim, 300 to 359 fire and re-dash each tick, then thrust falls 0.03 a
// tick. From a dash of 7 it reaches 2 after about 167 ticks, and the cycle restarts.
void zoomer(Entity* e) {
    if (!g_player) return;
    int32_t t = ++e->scratch2;
    if (t <= 299) {
        brake(e, 0.03f);
        face(e, g_player);
        ent_steer(e, 10);
    } else if (t <= 359) {
        ent_fire(e);
        dash(e);
    } else {
        ent_fire(e);
        e->thrust -= 0.03f;
        if (e->thrust < 2.0f) {
            e->thrust = e->max_speed = 2.0f;
            e->scratch2 = 0;
        }
    }
}

// A 660-tick cycle: aim, dash for 60 ticks, then stand still firing while the heading spins 0.05 a
// tick.
void bee(Entity* e) {
    if (!g_player) return;
    int32_t t = ++e->scratch2;
    if (t <= 299) {
        brake(e, 0.03f);
        face(e, g_player);
        ent_steer(e, 30);
    } else if (t <= 359) {
        dash(e);
    } else if (t <= 659) {
        ent_fire(e);
        e->thrust = 0;
        e->target_angle += 0.05f;
        ent_steer(e, 10);
    } else if (t == 660) {
        e->scratch2 = 0;
    }
}

// Picks random headings at ticks 1 and 100, faces the ship from tick 200, and fires only in this
// first phase; ticks 300 to 479 dash.
void dfly(Entity* e) {
    if (!g_player) return;
    int32_t t = ++e->scratch2;
    if (t <= 299) {
        if (t == 1 || t == 100) e->target_angle = rand_angle();
        if (t > 199) face(e, g_player);
        brake(e, 0.03f);
        ent_steer(e, 30);
        ent_fire(e);
    } else if (t <= 479) {
        dash(e);
    } else if (t == 480) {
        e->scratch2 = 0;
    }
}

// A 240-tick cycle of aiming and dashing; it fires on every tick the ship exists, in all phases.
void hive_bee(Entity* e) {
    if (!g_player) return;
    int32_t t = ++e->scratch2;
    if (t <= 119) {
        brake(e, 0.03f);
        face(e, g_player);
        ent_steer(e, 30);
    } else if (t <= 239) {
        dash(e);
    } else if (t == 240) {
        e->scratch2 = 0;
    }
    ent_fire(e);
}

// spread is the largest distance of the glows from the body: 60 for the snowman, 30 for its
// minion.
void snowman(Entity* e, int32_t spread) {
    if (!g_player) return;
    int32_t t = ++e->scratch2;
    if (t <= 299) {
        e->thrust = 0;
        face(e, g_player);
        ent_steer(e, 30);
    } else if (t <= 499) {
        dash(e);
        // charge is zeroed during the dash, so the spraying phase begins with an even value.
        e->charge = 0;
    } else if (t <= 629) {
        // A glow is made only on ticks when charge is even.
        if (e->charge % 2 == 0) {
            Entity* p = entity(0);
            float a = rand_angle();
            float r = static_cast<float>(math_rand(spread));
            setup(p, 10, 10, 0, e->x + r * std::cos(a), e->y + r * std::sin(a), 0, 20, &g_slot_zeroc, kGlow);
            // The glow does no contact damage and has state ES_NONE, which neither behaviour
            // switch shown here handles.
            p->contact_damage = 0;
            p->state = ES_NONE;
        }
        ent_fire(e);
        // Stays still while spraying.
        e->thrust = e->max_speed = 0;
    } else if (t == 630) {
        e->scratch2 = 0;
    }
}

void starfish(Entity* e) {
    if (!g_player) return;
    // A zero clock marks a new cycle: speed, thrust and heading are reset before counting.
    if (e->scratch2 == 0) {
        e->max_speed = 2.0f;
        e->thrust = 0;
        e->target_angle = rand_angle();
    }
    int32_t t = ++e->scratch2;
    if (t <= 479) {
        // Weapon 16 for the roaming phase; shots at ticks 120, 240 and 360 come with top speeds
        // rising from 2 to 3, and the third is aimed at the ship.
        if (t == 1) ent_set_weapon(e, 16);
        if (t == 120) {
            ent_fire(e);
            e->target_angle = rand_angle();
            e->max_speed = 2.0f;
        } else if (t == 240) {
            ent_fire(e);
            e->target_angle = rand_angle();
            e->max_speed = 2.5f;
        } else if (t == 360) {
            ent_fire(e);
            face(e, g_player);
            e->max_speed = 3.0f;
        }
        speed_up(e, 0.1f);
        ent_steer(e, 10);
    } else if (t <= 719) {
        // Only ticks 480 and 481 pass here, which switch to weapon 18 for the spinning phase.
        if (t <= 481) ent_set_weapon(e, 18);
        e->thrust -= 0.03f;
        if (e->thrust < 0) e->thrust = e->max_speed = 0;
        ent_fire(e);
        // The spin grows with time: at tick 600 the heading turns 0.12 a tick.
        e->target_angle += (t - 480) / 1000.0f;
        ent_steer(e, 10);
    } else if (t == 720) {
        e->scratch2 = 0;
    }
}

void bubble(Entity* e) {
    if (!g_player) return;
    ++e->scratch2;
    e->max_speed = 3.0f;
    // The heading is pinned every tick, so steering never turns it.
    e->angle = e->target_angle = -kQuarter;
    // Every 240th tick replaces the velocity with math_rand(400) - 200 on each axis.
    if (e->scratch2 > 239) {
        e->vx = static_cast<float>(math_rand(400) - 200);
        e->vy = static_cast<float>(math_rand(400) - 200);
        e->scratch2 = 0;
    }
    ent_fire(e);
}

// Six spark particles, each with a random direction, a speed of math_rand(100) / 100 and a life of
// 10 + math_rand(50).
void cloud_burst(Entity* e) {
    for (int i = 0; i < 6; ++i) {
        Entity* p = particle(1);
        float a = rand_angle();
        float sp = math_rand(100) / 100.0f;
        int32_t life = 10 + math_rand(50);
        setup(p, 128, 128, a, e->x, e->y, sp, life, &g_slot_playere, kSpark);
    }
}

void cloud(Entity* e) {
    if (g_player) {
        int32_t t = ++e->scratch2;
        // Tick 360 switches to the cloudc sprite with a burst; it fires through tick 720, then
        // returns to cloudb with another burst and restarts.
        if (t == 360) {
            ent_set_anim(e, res_slot_get(&g_slot_cloudc));
            cloud_burst(e);
        }
        if (t >= 360 && t <= 720) ent_fire(e);
        if (t > 720) {
            ent_set_anim(e, res_slot_get(&g_slot_cloudb));
            e->scratch2 = 0;
            cloud_burst(e);
        }
    } else {
        e->scratch2 = 0;
        Animation* b = res_slot_get(&g_slot_cloudb);
        // Without a ship the burst happens only on the tick the sprite changes back, not every
        // tick.
        if (e->anim.anim != b) {
            ent_set_anim(e, b);
            cloud_burst(e);
        }
    }
}

// Reads g_player, so it is called only after wow has checked that the ship exists.
void wow_flash(Entity* e) {
    Entity* f = particle(1);
    setup(f, 128, 128, ent_angle_to(e, g_player) + kQuarter, e->x, e->y, 0, 10, &g_slot_wowc, kSpark);
    f->contact_damage = 0;
    f->state = ES_NONE;
}

void wow(Entity* e) {
    if (!g_player) return;
    // Every 360 ticks it leaves a ghost of its own size at the old spot, flashes, jumps to
    // math_rand(640), math_rand(480) and flashes again at the new place.
    if (++e->scratch2 == 360) {
        Entity* ghost = particle(1);
        setup(ghost, e->width, e->height, e->angle, e->x, e->y, 0, 20, &g_slot_wow, kSpark);
        wow_flash(e);
        e->x = static_cast<float>(math_rand(640));
        e->y = static_cast<float>(math_rand(480));
        e->scratch2 = 0;
        wow_flash(e);
    }
    ent_fire(e);
}

void shard(Entity* e) {
    // The clock runs only with a ship; for 240 ticks the shard spins in place, then moves at a
    // fixed thrust of 6.
    if (g_player) ++e->scratch2;
    else e->scratch2 = 0;
    if (e->scratch2 <= 239) {
        e->thrust = 0;
        e->target_angle += 0.04f;
        ent_steer(e, 20);
    } else {
        e->thrust = 6.0f;
    }
    // A hit restarts the spin and fires one shot at the ship; the angle is swapped only for the
    // shot, so its heading is kept.
    if (e->hit_flash != 0) {
        e->scratch2 = 0;
        if (g_player) {
            float kept = e->angle;
            e->angle = ent_angle_to(e, g_player) + kQuarter;
            ent_fire(e);
            e->angle = kept;
        }
    }
}

void block(Entity* e) {
    // Block E turns steadily by 0.01 a tick; the others count param down and turn once every 600
    // ticks, at once if param starts at 0 or below.
    if (e->state == ES_BLOCK_E) {
        e->target_angle += 0.01f;
    } else {
        --e->param;
        if (e->param <= 0) {
            switch (e->state) {
                // Block A turns by (math_rand(156) - 78) / 100, block B by (math_rand(78) - 39) /
                // 100.
                case ES_BLOCK_A: e->target_angle += (math_rand(156) - 78) / 100.0f; break;
                case ES_BLOCK_B: e->target_angle += (math_rand(78) - 39) / 100.0f; break;
                // Blocks C and D add g_phase plus three quarters of a turn or three eighths of a
                // turn.
                case ES_BLOCK_C: e->target_angle += g_phase + 4.71238898038469f; break;
                default: e->target_angle += g_phase + 2.356194f; break;  // block D
            }
            e->param = 600;
        }
    }
    ent_steer(e, 60);
}

}  // namespace

// Returns false for states it does not own, so the caller can try other groups.
bool behave_enemy(Entity* e) {
    switch (e->state) {
        case ES_DRONE: drone(e); return true;
        case ES_FIGHTER: fighter(e); return true;
        case ES_CARRIER_ARMOURED: carrier(e); return true;
        case ES_TARGET_DRONE: ent_fire(e); return true;
        case ES_ZOOMER: zoomer(e); return true;
        case ES_BEE: bee(e); return true;
        case ES_DFLY: dfly(e); return true;
        case ES_HIVE_BEE: hive_bee(e); return true;
        case ES_SNOWMAN: snowman(e, 60); return true;
        case ES_SNOWMAN_MINION: snowman(e, 30); return true;
        case ES_STARFISH: starfish(e); return true;
        case ES_BUBBLE: bubble(e); return true;
        case ES_CLOUD_ENEMY: cloud(e); return true;
        case ES_WOW: wow(e); return true;
        case ES_SHARD: shard(e); return true;
        // All five block kinds share block(), which tells E apart by state.
        case ES_BLOCK_A:
        case ES_BLOCK_B:
        case ES_BLOCK_C:
        case ES_BLOCK_D:
        case ES_BLOCK_E: block(e); return true;
        default: return false;
    }
}

}  // namespace beh
