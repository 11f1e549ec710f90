// Menu screens and their actions; unlocked secrets and switched-on cheats.
#pragma once
#include <cstdint>

enum CheatId : uint8_t { CHEAT_ANY = 0, CHEAT_RESTORE, CHEAT_ALL_WEAPONS, CHEAT_GENOCIDE, CHEAT_NINE_LIVES, CHEAT_NINE_CONTINUES };

extern uint8_t g_unlocked[10];
extern uint8_t g_cheats_enabled[10];

// Builds the elements of a menu state (called by gui_update after gui_free_all).
void gui_build_screen(int32_t state);

// The label table: every element label and the captions the screens print themselves.
constexpr int kMenuLabelCount = 115;
extern const char* const g_menu_labels[kMenuLabelCount];
// The table's own copy of text (the first when it is there twice), or text itself when absent.
const char* menu_label(const char* text);
// The maker's notice, two lines (main-menu footer, arcade main menu, credits).
extern const char* const g_menu_notice[2];
extern const char* const g_menu_version_line;
// Text blocks: NULL-terminated line arrays, "" for a blank line.
extern const char* const g_credits_lines[18];
extern const char* const g_continue_text[6];
// The page after world w (1..5) is completed is g_world_story_pages[w - 1].
extern const char* const* const g_world_story_pages[5];

// Builders of the states whose screens live in their own files, called by gui_build_screen.
void menu_build_settings(int32_t state);  // menu/settings.cpp: OPTIONS, VIDEO, AUDIO, CONTROLS, KEYBOARD, JOYSTICK, CHEATS, SYSTEM
void menu_build_verdict(int32_t state);   // menu/verdict.cpp: AFTERMATH, SECRETS
// menu/map_panel.cpp: WORLD_MAP, LEAVE_LEVEL, ENTER_MAP, TO_MAIN, PENALTY_TO_MAP, TO_INTRO, START_LEVEL,
// RESPAWN, WORLD_DONE, SAVE_EXIT, LOAD_GAME
void menu_build_map(int32_t state);
void menu_build_tutorial_page();          // menu/run_start.cpp: TUTORIAL_PAGE

// The give-up penalty of MENU_LEAVE_LEVEL, and the accuracy sample it adds (hits over shots,
// 1 for a level without a shot, at most 1).
void menu_give_up_penalty();
float menu_accuracy_sample(int32_t hit, int32_t fired);
// Test seam: the saved-game calls of MENU_SAVE_EXIT and MENU_LOAD_GAME (null: the real ones).
void menu_set_snapshot_calls(int32_t (*save)(), int32_t (*load)());

// Actions that only request another state (menu/menu_screens.cpp).
void menu_open_new_game();
void menu_hidden_new_game();
void menu_open_pause();
void menu_open_main();
void menu_open_top_ten();
void menu_open_options();
void menu_open_credits();
void menu_resume();
void menu_open_give_up();
void menu_quit();
void menu_open_world_map();
void menu_return_to_map();
void menu_give_up();
void menu_give_up_confirm();
void menu_open_joystick();
void menu_open_keyboard();
void menu_save_exit();
void menu_load_game();

// Run start, continue and the tutorial steps (menu/run_start.cpp).
void menu_open_tutorial();
void menu_tutorial_exit();
void menu_tutorial_next();
void menu_tutorial_resume();
void menu_start_easy();
void menu_start_normal();
void menu_start_hard();
void menu_restart_game();
void menu_continue_world();
// The 15 tutorial pages (NULL-terminated arrays of lines) and the page 1..15 a text step shows,
// 0 for a step without a page of its own.
extern const char* const* const g_tutorial_pages[15];
int32_t tutorial_page_of_step(int32_t step);

// Settings screens (menu/settings.cpp).
void menu_open_video();
void menu_video_save();
void menu_video_defaults();
void menu_open_audio();
void menu_audio_save();
void menu_audio_defaults();
void menu_open_controls();
void menu_controls_save();
void menu_controls_defaults();
void menu_keyboard_save();
void menu_keyboard_defaults();
void menu_joystick_save();
void menu_joystick_defaults();
void menu_open_cheats();
void menu_cheats_save();
void menu_cheats_defaults();
void menu_open_system();
void menu_system_save();
void menu_system_defaults();

// The end-of-run verdict and the unlocked secrets (menu/verdict.cpp).
void menu_aftermath_next();
void menu_open_aftermath();
