// Every level at every difficulty: start it, take the ship from the respawn menu, play a few
// hundred ticks with an invulnerable ship that turns, thrusts and fires, clear it with the
// genocide cheat, and check that the banner hands off to the results on the 188th tick.
#include "support/level_fixture.h"

namespace {

struct Node {
    int world, count;
    int boss;  // the node of the world's boss
};
const Node kWorlds[6] = {{0, 8, 0}, {1, 10, 0}, {2, 10, 1}, {3, 10, 0}, {4, 8, 0}, {5, 12, 4}};

struct PlayEveryLevel : LevelTest {
    // Keeps the ship in one piece, as an invulnerable test pilot.
    static void shield_ship() {
        if (!g_player) return;
        g_player->hull = g_player->shown_hull = 100;
        g_player->shield = g_player->shown_shield = 100;
    }
    // The pilot collects the orbs and pickups the dead left behind: each is brought to the
    // ship, and one that is still there a second later is taken away.
    static void collect_drops(int tick) {
        for (ListNode* n = g_entities; n; n = n->next) {
            Entity* e = static_cast<Entity*>(n->data);
            if (e->state != ES_SHIELD_ORB && e->state != ES_PICKUP) continue;
            if (g_player) {
                e->x = g_player->x;
                e->y = g_player->y;
                e->vx = e->vy = 0;
            }
            if (tick % 60 == 59) e->flags |= EF_DEAD;
        }
    }

    void play(int world, int node, bool boss) {
        SCOPED_TRACE("world " + std::to_string(world + 1) + " node " + std::to_string(node) + " d " +
                     std::to_string(g_difficulty));
        srand(static_cast<unsigned>(1000 + world * 20 + node));
        g_lives = 3;
        start_level(world, node);
        if (boss) g_level_nodes[node].flags |= NODE_BOSS;
        ASSERT_GT(count_all(), 0);

        // The respawn menu: fire once the count allows it.
        int t = 0;
        while (!g_player && t < 400) {
            frame({CTL_ACTION});
            ++t;
        }
        ASSERT_NE(g_player, nullptr);

        // Real play: turn, thrust and fire, now and then switch weapons.
        for (int i = 0; i < 240; ++i) {
            shield_ship();
            if (i % 97 == 0)
                frame({CTL_ACTION, CTL_WEAPON_NEXT});
            else if (i % 40 < 20)
                frame({CTL_ACTION, CTL_RIGHT});
            else
                frame({CTL_ACTION, CTL_UP, CTL_LEFT});
            if (!g_player) frame({CTL_ACTION});  // should not happen, but keep playing
            ASSERT_EQ(g_frame_fn, screen_level);
        }

        // The genocide cheat, then the drops are collected until nothing hostile is left.
        g_unlocked[CHEAT_GENOCIDE] = g_cheats_enabled[CHEAT_GENOCIDE] = 1;
        key[KEY_F3] = 1;
        int guard = 0;
        while (g_frame_fn == screen_level && g_hostile_count != 0 && guard < 2000) {
            shield_ship();
            if (g_player && guard > 0 && guard % 30 == 0) key[KEY_F3] = 1;  // what was released since
            collect_drops(guard);
            frame();
            if (!g_player && g_menu_state == MENU_RESPAWN) frame({CTL_ACTION});
            ++guard;
        }
        if (g_hostile_count != 0) {
            for (ListNode* n = g_entities; n; n = n->next) {
                Entity* e = static_cast<Entity*>(n->data);
                if ((e->flags & EF_HOSTILE_SIDE) && (e->flags & EF_DESTRUCTIBLE))
                    ADD_FAILURE() << "left: state " << e->state << " hull " << e->hull << " flags " << e->flags;
            }
        }
        ASSERT_EQ(g_hostile_count, 0) << "hostiles never cleared";
        ASSERT_EQ(g_frame_fn, screen_level);
        ASSERT_NE(g_player, nullptr);
        EXPECT_EQ(g_cheated, 1);

        // The banner: the switch comes on the 188th tick with no hostile left.
        int ticks = 1;  // the frame that found none ran the banner's first tick
        while (g_frame_fn == screen_level && ticks < 400) {
            shield_ship();
            frame();
            ++ticks;
        }
        EXPECT_EQ(ticks, 188);
        EXPECT_EQ(g_frame_fn, screen_level_complete);
        EXPECT_EQ(g_world_complete, boss ? 1 : 0);
        EXPECT_EQ(count_all(), 0);
        g_cheated = 0;
        key[KEY_F3] = 0;
    }

    void play_all(int d) {
        g_difficulty = static_cast<uint8_t>(d);
        g_cfg_dynamic_resources = d == 2 ? 1 : 0;  // one run also frees and reloads at every switch
        for (uint8_t& w : g_weapon_owned) w = 1;
        for (const Node& w : kWorlds)
            for (int node = 0; node < w.count; ++node) play(w.world, node, node == w.boss);
    }
};

}  // namespace

TEST_F(PlayEveryLevel, Difficulty1) { play_all(1); }
TEST_F(PlayEveryLevel, Difficulty2) { play_all(2); }
TEST_F(PlayEveryLevel, Difficulty3) { play_all(3); }
