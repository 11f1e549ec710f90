// The rules every boss fight shares: the charge clock, the announcement, the burn-out of parts
// whose boss is gone, wander and the release of minions by sub-bosses; and the dispatch to the
// fights of each world.
#include <cmath>

#include "engine/list.h"
#include "engine/res.h"
#include "entities/behave.h"
#include "entities/boss.h"
#include "entities/flash.h"
#include "game/game.h"
#include "game/spawn.h"

using namespace beh;

bool boss_clock_tick(Entity* boss) {
    if (!g_player) return false;
    boss->scratch2 += 1;
    return true;
}

void boss_announce_charge(const char* text) {
    flash_add(text, 480);
    g_boss_charging = 1;
    g_boss_warning = -1.0f;
}

void boss_part_burn_out(Entity* part, int32_t score, Animation** sprite_a, Animation** sprite_b) {
    part->score_value = score;
    // No side bit: it collides with nothing and no longer counts as hostile.
    part->flags = EF_HOSTILE_UNIT | EF_NO_KNOCKBACK | EF_DESTRUCTIBLE;
    part->thrust = part->max_speed = math_rand(100) / 100.0f;
    part->hull -= 1;
    part->leader = nullptr;

    const uint32_t r = part->radius;
    Entity* a = particle(1);
    uint32_t aw = static_cast<uint32_t>(math_clamp(4, static_cast<float>(r / 8), 16));
    uint32_t ah = static_cast<uint32_t>(math_clamp(8, static_cast<float>(r / 4), 32));
    float ang = rand_angle();
    float dist = static_cast<float>(math_rand(static_cast<int>(r)) + 10);
    setup(a, aw, ah, ang, part->x + dist * std::cos(ang), part->y + dist * std::sin(ang), 0, 10, sprite_a, kSpark);

    Entity* b = particle(0);
    uint32_t bs = static_cast<uint32_t>(math_clamp(4, static_cast<float>(r / 8), 16));
    ang = rand_angle();
    dist = static_cast<float>(math_rand(static_cast<int>(r / 2)) + 1);
    float speed = 1 + math_rand(5) / 10.0f;
    setup(b, bs, bs, ang, part->x + dist * std::cos(ang), part->y + dist * std::sin(ang), speed, 60, sprite_b, kSpark);
}

void boss_wander(Entity* e) {
    if (e->param == 0) {
        e->param = 100 + math_rand(100);
        e->target_angle = rand_angle();
        return;
    }
    e->param -= 1;
    e->angle += (e->target_angle - e->angle) / 300;
}

namespace {

// One row of the release table: the spawner, the count test (the pass's hostile count below
// per_d x d + base), whether the par-time allowance 10 x d + 20 is taken back, and the fields
// set on the minion.
struct MinionRow {
    Entity* (*spawn)();
    int32_t per_d, base;
    bool take_par;
    bool no_rewards;        // score_value 0, orb_drops 0
    int32_t scratch2;       // set when >= 0
};

const MinionRow kMinions[] = {
    {spawn_drone, 1, 3, true, true, -1},            // dronel
    {spawn_bee_minion, 1, 3, true, true, -1},       // beehive
    {spawn_bubble, 0, 4, true, true, -1},           // waterel: at most 3, at every difficulty
    {spawn_snowman_minion, 1, 3, false, false, 200},  // snowhead: the snowmen keep their rewards
};

}  // namespace

void boss_release_minion(Entity* sub_boss, int kind) {
    if (kind < 0 || kind >= static_cast<int>(sizeof kMinions / sizeof kMinions[0])) return;
    const MinionRow& row = kMinions[kind];
    if (!g_player || !g_second) return;
    if (!(g_hostile_count < row.per_d * d() + row.base)) return;
    Entity* m = row.spawn();
    // The spawner adds its allowance before it tries for a record: taken back either way.
    if (row.take_par) level_add_par_time(-(10 * d() + 20));
    if (!m) return;
    m->x = sub_boss->x;
    m->y = sub_boss->y;
    m->thrust = 0;
    if (row.no_rewards) {
        m->score_value = 0;
        m->orb_drops = 0;
    }
    if (row.scratch2 >= 0) m->scratch2 = row.scratch2;
}

namespace beh {

namespace {

// The fights of each world; each handles its own states.
bool (*const kBossWorlds[])(Entity*) = {
    behave_boss_w1,
    behave_boss_w2,
    behave_boss_w3,
    behave_boss_w4,
    behave_boss_w5,
    behave_boss_w6,
};

}  // namespace

bool behave_boss(Entity* e) {
    for (auto world : kBossWorlds)
        if (world(e)) return true;
    return false;
}

}  // namespace beh
