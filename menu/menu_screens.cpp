// The menu screens: the builder of every menu state and the actions that only request a state.
// Each screen is a table of rows in creation order (the list holds the newest first, so a row
// later in a table is drawn beneath the rows before it); its preselection is a rule beside it.
#include <allegro.h>

#include <vector>

#include "engine/ctl.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/screen.h"
#include "game/store.h"
#include "menu/gui.h"
#include "menu/menu.h"

// These are zero at start, as globals.
uint8_t g_unlocked[10];
uint8_t g_cheats_enabled[10];

namespace {

// Each help array ends in nullptr, as the help line needs.
typedef const char* const Help[];

Help kHelpNewGame = {"Start a new game or the tutorial.", nullptr};
Help kHelpLoadGame = {"Load a previously saved game.", "Note that a saved game can only..", "..be loaded once!", nullptr};
Help kHelpOptions = {"Change audio, video and control options.", nullptr};
Help kHelpTopTen = {"Check out the high scores.", nullptr};
Help kHelpCredits = {"The name(s) behind SOLVAR.", nullptr};
Help kHelpExit = {"Exit SOLVAR. This is a big no-no.", nullptr};
Help kHelpResume = {"Resume current game.", nullptr};
Help kHelpPauseWorldMap = {"Give up and return to the world map.", "Giving up is not recommended.",
                           "It will reduce your score and rank!", nullptr};
Help kHelpResumeTutorial = {"Resume tutorial.", nullptr};
Help kHelpExitTutorial = {"Exit tutorial.", nullptr};
Help kHelpStay = {"Stay a while.. stay - forever!", nullptr};
Help kHelpQuitYes = {"Winners do not quit, you hear?", "It seems that you are hesitating..",
                     "Just select \"NO\" and do the right thing.", "You know you want to.", "I know you want to.",
                     "...", "..please?", nullptr};
Help kHelpSaveExit = {"Save current progress and exit.", nullptr};
Help kHelpMainMenu = {"Return to the main menu.", nullptr};
Help kHelpTutorial = {"To help you get started, the tutorial is", "a quick peek at controls and the game.", nullptr};
Help kHelpEasy = {"A walk in the park. Rundown:", "- enemies pose little threat", "- rank is capped to C", nullptr};
Help kHelpNormal = {"That is more like it. Rundown:", "- enemies shoot to kill", "- rank is capped to B", nullptr};
Help kHelpHard = {"For those who have a death wish. Rundown:", "- enemies make you cry for mercy", "- no rank cap",
                  nullptr};
// The second line is the version line, shown while MAIN MENU on the credits screen is selected.
const char* const kHelpCreditsBack[] = {"Return to the main menu.", g_menu_version_line, nullptr};
Help kHelpGiveUpYes = {"Give up and return to the world map.", "Rank will be reduced by one.",
                       "Score will be reduced by 10 percent.", nullptr};
Help kHelpContinue = {"Continue from the beginning..", "..of the current world.", nullptr};
Help kHelpRestart = {"Restart from world 1 with..", "..all your continues intact.", "This is effectively a new game.",
                     nullptr};
Help kHelpGiveUpRun = {"Give up and return to main menu.", nullptr};
Help kHelpNext = {"Enter the fray!", nullptr};

// One element of a screen table. A text block's lines come as `lines` in place of a label.
struct Row {
    // One of the GUI_ element types.
    uint8_t type;
    const char* label;
    float x, y, w, h;
    // Navigation order among selectable elements; gui_select_prev and gui_select_next compare it.
    int32_t index;
    MenuAction fn = nullptr;
    const char* const* help = nullptr;
    // When set, this replaces the label entirely, for a GUI_TEXT_BLOCK.
    const char* const* lines = nullptr;
};

GuiElement* add(const Row& r, float dy = 0) {
    // A label goes through menu_label, so the element points at the table's copy when there is
    // one. dy shifts the row vertically only.
    const void* label = r.lines ? static_cast<const void*>(r.lines) : menu_label(r.label);
    return gui_add(r.type, label, r.x, r.y + dy, r.w, r.h, r.index, gui_action_value(r.fn), r.help);
}

// Builds the rows in order; the elements come back by row.
template <size_t N>
std::vector<GuiElement*> add_rows(const Row (&rows)[N]) {
    // Index k of the result is row k of the table, which is how builders preselect a row by its
    // place.
    std::vector<GuiElement*> out;
    for (const Row& r : rows) out.push_back(add(r));
    return out;
}

// The shared help line along the bottom of the full-screen menus.
constexpr Row kHelpLine = {GUI_HELP_LINE, nullptr, 10, 460, 620, 20, 7};

void request(int32_t s) { g_menu_request = s; }

// ---- MENU_MAIN

const Row kArcadeMain[] = {
    {GUI_BUTTON, nullptr, 700, 50, 50, 40, 0, menu_hidden_new_game},
    {GUI_TEXT_CENTER, g_menu_notice[0], 320, 400, 150, 15, 2},
    {GUI_TEXT_CENTER, g_menu_notice[1], 320, 420, 150, 15, 2},
};

// The rows as laid out with a saved game; without one LOAD GAME is left out and the buttons
// below it move up by 50.
struct MainRow {
    Row row;
    bool moves;
};
const MainRow kMain[] = {
    {{GUI_BUTTON, "NEW GAME", 480, 50, 150, 40, 0, menu_open_new_game, kHelpNewGame}, false},
    {{GUI_BUTTON, "LOAD GAME", 480, 100, 150, 40, 1, menu_load_game, kHelpLoadGame}, false},
    {{GUI_BUTTON, "OPTIONS", 480, 150, 150, 40, 2, menu_open_options, kHelpOptions}, true},
    {{GUI_TEXT_CENTER, g_menu_notice[0], 230, 410, 150, 15, 3}, false},
    {{GUI_TEXT_CENTER, g_menu_notice[1], 230, 430, 150, 15, 3}, false},
    {{GUI_BUTTON, "TOP TEN", 480, 200, 150, 40, 3, menu_open_top_ten, kHelpTopTen}, true},
    {{GUI_BUTTON, "CREDITS", 480, 250, 150, 40, 4, menu_open_credits, kHelpCredits}, true},
    {{GUI_TEXT_CENTER, "MAIN MENU", 555, 10, 0, 0, 5}, false},
    {{GUI_BUTTON_BACK, "EXIT", 480, 300, 150, 40, 5, menu_open_pause, kHelpExit}, true},
    {kHelpLine, false},
};
// These are positions in kMain, not button indices. TOP TEN is 5 because the two notice rows sit
// at 3 and 4.
enum { kMainNewGame = 0, kMainLoadGame = 1, kMainOptions = 2, kMainTopTen = 5, kMainCredits = 6, kMainExit = 8 };

// The button to preselect by the state being left.
int main_preselect(int32_t left) {
    switch (left) {
        case MENU_OPTIONS: return kMainOptions;
        case MENU_PAUSE: return kMainExit;
        case MENU_CREDITS: return kMainCredits;
        case MENU_TOP_TEN: return kMainTopTen;
        case MENU_LOAD_GAME: return kMainLoadGame;
        default: return kMainNewGame;
    }
}

void build_main() {
    if (g_cfg_arcade_mode) {
        // The arcade main menu preselects its only button, which starts a new game only while
        // g_continues is nonzero.
        g_arcade_countdown = 600;
        g_menu_selected = add_rows(kArcadeMain)[0];
        return;
    }
    // As the load finds it: a link the player's files are not read through offers no game.
    bool saved = store_ops().exists("resource/snapshot.qar") != 0;
    GuiElement* made[sizeof kMain / sizeof kMain[0]] = {};
    for (size_t i = 0; i < sizeof kMain / sizeof kMain[0]; ++i) {
        // Without a saved game, the LOAD GAME row is skipped and leaves a null entry in `made`.
        // Each moving row shifts up by 50, for example OPTIONS from 150 to 100.
        if (i == kMainLoadGame && !saved) continue;
        made[i] = add(kMain[i].row, kMain[i].moves && !saved ? -50.0f : 0.0f);
    }
    g_menu_back = made[kMainExit];
    GuiElement* pick = made[main_preselect(g_menu_state)];
    // Preselecting LOAD GAME when it was skipped gives null, which falls back to NEW GAME.
    g_menu_selected = pick ? pick : made[kMainNewGame];
}

// ---- MENU_PAUSE, one dialog for each screen that has one

const Row kPauseLevel[] = {
    {GUI_BUTTON, "RESUME", 245, 200, 150, 40, 0, menu_resume, kHelpResume},
    {GUI_BUTTON_BACK, "WORLD MAP", 245, 250, 150, 40, 1, menu_open_give_up, kHelpPauseWorldMap},
    {GUI_TEXT_CENTER, "GAME PAUSED", 320, 130, 0, 0, 2},
    {GUI_HELP_LINE, nullptr, 60, 340, 520, 20, 7},
    {GUI_PANEL, nullptr, 10, 100, 620, 280, 0},
};
const Row kPauseTutorial[] = {
    {GUI_BUTTON, "RESUME", 245, 200, 150, 40, 0, menu_tutorial_resume, kHelpResumeTutorial},
    {GUI_BUTTON_BACK, "EXIT", 245, 250, 150, 40, 1, menu_tutorial_exit, kHelpExitTutorial},
    {GUI_TEXT_CENTER, "EXIT TUTORIAL?", 320, 130, 0, 0, 2},
    {GUI_HELP_LINE, nullptr, 60, 340, 520, 20, 7},
    {GUI_PANEL, nullptr, 10, 100, 620, 280, 0},
};
const Row kPauseMainMenu[] = {
    {GUI_BUTTON, "NO", 480, 50, 150, 40, 0, menu_open_main, kHelpStay},
    {GUI_BUTTON_BACK, "YES", 480, 100, 150, 40, 1, menu_quit, kHelpQuitYes},
    {GUI_TEXT_CENTER, "EXIT", 555, 10, 0, 0, 2},
    kHelpLine,
};
const Row kPauseWorldMap[] = {
    {GUI_BUTTON, "NO", 480, 50, 150, 40, 0, menu_open_world_map, kHelpStay},
    {GUI_BUTTON, "SAVE/EXIT", 480, 100, 150, 40, 1, menu_save_exit, kHelpSaveExit},
    {GUI_BUTTON_BACK, "YES", 480, 150, 150, 40, 2, menu_give_up, kHelpQuitYes},
    {GUI_TEXT_CENTER, "GIVE UP", 555, 10, 0, 0, 3},
    kHelpLine,
};

// Set when a build ends with no menu shown.
bool s_finish_as_none = false;

// The dialog is picked by the running frame function. Only the level pause switches input to the
// menu.
void build_pause() {
    if (g_frame_fn == screen_level) {
        g_input_mode = INPUT_MODE_MENU;
        std::vector<GuiElement*> e = add_rows(kPauseLevel);
        // NO on REALLY GIVE UP? comes back here.
        g_menu_selected = e[g_menu_state == MENU_GIVE_UP ? 1 : 0];
    } else if (g_frame_fn == screen_tutorial) {
        g_menu_selected = add_rows(kPauseTutorial)[0];
    } else if (g_frame_fn == screen_main_menu) {
        g_menu_selected = add_rows(kPauseMainMenu)[0];
    } else if (g_frame_fn == screen_world_map) {
        std::vector<GuiElement*> e = add_rows(kPauseWorldMap);
        // A failed save comes back here.
        g_menu_selected = e[g_menu_state == MENU_SAVE_EXIT ? 1 : 0];
    } else {
        // No dialog belongs to this screen: a dialog without a way out would hold the game.
        request(MENU_NONE);
        s_finish_as_none = true;
    }
}

// ---- MENU_NEW_GAME

const Row kArcadeDifficulty[] = {
    {GUI_TEXT_CENTER, "SELECT DIFFICULTY LEVEL", 320, 200, 50, 40, 0},
    {GUI_COUNTDOWN, nullptr, 320, 220, 50, 40, 0},
    {GUI_BUTTON_OK, "EASY", 245, 260, 150, 40, 0, menu_start_easy},
    {GUI_BUTTON, "NORMAL", 245, 310, 150, 40, 1, menu_start_normal},
    {GUI_BUTTON_BACK, "HARD", 245, 360, 150, 40, 2, menu_start_hard},
    {GUI_PANEL, nullptr, 100, 180, 440, 240, 0},
};
const Row kDifficultyBack = {GUI_BUTTON_BACK, "MAIN MENU", 480, 250, 150, 40, 4, menu_open_main, kHelpMainMenu};
const Row kDifficultyFirstRun[] = {
    {GUI_BUTTON_OK, "TUTORIAL", 480, 50, 150, 40, 0, menu_open_tutorial, kHelpTutorial},
    {GUI_BUTTON, "EASY", 480, 100, 150, 40, 1, menu_start_easy, kHelpEasy},
    {GUI_BUTTON, "NORMAL", 480, 150, 150, 40, 2, menu_start_normal, kHelpNormal},
    {GUI_BUTTON, "HARD", 480, 200, 150, 40, 3, menu_start_hard, kHelpHard},
};
const Row kDifficulty[] = {
    {GUI_BUTTON, "EASY", 480, 50, 150, 40, 0, menu_start_easy, kHelpEasy},
    {GUI_BUTTON, "NORMAL", 480, 100, 150, 40, 1, menu_start_normal, kHelpNormal},
    {GUI_BUTTON, "HARD", 480, 150, 150, 40, 2, menu_start_hard, kHelpHard},
    {GUI_BUTTON_OK, "TUTORIAL", 480, 200, 150, 40, 3, menu_open_tutorial, kHelpTutorial},
};
const Row kDifficultyTitle[] = {
    {GUI_TEXT_CENTER, "NEW GAME", 555, 10, 0, 0, 5},
    kHelpLine,
};

void build_new_game() {
    if (g_cfg_arcade_mode) {
        g_arcade_countdown = 960;
        // Row 3 is NORMAL, after the caption, the countdown and EASY.
        g_menu_selected = add_rows(kArcadeDifficulty)[3];
        return;
    }
    // MAIN MENU is made first and serves as the back element in both layouts.
    GuiElement* back = add(kDifficultyBack);
    g_menu_back = back;
    if (g_cfg_first_run) {
        g_menu_selected = add_rows(kDifficultyFirstRun)[0];
    } else {
        GuiElement* tutorial = add_rows(kDifficulty)[3];
        // Coming back from the tutorial preselects TUTORIAL; otherwise MAIN MENU is preselected.
        g_menu_selected = g_menu_state == MENU_EXIT_TUTORIAL ? tutorial : back;
    }
    add_rows(kDifficultyTitle);
}

// ---- MENU_CREDITS

const Row kCredits[] = {
    {GUI_TEXT_CENTER, "CREDITS", 555, 10, 0, 0, 5},
    {GUI_TEXT_BLOCK, nullptr, 235, 225, 0, 0, 5, nullptr, nullptr, g_credits_lines},
    {GUI_BUTTON_BACK, "MAIN MENU", 480, 50, 150, 40, 0, menu_open_main, kHelpCreditsBack},
    kHelpLine,
    {GUI_PANEL, nullptr, 10, 10, 450, 440, 0},
};

void build_credits() {
    std::vector<GuiElement*> e = add_rows(kCredits);
    // Row 2 is MAIN MENU, which is both back and preselection.
    g_menu_back = g_menu_selected = e[2];
}

// ---- MENU_TOP_TEN

const Row kArcadeTopTen[] = {
    {GUI_TEXT_CENTER, "THE BEST OF THE BEST", 320, 30, 0, 0, 5},
    {GUI_TEXT_LEFT, "NAME", 125, 100, 0, 0, 5},
    {GUI_BUTTON_OK, nullptr, 780, 50, 40, 40, 2, menu_open_main},
    {GUI_TEXT_CENTER, "RANK", 320, 100, 0, 0, 5},
    {GUI_TEXT_LEFT, "SCORE", 445, 100, 0, 0, 5},
};
const Row kTopTen[] = {
    {GUI_TEXT_CENTER, "TOP TEN", 555, 10, 0, 0, 5},
    {GUI_BUTTON_BACK, "BACK", 480, 50, 150, 40, 2, menu_open_main, kHelpMainMenu},
    {GUI_TEXT_CENTER, "THE BEST OF THE BEST", 230, 40, 0, 0, 5},
    {GUI_TEXT_LEFT, "NAME", 40, 100, 0, 0, 5},
    {GUI_TEXT_CENTER, "RANK", 240, 100, 0, 0, 5},
    {GUI_TEXT_LEFT, "SCORE", 370, 100, 0, 0, 5},
};

void add_score_rows(float x, float w) {
    // Ten rows 30 apart from y 140, so the last row is at 410. Each row carries its rank position
    // 0..9 as the value tag.
    for (int r = 0; r < 10; ++r) gui_add(GUI_SCORE_ROW, nullptr, x, 140.0f + 30 * r, w, 15, 7, gui_tag(r));
}

void build_top_ten() {
    if (g_cfg_arcade_mode) {
        g_arcade_countdown = 600;
        std::vector<GuiElement*> e = add_rows(kArcadeTopTen);
        add_score_rows(125, 390);
        gui_add(GUI_PANEL, nullptr, 95, 10, 450, 440, 0);
        // Row 2 is the hidden OK button, the arcade screen's only way back.
        g_menu_back = g_menu_selected = e[2];
        return;
    }
    std::vector<GuiElement*> e = add_rows(kTopTen);
    add_score_rows(40, 400);
    gui_add(GUI_PANEL, nullptr, 10, 10, 450, 440, 0);
    add(kHelpLine);
    // Row 1 is BACK.
    g_menu_back = g_menu_selected = e[1];
}

// ---- MENU_GIVE_UP

const Row kGiveUp[] = {
    {GUI_BUTTON, "NO", 245, 200, 150, 40, 0, menu_open_pause, kHelpStay},
    {GUI_BUTTON_BACK, "YES", 245, 250, 150, 40, 1, menu_give_up_confirm, kHelpGiveUpYes},
    {GUI_TEXT_CENTER, "REALLY GIVE UP?", 320, 130, 0, 0, 2},
    {GUI_HELP_LINE, nullptr, 60, 340, 520, 20, 7},
    {GUI_PANEL, nullptr, 10, 100, 620, 280, 0},
};

void build_give_up() {
    g_input_mode = INPUT_MODE_MENU;
    // The player's hull and shield are kept for later use, with 100 for each when there is no
    // player.
    g_carried_hull = g_player ? g_player->hull : 100;
    g_carried_shield = g_player ? g_player->shield : 100;
    g_menu_selected = add_rows(kGiveUp)[0];
}

// ---- MENU_CONTINUE and MENU_INSERT_COIN

const Row kArcadeContinue[] = {
    {GUI_BUTTON_OK, "CONTINUE", 245, 270, 150, 40, 0, menu_continue_world},
    {GUI_BUTTON, "RESTART", 245, 320, 150, 40, 1, menu_restart_game},
    {GUI_TEXT_BLOCK, nullptr, 320, 150, 0, 0, 2, nullptr, nullptr, g_continue_text},
    {GUI_COUNTDOWN, nullptr, 320, 220, 620, 320, 0},
    {GUI_PANEL, nullptr, 10, 80, 620, 320, 0},
};
const Row kContinue[] = {
    {GUI_BUTTON_OK, "CONTINUE", 245, 220, 150, 40, 0, menu_continue_world, kHelpContinue},
    {GUI_BUTTON, "RESTART", 245, 270, 150, 40, 1, menu_restart_game, kHelpRestart},
    {GUI_BUTTON_BACK, "GIVE UP", 245, 320, 150, 40, 2, menu_give_up, kHelpGiveUpRun},
    {GUI_TEXT_BLOCK, nullptr, 320, 120, 0, 0, 2, nullptr, nullptr, g_continue_text},
    {GUI_HELP_LINE, nullptr, 60, 395, 520, 20, 7},
    {GUI_PANEL, nullptr, 10, 50, 620, 380, 0},
};

void build_continue() {
    g_input_mode = INPUT_MODE_MENU;
    // CONTINUE is row 0 in both layouts. The countdown is restarted in both modes.
    g_menu_selected = (g_cfg_arcade_mode ? add_rows(kArcadeContinue) : add_rows(kContinue))[0];
    g_arcade_countdown = 960;
}

const Row kInsertCoin[] = {
    {GUI_TEXT_CENTER, "CONTINUE", 320, 190, 150, 40, 0},
    {GUI_TEXT_CENTER, "INSERT COIN", 320, 290, 150, 40, 0},
    {GUI_COUNTDOWN, nullptr, 320, 240, 620, 320, 0},
    {GUI_PANEL, nullptr, 100, 100, 440, 280, 0},
};

void build_insert_coin() {
    // A text is not selectable, so navigation finds nothing to move to.
    g_menu_selected = add_rows(kInsertCoin)[1];
}

// ---- MENU_WORLD_STORY

void build_world_story() {
    gui_add(GUI_TEXT_CENTER, menu_label("RESPITE"), 555, 10, 0, 0, 5);
    // The page told after world w is index w - 1; other worlds have no story, and NEXT still leads on.
    if (g_world >= 1 && g_world <= 5) gui_add(GUI_TEXT_BLOCK, g_world_story_pages[g_world - 1], 235, 225, 0, 0, 5);
    g_menu_selected = add({GUI_BUTTON_BACK, "NEXT", 480, 50, 150, 40, 0, menu_open_world_map, kHelpNext});
    add(kHelpLine);
    gui_add(GUI_PANEL, nullptr, 10, 10, 450, 440, 0);
}

// ---- hand-offs

void build_start_tutorial() {
    // The tutorial page is requested after this build. fade_step keeps a request that differs from
    // the recorded state, so the page is built on the next tick.
    g_frame_fn = screen_tutorial;
    g_menu_selected = nullptr;
    ent_clear_all();
    request(MENU_TUTORIAL_PAGE);
    g_tutorial_step = 0;
}

void build_quit() {
    // This only raises g_quit. The capture loop and other waits check that flag to stop.
    g_quit = 1;
    g_menu_selected = nullptr;
}

void build_resume() {
    // Ends with no menu. fade_step then sees state and request both at MENU_NONE and fades in.
    request(MENU_NONE);
    s_finish_as_none = true;
}

void build_exit_tutorial() {
    // The new-game screen built next sees MENU_EXIT_TUTORIAL as the state it left, so it
    // preselects TUTORIAL.
    request(MENU_NEW_GAME);
    ent_clear_all();
    game_set_screen(SCREEN_MAIN_MENU);
}

}  // namespace

void gui_build_screen(int32_t state) {
    // Each build starts with no back element or selection, so a builder that sets none leaves
    // none.
    g_menu_back = nullptr;
    g_menu_selected = nullptr;
    // MENU_START_LEVEL is preset to finish as MENU_NONE, because that builder leaves the menu for
    // the level.
    s_finish_as_none = state == MENU_START_LEVEL;
    switch (state) {
        case MENU_MAIN: build_main(); break;
        case MENU_PAUSE: build_pause(); break;
        case MENU_NEW_GAME: build_new_game(); break;
        case MENU_CREDITS: build_credits(); break;
        case MENU_START_TUTORIAL: build_start_tutorial(); break;
        case MENU_QUIT: build_quit(); break;
        case MENU_TOP_TEN: build_top_ten(); break;
        case MENU_RESUME: build_resume(); break;
        case MENU_GIVE_UP: build_give_up(); break;
        case MENU_EXIT_TUTORIAL: build_exit_tutorial(); break;
        case MENU_CONTINUE: build_continue(); break;
        case MENU_INSERT_COIN: build_insert_coin(); break;
        case MENU_WORLD_STORY: build_world_story(); break;
        case MENU_OPTIONS: case MENU_VIDEO: case MENU_AUDIO: case MENU_CONTROLS: case MENU_KEYBOARD:
        case MENU_JOYSTICK: case MENU_CHEATS: case MENU_SYSTEM:
            menu_build_settings(state);
            break;
        case MENU_AFTERMATH: case MENU_SECRETS:
            menu_build_verdict(state);
            break;
        case MENU_WORLD_MAP: case MENU_LEAVE_LEVEL: case MENU_ENTER_MAP: case MENU_TO_MAIN:
        case MENU_PENALTY_TO_MAP: case MENU_TO_INTRO: case MENU_START_LEVEL: case MENU_RESPAWN:
        case MENU_WORLD_DONE: case MENU_SAVE_EXIT: case MENU_LOAD_GAME:
            menu_build_map(state);
            break;
        case MENU_TUTORIAL_PAGE:
            menu_build_tutorial_page();
            break;
        default:  // MENU_ENDING_DONE and the values nobody requests build nothing
            break;
    }
    // A press begun on the old screen cannot activate an element of the new one.
    g_menu_pressed = nullptr;
    // For example, a RESUME or START_LEVEL build records MENU_NONE, not its own state.
    g_menu_state = s_finish_as_none ? MENU_NONE : state;
}

void menu_open_new_game() { request(MENU_NEW_GAME); }
void menu_hidden_new_game() {
    // Nothing happens while g_continues is zero.
    if (g_continues) request(MENU_NEW_GAME);
}
void menu_open_pause() { request(MENU_PAUSE); }
void menu_open_main() { request(MENU_MAIN); }
void menu_open_top_ten() { request(MENU_TOP_TEN); }
void menu_open_options() { request(MENU_OPTIONS); }
void menu_open_credits() { request(MENU_CREDITS); }
void menu_resume() {
    request(MENU_RESUME);
    // The game receives input again right away, before the fade-out to MENU_RESUME completes.
    g_input_mode = INPUT_MODE_GAME;
}
void menu_open_give_up() { request(MENU_GIVE_UP); }
void menu_quit() { request(MENU_QUIT); }
void menu_open_world_map() { request(MENU_WORLD_MAP); }
void menu_return_to_map() { request(MENU_ENTER_MAP); }
void menu_give_up() { request(MENU_TO_MAIN); }
void menu_give_up_confirm() {
    // The penalty flag is set only when this confirmation comes from the MENU_GIVE_UP screen; from
    // elsewhere the level is left without it.
    if (g_menu_state == MENU_GIVE_UP) g_gave_up = 1;
    request(MENU_LEAVE_LEVEL);
}
void menu_open_joystick() { request(MENU_JOYSTICK); }
void menu_open_keyboard() { request(MENU_KEYBOARD); }
void menu_save_exit() { request(MENU_SAVE_EXIT); }
// The load happens in menu_build_map when MENU_LOAD_GAME is built.
void menu_load_game() { request(MENU_LOAD_GAME); }
