// The long runs in their shortened form: the real engine, game start-up and main loop with the
// clock injected (tests/support/soak.h), 16 and 70 game minutes, sampled every game minute,
// with the window up but nothing drawn, so that they take seconds (the software renderer would
// make a game minute cost half a minute). They fail when resident memory grows by more than a
// stated bound after the first run, or when the live entities, the menu elements, the flash
// texts or the sound clips pile up. bench/soak runs the full hour, drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/level_fixture.h"
#include "support/soak.h"
#include "support/support.h"

namespace {

// Resident memory may move by this much after the first run (allocator caches, the driver's
// buffers, the sanitizer's quarantine topping up); a leak of a record, an element or a clip per
// run or per screen change goes well past it over the runs that follow.
constexpr long kGrowthBoundKb = 6 * 1024;

// What a screen holds at most when nothing piles up: the intro's decorations, a level's
// enemies and effects, one menu, the clips of one screen.
constexpr int kMaxEntities = 1500;
constexpr int kMaxGui = 120;
constexpr int kMaxFlashes = 40;
constexpr int kMaxClips = 40;

void print_samples(const soak::Result& r) {
    for (const soak::Sample& s : r.samples) {
        printf("[ sample   ] ");
        soak::print_sample(stdout, s);
    }
}

void check_bounds(const soak::Result& r) {
    for (const soak::Sample& s : r.samples) {
        SCOPED_TRACE("minute " + std::to_string(s.minute) + " on " + s.screen);
        EXPECT_LE(s.entities, kMaxEntities);
        EXPECT_GE(s.pool, 0);
        EXPECT_LE(s.pool, 10000);
        EXPECT_LE(s.gui, kMaxGui);
        EXPECT_LE(s.flashes, kMaxFlashes);
        EXPECT_LE(s.clips, kMaxClips);
    }
    long base = -1;
    long growth = soak::growth_after_first_run_kb(r.samples, &base);
    ASSERT_GE(base, 0) << "no run finished";
    EXPECT_LE(growth, kGrowthBoundKb) << "resident memory after the first run: " << base << " KB";
    printf("[ memory   ] after the first run %ld KB, growth %ld KB (bound %ld KB)\n", base, growth, kGrowthBoundKb);
}

// The clips are loaded, started, faded and freed as in the game, on streams that take nothing:
// on a real device (even ALSA's null one) the time-compressed game would decode every track
// and effect many times faster than it plays, which makes a game minute cost seconds.
void silent_sound() { SilentAudio::install(); }

// Either mode as these tests run it: undrawn, silent, on the build's archives.
soak::Options quiet(soak::Mode mode, int minutes, unsigned seed) {
    soak::Options opt;
    opt.mode = mode;
    opt.minutes = minutes;
    opt.seed = seed;
    opt.pilot.seed = seed;
    opt.draw = false;
    opt.data_dir = SOLVAR_BINARY_DIR;
    opt.sound = false;
    opt.after_start = silent_sound;
    return opt;
}

struct Soak : testing::Test {
    // The long run opens the engine's own window: the test program's goes first.
    void SetUp() override { test_close_window(); }
    void TearDown() override { ogg_set_backend(nullptr); }
};

}  // namespace

// The arcade attract cycle with nobody at the controls: intro, main menu, top ten, intro again,
// each left by its own timeout; about two game minutes a cycle, seven of them.
TEST_F(Soak, ArcadeAttractCycleHoldsItsMemory) {
    soak::Options opt = quiet(soak::ATTRACT, 16, 11);
    soak::Result r = soak::run(opt);
    ASSERT_TRUE(r.started) << r.error;
    print_samples(r);
    ASSERT_EQ(static_cast<int>(r.samples.size()), opt.minutes + 1);
    // The music is loaded and played: a clip is held while a screen plays its track.
    bool clips = std::any_of(r.samples.begin(), r.samples.end(), [](const soak::Sample& s) { return s.clips > 0; });
    EXPECT_TRUE(clips) << "no music clip was ever loaded";
    EXPECT_GE(r.runs, 3) << "the cycle did not come round by its timeouts";
    // Every screen of the cycle was seen.
    for (const char* name : {"intro", "main_menu"}) {
        bool seen = std::any_of(r.samples.begin(), r.samples.end(),
                                [&](const soak::Sample& s) { return std::string(s.screen) == name; });
        EXPECT_TRUE(seen) << name;
    }
    // No run was ever started: no level, no map.
    for (const soak::Sample& s : r.samples) EXPECT_TRUE(std::string(s.screen) == "intro" || s.screen == std::string("main_menu")) << s.screen;
    check_bounds(r);
}

// The test pilot playing whole runs back to back in the game's main loop: new game, every
// world's levels on the way to its sub-boss and boss, results, the world stories, the ending,
// the verdict, the main menu again; about half an hour of game time a run, the difficulties in
// turn, two runs and part of a third.
TEST_F(Soak, PilotRunsBackToBackHoldTheirMemory) {
    soak::Options opt = quiet(soak::PILOT, 70, 12);
    soak::Result r = soak::run(opt);
    ASSERT_TRUE(r.started) << r.error;
    print_samples(r);
    ASSERT_GE(r.pilot_runs.size(), 2u);
    for (size_t i = 0; i < r.pilot_runs.size(); ++i) {
        const PilotSummary& p = r.pilot_runs[i];
        SCOPED_TRACE("run " + std::to_string(i + 1));
        printf("[ pilot    ] run %zu: %lld ticks, %zu levels, %zu bosses, score %d\n", i + 1,
               static_cast<long long>(p.ticks), p.levels.size(), p.bosses_defeated.size(), p.score_at_ending);
        EXPECT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.bosses_defeated, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(p.endings, 1);
        EXPECT_TRUE(p.back_at_main_menu);
        EXPECT_EQ(p.rank_cap_violations, 0);
    }
    check_bounds(r);
}
