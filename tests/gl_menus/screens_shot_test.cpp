// Every menu screen as drawn, kept as PNG pictures, with a few pixels checked per picture: the
// selected button's highlight, the panel's frame and a line of text.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/res.h"
#include "game/hiscore.h"
#include "support/menu_fixture.h"
#include "support/support.h"

namespace {

int brightness(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return p[0] + p[1] + p[2];
}

// Whether some pixel of the rectangle is brighter than `over` (a text line, a button label ...).
bool any_bright(const Image& img, int x0, int y0, int x1, int y1, int over = 300) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (brightness(img, x, y) > over) return true;
    return false;
}

// The mean brightness of a rectangle.
int mean(const Image& img, int x0, int y0, int x1, int y1) {
    long sum = 0, n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            sum += brightness(img, x, y);
            ++n;
        }
    return static_cast<int>(sum / n);
}

std::string rgb(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d,%d): %d %d %d", x, y, p[0], p[1], p[2]);
    return buf;
}

struct MenuShots : MenuTest {
    TempDir dir;
    void SetUp() override {
        MenuTest::SetUp();
        // The game's data set, seen through links, so that a saved game can come and go here.
        std::string cmd = "mkdir -p '" + dir.file("resource") + "' && for f in '" SOLVAR_BINARY_DIR
                          "'/resource/*; do ln -s \"$f\" '" +
                          dir.file("resource") + "'/; done";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        g_phase = 0;
        g_fade_alpha = 0;
        g_cfg_dynamic_resources = 0;
        for (int i = 0; i < 10; ++i) {
            HiscoreEntry& e = g_hiscores[i];
            std::memset(e.name, 0, sizeof e.name);
            std::snprintf(e.name, sizeof e.name, "PILOT %d", i + 1);
            e.score = static_cast<uint32_t>(100000 - 9000 * i);
            e.rank = static_cast<uint8_t>(5 - i / 2);
        }
    }
    void TearDown() override {
        std::remove(dir.file("resource/snapshot.qar").c_str());
        MenuTest::TearDown();
    }
    void saved_game(bool present) {
        if (present)
            write_file(dir.file("resource/snapshot.qar"), "x");
        else
            std::remove(dir.file("resource/snapshot.qar").c_str());
    }
    // The screen's backdrop, then the menu as the frame function draws it (no tick: nothing moves).
    static void draw(FrameFn screen) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        if (screen == screen_main_menu) draw_main_menu_backdrop();
        if (screen == screen_game_over) draw_game_over_backdrop();
        g_tick = 0;
        gui_update(0);
    }
    static Image shot(const char* name, FrameFn screen, int32_t state, int32_t left = MENU_NONE) {
        g_frame_fn = screen;
        show(state, left);
        EXPECT_EQ(g_menu_state, state);
        draw(screen);
        Image img = read_back_buffer();
        EXPECT_TRUE(write_png(artifact_path(name), img));
        return img;
    }
    // A button lit as the selection is brighter along its plate than one that is not.
    static void expect_selected_brighter(const Image& img, const char* selected, const char* other) {
        GuiElement* a = find(selected);
        GuiElement* b = find(other);
        ASSERT_NE(a, nullptr) << selected;
        ASSERT_NE(b, nullptr) << other;
        ASSERT_EQ(g_menu_selected, a);
        int ma = mean(img, static_cast<int>(a->x + 4), static_cast<int>(a->y + 3), static_cast<int>(a->x + 20),
                      static_cast<int>(a->y + 8));
        int mb = mean(img, static_cast<int>(b->x + 4), static_cast<int>(b->y + 3), static_cast<int>(b->x + 20),
                      static_cast<int>(b->y + 8));
        EXPECT_GT(ma, mb + 20) << selected << " " << ma << " vs " << other << " " << mb;
    }
    // The panel's outline runs along its left side, bluish white.
    static void expect_panel(const Image& img, int x, int y, int h) {
        int px = x + 8, py = y + h / 2;
        bool found = false;
        for (int dx = -1; dx <= 1; ++dx) {
            const uint8_t* p = img.at(px + dx, py);
            if (p[2] > 200 && p[0] > 150) found = true;
        }
        EXPECT_TRUE(found) << rgb(img, px, py);
        // Inside it the backdrop is darkened.
        EXPECT_LT(brightness(img, px + 20, py), 200) << rgb(img, px + 20, py);
    }
};

}  // namespace

TEST_F(MenuShots, MainMenus) {
    saved_game(false);
    Image plain = shot("menu_main.png", screen_main_menu, MENU_MAIN);
    expect_selected_brighter(plain, "NEW GAME", "OPTIONS");
    EXPECT_EQ(find("OPTIONS")->y, 100);
    EXPECT_TRUE(any_bright(plain, 500, 2, 610, 24)) << "title";
    EXPECT_TRUE(any_bright(plain, 10, 460, 400, 478, 150)) << "help line (still sliding in)";
    EXPECT_TRUE(any_bright(plain, 120, 402, 340, 440, 250)) << "maker's notice";

    saved_game(true);
    Image saved = shot("menu_main_saved.png", screen_main_menu, MENU_MAIN);
    expect_selected_brighter(saved, "NEW GAME", "LOAD GAME");
    EXPECT_EQ(find("OPTIONS")->y, 150);
    // A sixth button where the plain menu has none.
    EXPECT_GT(mean(saved, 490, 303, 620, 308), mean(plain, 490, 303, 620, 308) + 20);

    g_cfg_arcade_mode = 1;
    Image arcade = shot("menu_main_arcade.png", screen_main_menu, MENU_MAIN);
    EXPECT_TRUE(any_bright(arcade, 220, 398, 420, 430, 250)) << "notice, centred";
    EXPECT_FALSE(any_bright(arcade, 480, 60, 630, 80, 600)) << "no button column";
    g_cfg_arcade_mode = 0;
}

TEST_F(MenuShots, PauseDialogs) {
    struct Case {
        const char* file;
        FrameFn screen;
        int32_t left;
        const char* selected;
        const char* other;
        bool panel;
        int title_x;
    };
    const Case cases[] = {
        {"menu_pause_level.png", screen_level, MENU_NONE, "RESUME", "WORLD MAP", true, 320},
        {"menu_pause_tutorial.png", screen_tutorial, MENU_NONE, "RESUME", "EXIT", true, 320},
        {"menu_pause_main.png", screen_main_menu, MENU_MAIN, "NO", "YES", false, 555},
        {"menu_pause_world_map.png", screen_world_map, MENU_SAVE_EXIT, "SAVE/EXIT", "NO", false, 555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Image img = shot(c.file, c.screen, MENU_PAUSE, c.left);
        expect_selected_brighter(img, c.selected, c.other);
        if (c.panel) {
            expect_panel(img, 10, 100, 280);
            EXPECT_TRUE(any_bright(img, c.title_x - 80, 125, c.title_x + 80, 150)) << "title";
        } else {
            EXPECT_TRUE(any_bright(img, c.title_x - 60, 2, c.title_x + 60, 24)) << "title";
        }
    }
}

TEST_F(MenuShots, DifficultyCreditsTopTen) {
    Image diff = shot("menu_new_game.png", screen_main_menu, MENU_NEW_GAME, MENU_EXIT_TUTORIAL);
    expect_selected_brighter(diff, "TUTORIAL", "EASY");
    EXPECT_TRUE(any_bright(diff, 500, 2, 610, 24)) << "title";

    Image credits = shot("menu_credits.png", screen_main_menu, MENU_CREDITS, MENU_MAIN);
    expect_panel(credits, 10, 10, 440);
    // The block is centred on y 225, 20 units a line: the first line near 65, the last near 385.
    EXPECT_TRUE(any_bright(credits, 150, 58, 320, 74)) << "first line of the credits";
    EXPECT_TRUE(any_bright(credits, 100, 378, 370, 394)) << "last line of the credits";

    Image top = shot("menu_top_ten.png", screen_main_menu, MENU_TOP_TEN, MENU_MAIN);
    expect_panel(top, 10, 10, 440);
    EXPECT_TRUE(any_bright(top, 40, 138, 160, 156)) << "the best name";
    // Each row's rank badge sits on the centre of the row: rank 5 is drawn green.
    const uint8_t* badge = top.at(240, 147);
    EXPECT_GT(badge[1], badge[0]) << rgb(top, 240, 147);
}

TEST_F(MenuShots, GiveUpContinueCoinAndStory) {
    Image give_up = shot("menu_give_up.png", screen_level, MENU_GIVE_UP, MENU_PAUSE);
    expect_selected_brighter(give_up, "NO", "YES");
    expect_panel(give_up, 10, 100, 280);
    EXPECT_TRUE(any_bright(give_up, 220, 125, 420, 150)) << "REALLY GIVE UP?";

    Image cont = shot("menu_continue.png", screen_game_over, MENU_CONTINUE);
    expect_selected_brighter(cont, "CONTINUE", "RESTART");
    expect_panel(cont, 10, 50, 380);
    EXPECT_TRUE(any_bright(cont, 200, 75, 440, 90)) << "the continue question's first line";

    g_cfg_arcade_mode = 1;
    g_arcade_countdown = 600;
    Image coin = shot("menu_insert_coin.png", screen_game_over, MENU_INSERT_COIN);
    expect_panel(coin, 100, 100, 280);
    EXPECT_TRUE(any_bright(coin, 240, 285, 400, 305)) << "INSERT COIN";
    EXPECT_TRUE(any_bright(coin, 240, 235, 400, 255)) << "the countdown";
    g_cfg_arcade_mode = 0;

    g_world = 3;
    Image story = shot("menu_world_story.png", screen_world_map, MENU_WORLD_STORY);
    expect_panel(story, 10, 10, 440);
    EXPECT_TRUE(any_bright(story, 120, 60, 350, 80)) << "the page title";
    EXPECT_NE(g_menu_selected, nullptr);
}

namespace {
Image s_panel;
int s_pass = 0;
// The panel is drawn over the screen as it stands and flipped before its first wait: the picture
// is what that flip put on the screen.
void panel_pass() {
    g_timer_tick = 1;
    if (s_pass == 0) s_panel = read_window();
    if (s_pass == 25) key[KEY_ESC] = 1;  // scanning opens after 20 ticks
    if (s_pass == 40) key[KEY_ESC] = 0;
    if (s_pass > 3000) g_quit = 1;     // fail rather than hang
    ++s_pass;
}
}  // namespace

TEST_F(MenuShots, CapturePanelOverTheKeyRows) {
    g_frame_fn = screen_main_menu;
    g_menu_state = MENU_KEYBOARD;
    ASSERT_EQ(install_keyboard(), 0);  // key names come from the keyboard driver
    g_input_devices = INPUT_KEYBOARD;
    const ControlId rows[] = {CTL_UP, CTL_DOWN, CTL_LEFT, CTL_RIGHT};
    for (int i = 0; i < 4; ++i) {
        g_menu_edit_codes[rows[i]] = CTL_KEYBOARD | static_cast<uint32_t>(KEY_A + i);
        gui_add(GUI_KEY_ROW, g_menu_labels[94 + i], 40, 60.0f + 30 * i, 400, 15, i, gui_tag(rows[i]));
    }
    g_menu_edit_codes[CTL_RIGHT] = g_menu_edit_codes[CTL_UP];  // a duplicate shows red
    g_menu_selected = find("LEFT");
    for (int i = 0; i < 20; ++i) tick();
    draw(screen_main_menu);
    Image rows_img = read_back_buffer();
    EXPECT_TRUE(write_png(artifact_path("menu_key_rows.png"), rows_img));
    // UP and RIGHT share a key: their key names are red, DOWN's is green.
    auto reddest = [](const Image& img, int y) {
        int best = 0;
        for (int x = 380; x <= 440; ++x)
            for (int yy = y; yy < y + 14; ++yy) {
                const uint8_t* p = img.at(x, yy);
                best = std::max(best, p[0] - p[1]);
            }
        return best;
    };
    EXPECT_GT(reddest(rows_img, 60), 80);
    EXPECT_GT(reddest(rows_img, 150), 80);
    EXPECT_LT(reddest(rows_img, 90), 30);

    s_pass = 0;
    g_gui_capture_pass = panel_pass;
    gui_activate(find("LEFT"));
    g_gui_capture_pass = nullptr;
    g_input_devices = 0;
    remove_keyboard();
    EXPECT_EQ(g_quit, 0);
    g_quit = 0;
    EXPECT_EQ(g_menu_edit_codes[CTL_LEFT], CTL_KEYBOARD | static_cast<uint32_t>(KEY_C));  // cancelled
    ASSERT_EQ(s_panel.w, 640);
    EXPECT_TRUE(write_png(artifact_path("menu_capture_panel.png"), s_panel));
    expect_panel(s_panel, 10, 100, 240);
    EXPECT_GT(reddest(s_panel, 60), 80) << "the UP row above the panel";
    EXPECT_TRUE(any_bright(s_panel, 150, 135, 310, 150)) << "REDEFINING";
    EXPECT_TRUE(any_bright(s_panel, 150, 155, 310, 170)) << "the control's name";
    EXPECT_TRUE(any_bright(s_panel, 100, 280, 360, 295)) << "PRESS \"ESC\" TO CANCEL";
}
