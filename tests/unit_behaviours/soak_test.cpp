// Ten minutes of play (36000 ticks) of each world's common enemies (world 6's splitting ethers
// among them) at each difficulty against a scripted ship that cannot be destroyed and fires every
// weapon in turn. The population is topped
// up whenever the ship has cleared it. Nothing may crash (the sanitizers watch), no entity field
// may become NaN or infinite, the lists may not grow without bound, and every entity either
// counts down a life or stays on the playfield.
#include <tuple>

#include "beh_fixture.h"
#include "game/spawn.h"

using namespace behtest;

namespace {

void bee_minion() {
    if (Entity* e = spawn_bee_minion()) {
        e->x = static_cast<float>(math_rand(640));
        e->y = static_cast<float>(math_rand(480));
    }
}
void snowman_minion() {
    if (Entity* e = spawn_snowman_minion()) {
        e->x = static_cast<float>(math_rand(640));
        e->y = static_cast<float>(math_rand(480));
    }
}
void drone() { spawn_drone(); }
void bubble() { spawn_bubble(); }
void ether() { spawn_ether(); }

using Spawner = void (*)();

// The common enemies and blocks each world's levels spawn, and the minions its sub-boss releases.
std::vector<Spawner> world_enemies(int world) {
    switch (world) {
        case 1: return {drone, drone, spawn_zoomer, spawn_zoomer, spawn_wall_blockd, spawn_wall_blocke};
        case 2:
            return {spawn_bee, spawn_bee, spawn_dfly, spawn_dfly, spawn_carrier_armed, spawn_wall_blockb, drone,
                    bee_minion, bee_minion};
        case 3: return {bubble, bubble, spawn_starfish, spawn_starfish, spawn_carrier_armed, spawn_wall_blockc};
        case 4:
            return {spawn_snowman, spawn_snowman, spawn_shard, spawn_shard, spawn_carrier_armed, spawn_wall_blocka,
                    snowman_minion, snowman_minion};
        case 5: return {spawn_cloud_enemy, spawn_cloud_enemy, spawn_fighter, spawn_fighter, spawn_carrier_armed,
                        spawn_wall_blockb};
        default:
            return {spawn_wow, spawn_wow, spawn_zoomer, spawn_starfish, bubble, spawn_dfly, spawn_cloud_enemy,
                    spawn_bee, spawn_shard, drone, spawn_wall_blocka, ether, ether};
    }
}

bool finite_fields(const Entity* e) {
    const float f[] = {e->vx, e->vy, e->x, e->y, e->angle, e->target_angle, e->thrust, e->max_speed,
                       e->contact_damage, e->nose_dx, e->nose_dy, e->max_hull, e->max_shield, e->shown_hull,
                       e->hull, e->shown_shield, e->shield};
    for (float v : f)
        if (!std::isfinite(v)) return false;
    return true;
}

bool hostile_left() {
    for (ListNode* list : {g_entities, g_entities_pending})
        for (ListNode* n = list; n; n = n->next) {
            const Entity* e = static_cast<const Entity*>(n->data);
            if ((e->flags & EF_HOSTILE_SIDE) && (e->flags & EF_DESTRUCTIBLE) && !(e->flags & EF_PROJECTILE))
                return true;
        }
    return false;
}

struct Soak : BehTest, testing::WithParamInterface<std::tuple<int, int>> {};

}  // namespace

TEST_P(Soak, TenMinutesOfPlay) {
    const int world = std::get<0>(GetParam());
    const int d = std::get<1>(GetParam());
    srand(static_cast<unsigned>(1000 * world + d));
    g_difficulty = static_cast<uint8_t>(d);
    g_node = -1;
    g_cfg_particle_limit = 80;
    for (auto& o : g_weapon_owned) o = 1;
    const std::vector<Spawner> spawners = world_enemies(world);
    Entity* ship_e = nullptr;
    int waves = 0;
    size_t most = 0;
    uint32_t narrowest_ether = 99;  // the ether splits narrower under fire
    for (int t = 0; t < 36000; ++t) {
        ent_merge_pending();
        if (!g_player) {
            ship_e = ship(320, 240);
            ship_e->max_speed = 3;
        }
        ship_e = g_player;
        // The invulnerable ship: its hull and shield are restored before every pass.
        ship_e->hull = ship_e->shown_hull = ship_e->max_hull = 1e6f;
        ship_e->shield = ship_e->shown_shield = 100;
        ship_e->target_angle += 0.03f;
        ship_e->thrust = (t / 120) % 2 ? 0.5f : 0;
        if (t % 600 == 0) ent_set_weapon(ship_e, static_cast<uint8_t>(1 + (t / 600) % 6));
        ent_fire(ship_e);
        if (!hostile_left()) {
            for (Spawner s : spawners) s();
            ++waves;
        }
        ent_process_all(1);
        if (g_emp_timer > 0) --g_emp_timer;
        g_phase += 0.01f;
        if (g_phase >= 6.283184f) g_phase -= 6.283184f;

        if (t % 50 == 0 || t == 35999) {
            std::vector<Entity*> all = all_entities();
            most = std::max(most, all.size());
            ASSERT_LT(all.size(), 3000u) << "tick " << t;
            for (Entity* e : all) {
                ASSERT_TRUE(finite_fields(e)) << "state " << e->state << " tick " << t;
                if (e->state == ES_ETHER) narrowest_ether = std::min(narrowest_ether, e->width);
                if (e->pending) continue;  // not moved yet
                bool on_field = e->x >= 0 && e->x <= 640 && e->y >= 0 && e->y <= 480;
                ASSERT_TRUE(e->life > 0 || on_field)
                    << "state " << e->state << " at " << e->x << ", " << e->y << " tick " << t;
            }
        }
    }
    EXPECT_GT(waves, 1) << "the ship cleared no wave";
    if (world == 6) {
        EXPECT_LT(narrowest_ether, 99u) << "no ether split";
    }
    RecordProperty("most_entities", static_cast<int>(most));
    RecordProperty("waves", waves);
}

INSTANTIATE_TEST_SUITE_P(Worlds, Soak, testing::Combine(testing::Range(1, 7), testing::Range(1, 4)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& i) {
                             return "world" + std::to_string(std::get<0>(i.param)) + "_d" +
                                    std::to_string(std::get<1>(i.param));
                         });
