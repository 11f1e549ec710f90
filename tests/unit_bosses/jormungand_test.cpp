// The Jormungand fight at each difficulty from a fixed seed: the chain of 24 segments behind the
// head, the head's clock and windows with and without its chain, the flash announcement once a
// window, the chain burning out behind a lost segment, and a ship that is away meanwhile.
#include "entities/boss.h"
#include "support/boss_fight.h"

using namespace bossfight;

namespace {

const char kText[] = "!!! JORMUNGAND FLASH CHARGING !!!";

struct JorCase {
    int d;
    uint8_t chain_weapon;  // the head's charged weapon with its chain (0: none)
    uint8_t alone_weapon;  // alone
    bool chain_announces, alone_announces;
};
const JorCase kCases[] = {
    {1, 0, 9, false, false},
    {2, 0, 11, false, true},
    {3, 11, 11, true, true},
};

struct Jormungand : BossArena, testing::WithParamInterface<JorCase> {
    Entity* head = nullptr;
    std::vector<Entity*> chain;  // from the head back to the tail
    void start() {
        g_difficulty = static_cast<uint8_t>(GetParam().d);
        ship();
        spawn_jormungand();
        head = g_boss;
        ASSERT_NE(head, nullptr);
        step();
        for (Entity* s = head->follower; s; s = s->follower) chain.push_back(s);
        ASSERT_EQ(chain.size(), 24u);
    }
};

TEST_P(Jormungand, WithItsChainTheHeadWandersThenTurnsOnTheShip) {
    const JorCase& c = GetParam();
    start();
    // The chain: every segment 30 behind its leader on the leader's line of travel.
    for (int i = 0; i < 50; ++i) step();
    Entity* lead = head;
    for (Entity* s : chain) {
        float bx = lead->x + 30 * std::cos(lead->angle + kQ), by = lead->y + 30 * std::sin(lead->angle + kQ);
        float dx = std::fabs(s->x - bx), dy = std::fabs(s->y - by);
        // The segment placed itself from its leader as it stood then; a wrap moves by 640 or 480.
        EXPECT_TRUE((dx < 3 || std::fabs(dx - 640) < 3) && (dy < 3 || std::fabs(dy - 480) < 3))
            << s->x << "," << s->y << " vs " << bx << "," << by;
        lead = s;
    }
    // With its chain it mends 0.2 a tick.
    head->hull = head->shown_hull = 50;
    for (int i = 0; i < 10; ++i) step();
    EXPECT_NEAR(head->hull, 52, 0.01f);

    FireWatch w(head);
    std::vector<std::pair<int, uint8_t>> fired;
    std::vector<int> announced;
    int flashes = flash_count(kText), prev = head->scratch2, windows = 0;
    for (int t = 0; t < 2600 && windows < 2; ++t) {
        Entity was;  // where the head faced the ship from
        was.x = head->x;
        was.y = head->y;
        step();
        int clock = head->scratch2;
        ASSERT_TRUE(clock == prev + 1 || (prev == 1199 && clock == 0)) << prev << " -> " << clock;
        if (clock == 0) ++windows;
        prev = clock;
        if (uint8_t f = w.fired()) fired.push_back({clock, f});
        int now = flash_count(kText);
        if (now > flashes) announced.push_back(clock);
        flashes = now;
        if (clock > 600 && clock <= 1199) {
            // Steering at the ship: facing it.
            bool edge = std::fabs(ent_dx(&was, g_player)) > 315 || std::fabs(ent_dy(&was, g_player)) > 235;
            if (!edge) {
                float want = ent_angle_to(&was, g_player) + kQ;
                EXPECT_LT(std::fabs(angle_diff(head->target_angle, want)), 0.001f) << "clock " << clock;
            }
        }
    }
    EXPECT_EQ(windows, 2);
    int sevens = 0, charged = 0;
    for (auto [clock, f] : fired) {
        if (f == 7) {
            ++sevens;
        } else {
            EXPECT_EQ(f, c.chain_weapon);
            EXPECT_EQ(clock, 848);  // taken up at 608, charged for 240 ticks
            ++charged;
        }
    }
    // Weapon 7 whenever it is charged: every 5 d + 35 ticks but for the charged weapon's wait.
    int reload = 5 * c.d + 35;
    EXPECT_GE(sevens, 2 * (1200 - (c.chain_weapon ? 300 : 0)) / reload - 4);
    EXPECT_EQ(charged, c.chain_weapon ? 2 : 0);
    std::vector<int> expected;
    if (c.chain_announces) expected = {608, 608};
    EXPECT_EQ(announced, expected);
    EXPECT_EQ(head->weapon, 7);
}

TEST_P(Jormungand, AloneTheClockRestartsAndTheHeadChargesOnItsOwn) {
    const JorCase& c = GetParam();
    start();
    for (int i = 0; i < 50; ++i) step();
    int points = g_level_points;
    chain[0]->hull = -1;
    // The first tick the head runs alone (scratch0 back at 0; the same tick when the segment ran
    // ahead of it in the live list, the next one otherwise), its clock restarts.
    for (int i = 0; i < 3 && head->scratch0 != 0; ++i) step();
    EXPECT_EQ(head->follower, nullptr);
    EXPECT_EQ(head->scratch2, 0);
    EXPECT_EQ(head->scratch0, 0);

    FireWatch w(head);
    std::vector<std::pair<int, uint8_t>> fired;
    std::vector<int> announced;
    int flashes = flash_count(kText), prev = 0, windows = 0, regen_checked = 0;
    bool charging_seen = false;
    for (int t = 0; t < 1900 && windows < 2; ++t) {
        if (t == 5) {
            head->hull = head->shown_hull = 50;
            regen_checked = 1;
        }
        step();
        if (regen_checked == 1) {
            EXPECT_FLOAT_EQ(head->hull, 50);  // alone it no longer mends
            regen_checked = 2;
        }
        int clock = head->scratch2;
        ASSERT_TRUE(clock == prev + 1 || (prev == 899 && clock == 0)) << prev << " -> " << clock;
        if (clock == 0) ++windows;
        prev = clock;
        if (uint8_t f = w.fired()) fired.push_back({clock, f});
        int now = flash_count(kText);
        if (now > flashes) announced.push_back(clock);
        flashes = now;
        if (clock >= 600 && clock <= 609 && c.alone_announces) charging_seen |= g_boss_charging == 1;
    }
    EXPECT_EQ(windows, 2);
    int charged = 0;
    for (auto [clock, f] : fired) {
        if (f == 7) {
            // Not while the charged weapon fills; once it has fired, weapon 7 again.
            EXPECT_TRUE(clock <= 599 || clock > 840) << clock;
        } else {
            EXPECT_EQ(f, c.alone_weapon);
            // Taken up at 600 (the later ticks up to 609 leave it running): 240 ticks.
            EXPECT_EQ(clock, 840);
            ++charged;
        }
    }
    EXPECT_EQ(charged, 2);
    std::vector<int> expected;
    if (c.alone_announces) expected = {608, 608};
    EXPECT_EQ(announced, expected);
    EXPECT_EQ(charging_seen, c.alone_announces);
    EXPECT_EQ(head->weapon, 7);
    // Meanwhile the chain behind the lost segment burnt out, one after the other, 100 each.
    EXPECT_EQ(count_state(ES_JOR_SEGMENT), 0);
    EXPECT_EQ(g_level_points, points + 400 + 23 * 100);
}

// Which segment is lost: the segments behind it burn out one after another; the head is alone
// only when the segment right behind it is gone.
TEST_P(Jormungand, ALostSegmentBurnsOutTheChainBehindIt) {
    struct Cut {
        int index;
        bool head_alone;
    };
    for (Cut cut : {Cut{0, true}, Cut{11, false}, Cut{23, false}}) {
        SCOPED_TRACE(cut.index);
        ent_clear_all();
        chain.clear();
        g_level_points = 0;
        start();
        chain[cut.index]->hull = -1;
        step();
        int behind = 23 - cut.index;
        // Each burns for its hull / 5 ticks, then the next one loses its leader.
        float hull = 15.0f * GetParam().d + 25;
        int per = static_cast<int>(std::ceil(hull / 5));
        int t = 0;
        while (count_state(ES_JOR_SEGMENT) > cut.index && t < 2000) {
            step();
            ++t;
        }
        EXPECT_EQ(count_state(ES_JOR_SEGMENT), cut.index);
        EXPECT_NEAR(t, behind * per, behind + 2);
        EXPECT_EQ(g_level_points, 400 + behind * 100);
        EXPECT_EQ(head->follower == nullptr, cut.head_alone);
        for (int i = 0; i < cut.index; ++i) EXPECT_NE(chain[i]->leader, nullptr);
    }
}

TEST_P(Jormungand, AShipAwayGetsNoRepeatedAnnouncementButTheAloneWarningStands) {
    const JorCase& c = GetParam();
    for (bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "alone" : "with its chain");
        bool announces = alone ? c.alone_announces : c.chain_announces;
        ent_clear_all();
        flash_clear_all();
        chain.clear();
        start();
        if (alone) {
            chain[0]->hull = -1;
            step();
            step();
        }
        while (head->scratch2 < 608) step();
        // The ship is lost right after the announcing tick; the clock stands at 608.
        lose_ship();
        // Alone from d = 2 the window's warning stands on every tick of the wait; with the chain
        // it came with the one announcement.
        const bool warns = alone && c.d >= 2;
        for (int i = 0; i < 400; ++i) {
            g_boss_warning = 40;
            g_boss_charging = 0;
            step();
            ASSERT_EQ(g_boss_warning, warns ? -1.0f : 40.0f) << "tick " << i;
            ASSERT_EQ(g_boss_charging, warns ? 1 : 0) << "tick " << i;
        }
        EXPECT_EQ(head->scratch2, 608);
        EXPECT_EQ(flash_count(kText), announces ? 1 : 0);
        // Back in play the clock moves on: the window's text is not made again (the first one
        // runs out 480 ticks after it was made).
        ship();
        for (int i = 0; i < 300; ++i) {
            step();
            EXPECT_LE(flash_count(kText), announces ? 1 : 0);
        }
        EXPECT_EQ(flash_count(kText), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Jormungand, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<JorCase>& i) { return "d" + std::to_string(i.param.d); });

}  // namespace
