// The Triton fight at each difficulty from a fixed seed: the clock and its windows, the fans that
// circle the body and feed its shield, which weapon fires on which tick of the clock, the
// megablast announcement once a window, the body alone, and a ship that is away meanwhile.
#include <map>

#include "entities/boss.h"
#include "support/boss_fight.h"

using namespace bossfight;

namespace {

const char kText[] = "!!! TRITON MEGABLAST CHARGING !!!";

struct TritonCase {
    int d;
    uint8_t body_weapon;  // the body's charged weapon with fans (0: none)
    uint8_t fan_weapon;   // the fans' charged weapon (0: none)
    int announce_clock;   // the clock after the announcing tick with fans (0: none): the fan saw
                          // 607, moved it to 608 and the body then counted 609
    uint8_t alone_weapon; // the body's charged weapon alone
};
const TritonCase kCases[] = {
    {1, 9, 0, 0, 9},
    {2, 9, 0, 0, 8},
    {3, 0, 8, 609, 8},
};

struct Triton : BossArena, testing::WithParamInterface<TritonCase> {
    Entity* body = nullptr;
    std::vector<Entity*> fans;
    void start() {
        g_difficulty = static_cast<uint8_t>(GetParam().d);
        ship();
        spawn_triton();
        body = g_boss;
        ASSERT_NE(body, nullptr);
        step();
        fans = with_state(ES_TRITON_FAN);
        ASSERT_EQ(fans.size(), 3u);
    }
};

// What one window of the clock showed.
struct Window {
    std::vector<std::pair<int, uint8_t>> body_fired, fan_fired;  // (clock, weapon)
    std::vector<int> announced;                                  // clocks
    int motes = 0, orbiters = 0;
};

TEST_P(Triton, WithFansTheClockRunsItsWindowsAndTheRightWeaponsFire) {
    const TritonCase& c = GetParam();
    start();
    // The fans feed the shield: three points a tick.
    body->shield = body->shown_shield = 40;
    step();
    EXPECT_FLOAT_EQ(body->shield, 43);
    EXPECT_FLOAT_EQ(body->shown_shield, 43);

    FireWatch bw(body);
    std::vector<FireWatch> fw;
    for (Entity* f : fans) fw.emplace_back(f);
    std::vector<Window> windows(1);
    int prev = body->scratch2;
    float shield = body->shield;
    int announced = flash_count(kText);
    float thrust_600 = -1, thrust_700 = -1;
    std::vector<int32_t> phase(3);
    for (int i = 0; i < 3; ++i) phase[i] = fans[i]->scratch0;
    for (int t = 0; t < 1900 && windows.size() < 3; ++t) {
        step();
        int clock = body->scratch2;
        // The clock: one a tick; at d = 3 the first fan to see 607 moves it on; 901 is 0.
        // (Here the fans run before the body in the live list: they see the clock of the last tick.)
        bool ok = clock == prev + 1 || (prev == 900 && clock == 0) || (c.d == 3 && prev == 607 && clock == 609);
        ASSERT_TRUE(ok) << prev << " -> " << clock;
        if (clock == 0) windows.emplace_back();
        Window& w = windows.back();
        // Circling only in the ordinary attack, a third of a turn apart at 100 from the body.
        for (int i = 0; i < 3; ++i) {
            Entity* f = fans[i];
            bool moved = f->scratch0 != phase[i];
            EXPECT_EQ(moved, prev <= 599) << "clock " << clock;  // what the fan saw
            phase[i] = f->scratch0;
            // Placed on the body as the fan found it, so off by at most the body's step since.
            EXPECT_NEAR(ent_distance(f, body), 100, body->max_speed + 0.01f)
                << "clock " << clock;
            float a0 = ent_angle_to(body, fans[0]);
            float apart = (f->param - fans[0]->param) * kTurn / 3;
            EXPECT_NEAR(std::fabs(angle_diff(ent_angle_to(body, f), a0 + apart)), 0, 0.06f);
        }
        EXPECT_FLOAT_EQ(body->shield, std::fmin(shield + 3, 100.0f));
        shield = body->shield;
        if (uint8_t wf = bw.fired()) w.body_fired.push_back({clock, wf});
        for (FireWatch& f : fw)
            if (uint8_t wf = f.fired()) w.fan_fired.push_back({clock, wf});
        int now = flash_count(kText);
        if (now > announced) w.announced.push_back(clock);
        announced = now;
        w.motes = std::max(w.motes, count_state(ES_TRITON_MOTE));
        if (clock == 600) thrust_600 = body->thrust;
        if (clock == 700) thrust_700 = body->thrust;
        if (clock <= 599) {
            EXPECT_EQ(body->weapon, 7);
        }
        prev = clock;
    }
    ASSERT_EQ(windows.size(), 3u) << "two whole windows";
    EXPECT_LT(thrust_700, thrust_600);  // the body slows from 601
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE("window " + std::to_string(k));
        const Window& w = windows[k];
        std::vector<std::pair<int, uint8_t>> body_expected;
        if (c.body_weapon) body_expected.push_back({840, c.body_weapon});
        EXPECT_EQ(w.body_fired, body_expected);
        int fan_charged = 0;
        for (auto [clock, weapon] : w.fan_fired) {
            if (weapon == 7) {
                EXPECT_LE(clock, 599);
            } else {
                EXPECT_EQ(weapon, c.fan_weapon);
                // Taken up on seeing 600 (clock 601 after that tick), fired 240 ticks later, the
                // clock having skipped a value on the way.
                EXPECT_EQ(clock, 842);
                ++fan_charged;
            }
        }
        EXPECT_GT(w.fan_fired.size(), 3u);
        EXPECT_EQ(fan_charged, c.fan_weapon ? 3 : 0);
        EXPECT_EQ(w.announced, c.announce_clock ? std::vector<int>{c.announce_clock} : std::vector<int>{});
        EXPECT_EQ(w.motes > 0, c.fan_weapon != 0);
    }
    for (Entity* f : fans) EXPECT_EQ(f->weapon, 7);
    EXPECT_EQ(body->weapon, 7);
    EXPECT_EQ(g_boss_charging, 0);  // the megablast spent it
}

TEST_P(Triton, AloneItChasesTheShipAndChargesItself) {
    const TritonCase& c = GetParam();
    start();
    for (int i = 0; i < 100; ++i) step();
    for (Entity* f : fans) f->hull = -1;
    step();  // the fans die in this pass: the body has seen them for the last time
    std::vector<int> clocks;
    for (int i = 0; i < 6; ++i) {
        step();
        clocks.push_back(body->scratch2);
    }
    // Two ticks on, the third without fans restarts the clock.
    EXPECT_EQ(clocks[1], 104);
    EXPECT_EQ(clocks[2], 0);
    EXPECT_EQ(body->scratch1, 5);
    EXPECT_FLOAT_EQ(body->max_speed, 2.0f);

    FireWatch bw(body);
    std::vector<std::pair<int, uint8_t>> fired;
    std::vector<int> announced;
    int flashes = flash_count(kText), orbiters = 0;
    int prev = body->scratch2;
    for (int t = 0; t < 1000; ++t) {
        step();
        int clock = body->scratch2;
        ASSERT_TRUE(clock == prev + 1 || (prev == 900 && clock == 0)) << prev << " -> " << clock;
        prev = clock;
        if (uint8_t w = bw.fired()) fired.push_back({clock, w});
        int now = flash_count(kText);
        if (now > flashes) announced.push_back(clock);
        flashes = now;
        orbiters = std::max(orbiters, count_state(ES_CHARGE_ORBITER));
        // Facing the ship (across the edges the shorter way; not checked where the shorter way
        // may have flipped with the body's last step).
        bool edge = std::fabs(ent_dx(body, g_player)) > 310 || std::fabs(ent_dy(body, g_player)) > 230;
        if (clock <= 599 && !edge) {
            float want = ent_angle_to(body, g_player) + kQ;
            EXPECT_LT(std::fabs(angle_diff(body->target_angle, want)), 0.01f)
                << "clock " << clock << " t " << body->target_angle << " want " << want << " s1 " << body->scratch1
                << " body " << body->x << "," << body->y;
        }
    }
    int charged = 0;
    for (auto [clock, w] : fired) {
        if (w == 7) {
            EXPECT_LE(clock, 599);
        } else {
            EXPECT_EQ(w, c.alone_weapon);
            EXPECT_EQ(clock, 840);
            ++charged;
        }
    }
    EXPECT_EQ(charged, 1);
    EXPECT_GT(fired.size(), 5u);
    EXPECT_EQ(announced, c.alone_weapon == 8 ? std::vector<int>{608} : std::vector<int>{});
    EXPECT_EQ(orbiters > 0, c.alone_weapon == 8);
    EXPECT_EQ(body->weapon, 7);
}

TEST_P(Triton, WhileTheShipIsAwayClocksStandNobodyFiresAndFansKeepCircling) {
    start();
    for (int i = 0; i < 300; ++i) step();
    int clock = body->scratch2;
    lose_ship();
    int32_t phase = fans[0]->scratch0;
    std::vector<FireWatch> fw;
    fw.emplace_back(body);
    for (Entity* f : fans) fw.emplace_back(f);
    int shots = 0;
    for (int i = 0; i < 400; ++i) {
        step();
        for (FireWatch& w : fw) shots += w.fired() != 0;
    }
    EXPECT_EQ(body->scratch2, clock);
    EXPECT_EQ(shots, 0);
    EXPECT_NE(fans[0]->scratch0, phase);

    // Alone, the body slows to a stop; the clock still stands, also across the charge window.
    for (Entity* f : fans) f->hull = -1;
    for (int i = 0; i < 200; ++i) step();
    EXPECT_EQ(body->thrust, 0.0f);
    ship();
    while (body->scratch2 < 605) step();
    lose_ship();
    for (int i = 0; i < 400; ++i) step();
    EXPECT_EQ(body->scratch2, 605);
    EXPECT_EQ(flash_count(kText), 0);
    ship();
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(flash_count(kText), GetParam().alone_weapon == 8 ? 1 : 0);
}

TEST_P(Triton, TheFansBurnOutWhenTheBodyDiesAndTheWarningGoesDown) {
    const TritonCase& c = GetParam();
    start();
    // Fans alive into the charge window; at d = 3 the announcement is up.
    while (body->scratch2 < 620) step();
    EXPECT_EQ(g_boss_charging, c.d == 3 ? 1 : 0);
    int points = g_level_points;
    body->hull = -1;
    step();
    EXPECT_EQ(g_boss, nullptr);
    EXPECT_EQ(g_boss_charging, 0);
    EXPECT_EQ(g_level_points, points + 10000);
    // Burning, the fans are on no side; dying, they leave no shield orbs.
    int orbs = count_state(ES_SHIELD_ORB);
    int t = 0;
    while (count_state(ES_TRITON_FAN) > 0 && t < 300) {
        int before = count_state(ES_SHIELD_ORB);
        step();
        ++t;
        EXPECT_LE(count_state(ES_SHIELD_ORB), before);
        for (Entity* f : with_state(ES_TRITON_FAN)) EXPECT_FALSE(f->flags & (EF_HOSTILE_SIDE | EF_PLAYER_SIDE));
    }
    EXPECT_EQ(count_state(ES_TRITON_FAN), 0);
    EXPECT_EQ(t, 100);  // a hull point a tick, from the tick after the body's death
    EXPECT_EQ(g_level_points, points + 10000 + 3 * 4000);
    EXPECT_LE(count_state(ES_SHIELD_ORB), orbs);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Triton, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TritonCase>& i) { return "d" + std::to_string(i.param.d); });

}  // namespace
