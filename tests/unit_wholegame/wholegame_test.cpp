// Whole runs played by the test pilot through the real frame functions and the keyboard: one
// run at each difficulty from NEW GAME to the main menu after the ending, one in arcade mode
// with coin credits, a lost ship, INSERT COIN and CONTINUE, and one that saves on each world's
// map, closes the game and loads the saved game to go on.
#include <chrono>
#include <cstdio>
#include <memory>

#include "support/level_fixture.h"
#include "support/pilot.h"
#include "support/support.h"

namespace {

struct WholeGame : LevelTest {
    std::unique_ptr<TempDir> dir;
    void SetUp() override {
        LevelTest::SetUp();
        dir = std::make_unique<TempDir>();
        ASSERT_TRUE(pilot_prepare_folder(dir->path));
        ASSERT_TRUE(pilot_unlock_cheats());
    }
    void TearDown() override {
        LevelTest::TearDown();
        dir.reset();
    }

    static PilotSummary play(const PilotOptions& o, const char* name) {
        auto t0 = std::chrono::steady_clock::now();
        PilotSummary s = pilot_play_run(o);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("[ pilot    ] %s: %.1f s wall, %lld ticks (%.1f game minutes), %zu levels, score %d, "
                    "max rank %d, %d ships lost\n",
                    name, secs, static_cast<long long>(s.ticks), s.ticks / 3600.0, s.levels.size(), s.score_at_ending,
                    s.max_rank, s.ships_lost);
        std::printf("[ pilot    ] %s: sub-bosses beaten in worlds", name);
        for (int w : s.subbosses_defeated) std::printf(" %d", w + 1);
        std::printf("\n");
        for (const std::string& l : s.aftermath) std::printf("[ pilot    ]   %s\n", l.c_str());
        return s;
    }

    // What every run to the end must show.
    static void expect_whole_run(const PilotSummary& s, int difficulty) {
        ASSERT_TRUE(s.ok) << s.error;
        EXPECT_EQ(s.worlds_entered, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(s.bosses_defeated, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(s.endings, 1);
        EXPECT_TRUE(s.back_at_main_menu);
        // The run's totals are what the results screens showed.
        EXPECT_EQ(s.score_at_ending, s.gain_sum);
        EXPECT_EQ(s.levels_completed_at_ending, s.levels_counted);
        EXPECT_EQ(s.rank_cap_violations, 0);
        EXPECT_LE(s.max_rank, difficulty + 2);
        EXPECT_GT(s.max_rank, 0);
        // Every level of a world is played before the next world's.
        for (size_t i = 1; i < s.levels.size(); ++i) EXPECT_GE(s.levels[i].world, s.levels[i - 1].world);
        ASSERT_FALSE(s.aftermath.empty());
        EXPECT_EQ(s.aftermath.back(), "VERDICT                   CHEATER (--/25)");
    }
};

struct EachDifficulty : WholeGame, testing::WithParamInterface<int> {};

TEST_P(EachDifficulty, NewGameToTheMainMenuAfterTheEnding) {
    const int d = GetParam();
    PilotOptions o;
    o.difficulty = d;
    o.seed = static_cast<unsigned>(100 + d);
    PilotSummary s = play(o, ("difficulty " + std::to_string(d)).c_str());
    expect_whole_run(s, d);
    // A world-story page after each of the first five worlds, read in order.
    EXPECT_EQ(s.story_pages, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(s.ships_lost, 0);
    EXPECT_EQ(s.game_overs, 0);
    EXPECT_EQ(s.aftermath.size(), 6u);
    EXPECT_EQ(s.secrets.size(), 5u);
    // Back at the main menu the run is over and the unlocks are in the file.
    HiscoreFile f;
    ASSERT_NE(hiscore_read_stored(&f), HISCORE_SHORT);
    EXPECT_EQ(f.unlocked[CHEAT_GENOCIDE], 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, EachDifficulty, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& i) { return "d" + std::to_string(i.param); });

TEST_F(WholeGame, ArcadeWithCoinsALostShipInsertCoinAndContinue) {
    PilotOptions o;
    o.difficulty = 2;
    o.seed = 7;
    o.arcade = true;
    o.coins = 1;
    o.lose_ships_in_world = 1;
    PilotSummary s = play(o, "arcade");
    expect_whole_run(s, 2);
    // The one credit paid for the run; the last ship lost in world 2 ended it; a coin on INSERT
    // COIN and CONTINUE took it on from that world's start.
    EXPECT_GE(s.ships_lost, 4);
    EXPECT_EQ(s.game_overs, 1);
    EXPECT_EQ(s.coins_inserted, 2);
    EXPECT_EQ(s.continues_taken, 1);
    EXPECT_TRUE(s.story_pages.empty());
    EXPECT_TRUE(s.secrets.empty());  // arcade mode shows no secrets
}

TEST_F(WholeGame, SavesOnEachWorldsMapClosesTheGameAndLoadsItToGoOn) {
    PilotOptions o;
    o.difficulty = 2;
    o.seed = 11;
    o.save_on_each_map = true;
    PilotSummary s = play(o, "save and load");
    expect_whole_run(s, 2);
    EXPECT_EQ(s.saves, 6);
    EXPECT_EQ(s.loads, 6);
    EXPECT_EQ(s.story_pages, (std::vector<int>{1, 2, 3, 4, 5}));
    // A saved game loads once: after the last load the file is gone.
    EXPECT_FALSE(file_exists("resource/snapshot.qar"));
}

}  // namespace
