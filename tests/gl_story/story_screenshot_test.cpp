// The story screens and the tutorial as drawn: the intro's logo and a text page, an ending page,
// AFTERMATH and UNLOCKED SECRETS over the sepia screen, and each tutorial exercise with its
// overlay, kept as PNG pictures and checked at a few pixels.
#include <GL/gl.h>

#include <cstdio>
#include <functional>

#include "game/tutorial.h"
#include "support/support.h"
#include "unit_story/story_fixture.h"

namespace {

struct StoryShots : StoryTest {
    void SetUp() override {
        StoryTest::SetUp();
        g_input_devices = 0;  // no keyboard installed here: the control hints name no key
        g_cfg_enviro_effects = 0;
    }

    // One frame that carries a tick, read back before the flip.
    Image shot(std::initializer_list<int> held = {}) {
        g_timer_tick = 1;
        frame_begin();
        for (int c : held) g_controls[c].active = 1;
        g_frame_fn();
        Image img = read_back_buffer();
        frame_end();
        release_controls();
        return img;
    }
    void run_until(const std::function<bool()>& done, int limit = 5000) {
        for (int i = 0; i < limit && !done(); ++i) step(true);
        ASSERT_TRUE(done());
    }
    static std::string rgb(const Image& img, int x, int y) {
        const uint8_t* p = img.at(x, y);
        char buf[48];
        std::snprintf(buf, sizeof buf, "(%d,%d): %d %d %d", x, y, p[0], p[1], p[2]);
        return buf;
    }
    // Pixels in the rectangle that pass the test.
    static int count(const Image& img, int x1, int y1, int x2, int y2, const std::function<bool(const uint8_t*)>& f) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (f(img.at(x, y))) ++n;
        return n;
    }
    static bool white(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
    static bool red(const uint8_t* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; }
    static bool pale_blue(const uint8_t* p) { return p[2] > 200 && p[0] > 150 && p[1] > 150; }
    static bool held_page() { return g_story_phase == 1 && g_story_fade > 20; }
};

}  // namespace

TEST_F(StoryShots, IntroLogoAndATextPage) {
    game_set_screen(SCREEN_INTRO);
    run_until([] { return g_story_page == 0 && g_story_phase == 1 && g_story_fade > 20; });
    Image logo = shot();
    EXPECT_TRUE(write_png(artifact_path("intro_logo.png"), logo));
    // The backdrop: dark red along the top, orange towards y 240, black at the bottom.
    const uint8_t* top = logo.at(3, 2);
    EXPECT_GT(top[0], 100) << rgb(logo, 3, 2);
    EXPECT_LT(top[1], 60) << rgb(logo, 3, 2);
    const uint8_t* mid = logo.at(3, 238);
    EXPECT_GT(mid[0], 200) << rgb(logo, 3, 238);
    EXPECT_GT(mid[1], 90) << rgb(logo, 3, 238);
    EXPECT_LT(mid[2], 60) << rgb(logo, 3, 238);
    EXPECT_GT(count(logo, 0, 460, 80, 479, [](const uint8_t* p) { return p[0] + p[1] + p[2] < 20; }), 1500);
    const AnimationFrame* f = hud_frame(res_slot_get(&g_slot_pc_logo), 0);
    ASSERT_NE(f, nullptr);

    // Page 3: five lines at 200, 220, 240, 260 and 280, nothing between the block and y 170.
    g_story_page = 3;
    g_story_phase = 0;
    g_story_fade = 640;
    run_until([] { return g_story_page == 3 && held_page(); });
    Image page = shot();
    EXPECT_TRUE(write_png(artifact_path("intro_page3.png"), page));
    for (int y : {200, 220, 240, 260, 280})
        EXPECT_GT(count(page, 100, y - 6, 540, y + 6, white), 20) << "line at " << y;
    EXPECT_LT(count(page, 100, 150, 540, 180, white), 5);  // a decoration spark at most
}

TEST_F(StoryShots, AnEndingPageThenAftermathAndUnlockedSecrets) {
    game_set_screen(SCREEN_ENDING);
    g_story_page = 5;  // "CONGRATULATIONS!"
    run_until(held_page);
    Image page = shot();
    EXPECT_TRUE(write_png(artifact_path("ending_page5.png"), page));
    EXPECT_GT(count(page, 200, 232, 440, 248, white), 40);
    EXPECT_EQ(count(page, 200, 200, 440, 225, white), 0);

    // The preview's numbers: 20 points, GOOD, unlock level 3.
    g_score = 370000;
    g_levels_completed = 58;
    g_accuracy_sum = 33;
    g_accuracy_samples = 33;
    for (uint8_t& u : g_unlocked) u = 0;
    g_story_page = 13;
    g_story_phase = 0;
    run_until([] { return g_story_page == 15 && g_menu_state == MENU_AFTERMATH && g_menu_fade == 100; });
    Image after = shot();
    EXPECT_TRUE(write_png(artifact_path("aftermath.png"), after));
    // Sepia in the middle band, black towards the top and bottom edges.
    const uint8_t* s = after.at(3, 240);
    EXPECT_NEAR(s[0], 169, 3) << rgb(after, 3, 240);
    EXPECT_NEAR(s[1], 133, 3) << rgb(after, 3, 240);
    EXPECT_NEAR(s[2], 75, 3) << rgb(after, 3, 240);
    const uint8_t* edge = after.at(3, 1);
    EXPECT_LT(edge[0] + edge[1] + edge[2], 20) << rgb(after, 3, 1);
    // The five lines in white, the verdict line in green.
    for (int y : {125, 175, 225, 275, 325}) EXPECT_GT(count(after, 120, y - 8, 520, y + 8, white), 20) << y;
    EXPECT_GT(count(after, 120, 367, 520, 383, [](const uint8_t* p) { return p[1] > 200 && p[0] < 180; }), 20);

    step(true, {CTL_ACTION});  // NEXT
    run_until([] { return g_menu_state == MENU_SECRETS && g_menu_fade == 100 && g_menu_request == MENU_NONE; });
    Image secrets = shot();
    EXPECT_TRUE(write_png(artifact_path("unlocked_secrets.png"), secrets));
    // Two requirements in red, three names in white.
    for (int y : {140, 190}) {
        EXPECT_GT(count(secrets, 120, y - 8, 520, y + 8, [](const uint8_t* p) { return p[0] > 200 && p[1] < 160 && p[2] < 160; }), 20) << y;
        EXPECT_EQ(count(secrets, 120, y - 8, 520, y + 8, white), 0) << y;
    }
    for (int y : {240, 290, 340}) EXPECT_GT(count(secrets, 120, y - 8, 520, y + 8, white), 20) << y;
}

TEST_F(StoryShots, EachTutorialExerciseWithItsOverlay) {
    g_screen = 255;
    game_set_screen(SCREEN_MAIN_MENU);
    menu_open_tutorial();
    run_until([] { return g_frame_fn == screen_tutorial && g_menu_state == MENU_TUTORIAL_PAGE && g_menu_fade == 100; });
    for (int exercise : {3, 5, 9, 11, 14, 18}) {
        SCOPED_TRACE(exercise);
        g_tutorial_step = exercise - 1;
        menu_tutorial_next();
        run_until([] { return g_menu_state == MENU_NONE && g_menu_request == MENU_NONE; });
        if (!g_player) {
            run_until([] { return g_menu_state == MENU_RESPAWN && g_screen_ticks > 299; });
            step(true, {CTL_ACTION});
            run_until([] { return g_menu_state == MENU_NONE && g_menu_request == MENU_NONE && g_player; });
        }
        // With several objectives, flag 0 met shows one line red and leaves the exercise open.
        const bool several = exercise == 3 || exercise == 5 || exercise == 11;
        if (several) g_tutorial_goals[0] = 1;
        for (int i = 0; i < 60; ++i) step(true);
        Image img = shot();
        char name[64];
        std::snprintf(name, sizeof name, "tutorial_step%d.png", exercise);
        EXPECT_TRUE(write_png(artifact_path(name), img));
        EXPECT_EQ(g_tutorial_glow, tutorial_goals_met(exercise) ? 0 : 100);
        if (!tutorial_goals_met(exercise)) {
            // "OBJECTIVES" and "CONTROLS" in pale blue at y 290, the lists slid fully in.
            EXPECT_GT(count(img, 10, 286, 110, 300, pale_blue), 10);
            EXPECT_GT(count(img, 530, 286, 630, 300, pale_blue), 10);
            // The met line in red: flag 0 is the second line in step 3 and 11, the first in step 5.
            int met_row = exercise == 3 || exercise == 11 ? 340 : 320;
            int open_row = !several ? 320 : exercise == 5 ? 340 : 320;
            if (several) {
                EXPECT_GT(count(img, 10, met_row - 2, 250, met_row + 14, red), 10);
            }
            EXPECT_GT(count(img, 10, open_row - 2, 250, open_row + 14, pale_blue), 10);
        }
        // The headline at the bottom.
        EXPECT_GT(count(img, 100, 455, 540, 479, [](const uint8_t* p) { return p[2] > 200; }), 20);
    }
}
