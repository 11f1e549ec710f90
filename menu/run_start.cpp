// Run start, restart and continue; the tutorial's step machine and its text pages.
#include <cstdint>
#include <cstring>

#include "engine/ctl.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/tutorial.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"

namespace {

// Starting a run resets the run's counters, calls worldmap_setup(1), returns to the map and spends
// one continue. A restart replays the stored difficulty, and a continue keeps the world reached
// while lives and score start over. The tutorial runs on g_tutorial_step. menu_tutorial_next
// advances it and either leaves a page request, which menu_build_tutorial_page answers through
// kPageOfStep, or on the six hands-on steps sets weapons, ship and drone and requests MENU_RESUME
// so the player flies. Each page's button calls menu_tutorial_next again, and clear_weapons zeroes
// every owned-weapon flag for all of these paths.
void clear_weapons() { std::memset(g_weapon_owned, 0, sizeof g_weapon_owned); }

// Both branches overwrite g_lives, but only the cheat branch touches g_cheated, so a caller that
// wants a clean mark must zero it first, as start_run does.
void lives_from_cheat() {
    if (g_cheats_enabled[CHEAT_NINE_LIVES]) {
        g_lives = 9;
        g_cheated = 1;
    } else {
        g_lives = 3;
    }
}

// difficulty is stored as given: the menu passes 1 for easy, 2 for normal and 3 for hard.
void start_run(uint8_t difficulty) {
    clear_weapons();
    g_difficulty = difficulty;
    // This is zeroed before the lives and continues cheats are read, so either cheat can set it
    // again and the mark reflects only this run's cheats.
    g_cheated = 0;
    lives_from_cheat();
    g_rank = 0;
    g_total_clear_time = 0;
    g_levels_completed = 0;
    g_score = 0;
    g_carried_hull = 100;
    g_carried_shield = 100;
    g_ending_reached = 0;
    g_accuracy_sum = 0;
    g_accuracy_samples = 0;
    g_world = 0;
    // Only a run chosen on the difficulty menu gets fresh continues; in arcade mode they are the
    // coin credits, and a restart or a loaded game keeps what it has.
    if (!g_cfg_arcade_mode && g_menu_state == MENU_NEW_GAME) {
        if (g_cheats_enabled[CHEAT_NINE_CONTINUES]) {
            g_continues = 10;
            g_cheated = 1;
        } else {
            g_continues = 3;
        }
    }
    g_node = -1;
    worldmap_setup(1);
    menu_return_to_map();
    // This is set after the clear at the top, so every run starts owning weapon 1 (index 0) and
    // nothing else.
    g_weapon_owned[0] = 1;
    // Starting spends a continue. A normal new game leaves 2 of 3, the nine-continues cheat leaves
    // 9 of 10, and in arcade mode each start uses one coin credit.
    g_continues -= 1;
}

// The tutorial's step set-up clears the goals and the weapons.
void clear_step() {
    for (int32_t i = 0; i < 6; ++i) g_tutorial_goals[i] = 0;
    clear_weapons();
}

// Weapon numbers are 1-based: own({1, 5}) sets entries 0 and 4 and leaves the rest as they were,
// so callers clear first.
void own(std::initializer_list<int32_t> weapons) {
    for (int32_t w : weapons) g_weapon_owned[w - 1] = 1;
}

// Does nothing when there is no player ship, as after step 3 removes it.
void arm_ship(uint8_t weapon) {
    if (g_player) ent_set_weapon(g_player, weapon);
}

// Both angles are set together, so the ship has no other target heading left to turn toward.
void ship_upright() {
    if (!g_player) return;
    g_player->angle = g_player->target_angle = 0;
}

void ship_still() {
    if (!g_player) return;
    g_player->thrust = g_player->max_speed = 0;
}

// The target drone as step 11 makes it.
Entity* make_drone() {
    // ent_create may fail. The null is passed on, step 11 then stores it, and place_drone returns
    // without a drone.
    Entity* d = ent_create(nullptr, 1);
    if (!d) return nullptr;
    d->width = 32;
    d->height = 20;
    d->angle = d->target_angle = 1.570796f;
    d->x = 320;
    d->y = 100;
    d->thrust = 2;
    d->max_speed = 2;
    d->state = ES_NONE;
    d->life = d->life_total = -1;
    d->param = 0;
    ent_set_anim(d, res_slot_get(&g_slot_drone));
    d->flags = EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT;
    d->hull = d->shown_hull = 100;
    d->shield = d->shown_shield = 100;
    d->scratch0 = d->scratch1 = 0;
    return d;
}

// Steps 14 and 18 move the drone of step 11 and arm it; one destroyed in play is made anew.
void place_drone(float x, float y) {
    // Reuses the drone from step 11 while the pointer is still set; otherwise it makes one at
    // make_drone's position and then moves it.
    if (!g_tutorial_drone) g_tutorial_drone = make_drone();
    Entity* d = g_tutorial_drone;
    if (!d) return;
    d->x = x;
    d->y = y;
    // Step 11's drone drifts with thrust 2. Here it is stopped, given ES_TARGET_DRONE and weapon
    // 7, so steps 14 and 18 face a fixed, armed target.
    d->thrust = d->max_speed = 0;
    d->state = ES_TARGET_DRONE;
    ent_set_weapon(d, 7);
}

// These are the exercise steps of menu_tutorial_next. Every step from 0 to 20 not listed here has
// a page in kPageOfStep.
bool hands_on(int32_t step) {
    return step == 3 || step == 5 || step == 9 || step == 11 || step == 14 || step == 18;
}

void begin_exercise() { g_input_mode = INPUT_MODE_GAME; }

// Overrides the MENU_TUTORIAL_PAGE request set at the top of menu_tutorial_next, so an exercise
// step resumes play instead of showing a page. Its delay of 240 replaces the -100 that a text step
// leaves.
void end_exercise() {
    g_tutorial_goal_delay = 240;
    g_menu_request = MENU_RESUME;
}

// Every page ends with nullptr, which menu_build_tutorial_page counts to size the panel. The
// number in each heading matches the page's position in g_tutorial_pages.
const char* const kPage1[] = {"-- SOLVAR TUTORIAL PAGE 01/15 --", "", "FIRST OF ALL, THANK YOU FOR BUYING",
                              "THIS GAME!", "", "YOU MAY PRESS \"ESC\" AT ANY TIME TO", "EXIT THIS TUTORIAL.", "",
                              "PRESS \"OK\" WHEN YOU ARE READY TO", "PROCEED WITH THE TUTORIAL.", nullptr};
// Lines of the form "*N" are control lines, not plain text. Pages 2 and 4 use them where the
// assigned keys are listed.
const char* const kPage2[] = {"-- SOLVAR TUTORIAL PAGE 02/15 --", "", "LET US START BY FLYING AROUND. FIRST,",
                              "YOU GET TO CHOOSE YOUR SPAWNING LOCATION.", "THE CURRENTLY ASSIGNED KEYS ARE:", "",
                              "*2", "*3", "*0", "*1", "*6", "", "THESE CONTROLS CAN BE REDEFINED FROM THE",
                              "CONTROL OPTIONS MENU. YOU CAN ALSO SET", "UP JOYSTICK CONTROLS IF YOU PREFER",
                              "USING ONE.", nullptr};
const char* const kPage3[] = {"-- SOLVAR TUTORIAL PAGE 03/15 --", "", "YOU WILL SEE TWO GAUGES ON THE LEFT",
                              "AND RIGHT. THE RED ONE IS YOUR HEALTH,", "AND THE BLUE ONE IS YOUR SHIELD. IF YOU",
                              "GET HIT, YOU WILL LOSE A BIT OF YOUR", "SHIELDS. AFTER THE SHIELD IS GONE, HITS",
                              "DEPLETE HEALTH INSTEAD.", "", "THE SHIELD CAN BE RESTORED WITH SHIELD",
                              "ORBS, BUT THERE IS NO WAY TO RESTORE", "HEALTH, SO BE CAREFUL! ENEMIES DROP",
                              "BLUE SHIELD ORBS WHEN YOU DESTROY THEM.", "", "YOU ARE DESTROYED WHEN THE HEALTH",
                              "DROPS TO ZERO.", nullptr};
const char* const kPage4[] = {"-- SOLVAR TUTORIAL PAGE 04/15 --", "", "THE SHIP IS FAIRLY EASY TO CONTROL.",
                              "HOW ABOUT WE TRY OUT THE WEAPONS NOW?", "THE CURRENTLY ASSIGNED KEYS ARE:", "",
                              "*6", "*4", "*5", "", "WEAPONS FROM 1 TO 4 ARE NOW UNLOCKED.",
                              "TRY THEM OUT. NOTICE THAT THERE IS A", "WHITE BAR UNDER THE WEAPON ICON. THAT",
                              "IS THE LOADING TIME - YOU CANNOT FIRE", "A WEAPON UNTIL IT IS FULL.", nullptr};
const char* const kPage5[] = {"-- SOLVAR TUTORIAL PAGE 05/15 --", "", "QUICK RUNDOWN ON WEAPONS:", "",
                              "-- WEAPON 1:     SINGLE SHOT --", "", "           HIGH FIRE RATE",
                              "               LOW DAMAGE", "", "-- WEAPON 2:       THREE-WAY --", "",
                              "           HIGH FIRE RATE", "               LOW DAMAGE", "                SPREADING",
                              nullptr};
const char* const kPage6[] = {"-- SOLVAR TUTORIAL PAGE 06/15 --", "", "QUICK RUNDOWN ON WEAPONS:", "",
                              "-- WEAPON 3:       PORCUPINE --", "", "         MEDIUM FIRE RATE",
                              "               LOW DAMAGE", "                SPREADING", "",
                              "-- WEAPON 4:      PEACEMAKER --", "", "         MEDIUM FIRE RATE",
                              "              HIGH DAMAGE", "          SLOW PROJECTILE", nullptr};
// Weapon 6 is the Void Blaster (the Peacemaker is weapon 4), as on page 12.
const char* const kPage7[] = {"-- SOLVAR TUTORIAL PAGE 07/15 --", "", "THE LAST TWO WEAPONS ARE A BIT",
                              "DIFFERENT, AND A SPECIAL DEMONSTRATION", "IS IN ORDER TO FULLY EXPLAIN THEIR",
                              "USAGE. THEY ARE:", "", "-- WEAPON 5:    TESLA CANNON --",
                              "-- WEAPON 6:    VOID BLASTER --", "", "LET US FIRST TRY OUT THE TESLA CANNON.",
                              "IT HAS NOW BEEN UNLOCKED.", nullptr};
const char* const kPage8[] = {"-- SOLVAR TUTORIAL PAGE 08/15 --", "", "HMM.. NOTHING HAPPENED, AND THAT IS",
                              "BECAUSE THE TESLA CANNON DID NOT HAVE", "A TARGET. THE WEAPON NEEDS NO AIMING,",
                              "BUT THE SHIP HAS TO BE CLOSE TO A", "TARGET IN ORDER FOR IT TO ACTIVATE.", "",
                              "LET US TRY THE TESLA CANNON WITH A", "ENEMY. DO NOT WORRY, IT WILL NOT TRY",
                              "TO FIRE BACK NOR RAM YOU! AND TO SEE", "SOMETHING ELSE, LET US TRY THE SINGLE",
                              "SHOT WEAPON AS WELL.", nullptr};
const char* const kPage9[] = {"-- SOLVAR TUTORIAL PAGE 09/15 --", "", "NOW IT WORKS! DID YOU SEE THAT BLUE",
                              "FLASH AROUND THE DRONE AFTER", "SHOOTING IT WITH THE SINGLE SHOT?",
                              "THAT WAS THE SHIELD. YOU HAVE ONE, AND", "SOME ENEMIES WILL HAVE ONE. YOU WILL",
                              "HAVE TO DEPLETE THEIR SHIELDS BEFORE", "YOU CAN CAUSE ANY DAMAGE TO THEM.", "",
                              "THERE WAS ALSO A NEW, GREEN GAUGE ON", "THE BOTTOM OF THE SCREEN. THIS IS A",
                              "HEALTH GAUGE FOR THE BOSSES DURING", "BOSS BATTLES. WHEN IT DROPS DOWN TO",
                              "ZERO, THE BOSS IS DONE FOR. THE BLUE", "COLOUR SIGNIFIES THE SHIELD LEVEL.", nullptr};
const char* const kPage10[] = {"-- SOLVAR TUTORIAL PAGE 10/15 --", "", "YOU MIGHT HAVE ALSO NOTICED THAT THE",
                               "TESLA DID NOT CAUSE A BLUE FLASH. THAT", "IS BECAUSE THE TESLA WILL GO THROUGH",
                               "THE SHIELDS AND CAUSE DAMAGE RIGHT AWAY!", "",
                               "THE TESLA MAY ALSO LINK TO OTHER TARGETS", "CLOSE BY, MAKING IT A DEVASTATING",
                               "WEAPON AGAINST A TIGHT GROUP OF ENEMIES.", "", "NOW, LET US TAKE A LOOK AT THE",
                               "VOID BLASTER. TRY FIRING IT.", nullptr};
const char* const kPage11[] = {"-- SOLVAR TUTORIAL PAGE 11/15 --", "", "THE VOID BLASTER DOES NOT CAUSE ANY",
                               "DAMAGE WHATSOEVER, BUT AS YOU CAN SEE,", "IT CAN BE A LIFESAVER WHEN THE GOING",
                               "GETS ROUGH!", "", "DO NOTE THAT MOST OF YOUR WEAPONS ARE",
                               "ALSO AFFECTED BY THE VOID - ONLY THE", "PEACEMAKER IS OUTSIDE THE EFFECTS OF",
                               "THE VOID.", nullptr};
const char* const kPage12[] = {"-- SOLVAR TUTORIAL PAGE 12/15 --", "", "QUICK RUNDOWN ON WEAPONS:", "",
                               "-- WEAPON 5:    TESLA CANNON --", "", "            LOW FIRE RATE",
                               "              HIGH DAMAGE", "                 CHAINING", "     GOES THROUGH SHIELDS",
                               "", "-- WEAPON 6:    VOID BLASTER --", "", "            LOW FIRE RATE",
                               "                NO DAMAGE", "   PROJECTILE REDIRECTION", nullptr};
const char* const kPage13[] = {"-- SOLVAR TUTORIAL PAGE 13/15 --", "", "THERE IS ONE MORE THING THAT SHOULD",
                               "BE COVERED IN THIS TUTORIAL, AND", "THAT IS AN ELECTROMAGNETIC PULSE.", "",
                               "YOU CAN CREATE AN EMP BY FIRST CREATING", "A VOID WITH THE VOID BLASTER, AND THEN",
                               "FIRING THE TESLA. THE TESLA WILL ALSO", "BE ATTRACTED BY THE VOID, AND TOGETHER",
                               "THEY CREATE AN EMP.", "", "LET US TRY THAT OUT NOW.", nullptr};
const char* const kPage14[] = {"-- SOLVAR TUTORIAL PAGE 14/15 --", "", "AN EMP TEMPORARILY DISABLES ALL WEAPONS.",
                               "THIS CAN DEFINITELY SAVE YOUR LIFE IN", "SOME TRICKY SITUATIONS, ALTHOUGH IT IS",
                               "A SLOW THING TO EXECUTE.", "", "THE COUNTER YOU SAW IN THE BOTTOM OF THE",
                               "SCREEN IS THE TIME THE EMP STILL HAS", "LEFT BEFORE IT WEARS DOWN. WATCH OUT,",
                               "YOU DO NOT WANT THE EMP TO DISAPPEAR", "WHEN YOU ARE NEXT TO ENEMY TURRETS!", nullptr};
const char* const kPage15[] = {"-- SOLVAR TUTORIAL PAGE 15/15 --", "", "THIS CONCLUDES THE TUTORIAL.", "",
                               "HOPEFULLY THE INFORMATION HERE HELPS", "YOU IN YOUR MISSION!", nullptr};

// The text step each page belongs to.
struct PageOfStep {
    int32_t step;
    const char* const* lines;
};
// Sorted by step and by page together. Each gap in the steps (3, 5, 9, 11, 14, 18) is an exercise
// run between the pages on either side, such as step 3 between pages 3 and 4. Steps of 21 and
// above end the tutorial.
const PageOfStep kPageOfStep[15] = {{0, kPage1},   {1, kPage2},   {2, kPage3},   {4, kPage4},   {6, kPage5},
                                    {7, kPage6},   {8, kPage7},   {10, kPage8},  {12, kPage9},  {13, kPage10},
                                    {15, kPage11}, {16, kPage12}, {17, kPage13}, {19, kPage14}, {20, kPage15}};

}  // namespace

// Indexed by page number minus one, the 1-based form that tutorial_page_of_step returns.
const char* const* const g_tutorial_pages[15] = {kPage1, kPage2,  kPage3,  kPage4,  kPage5,  kPage6,  kPage7, kPage8,
                                                 kPage9, kPage10, kPage11, kPage12, kPage13, kPage14, kPage15};

// Searches kPageOfStep in order and returns the 1-based page number, leaving 0 free to mean no
// page. Step 12 is found at index 8 and gives 9 (kPage9), while step 3 gives 0.
int32_t tutorial_page_of_step(int32_t step) {
    for (int32_t i = 0; i < 15; ++i)
        if (kPageOfStep[i].step == step) return i + 1;
    return 0;
}

// Each entry point passes its own difficulty; menu_restart_game reuses all three.
void menu_start_easy() { start_run(1); }
void menu_start_normal() { start_run(2); }
void menu_start_hard() { start_run(3); }

void menu_restart_game() {
    // Outside arcade mode, continues are refilled to 3 and start_run then spends one, leaving 2,
    // unless the menu state is MENU_NEW_GAME and start_run sets them afresh.
    if (!g_cfg_arcade_mode) g_continues = 3;
    // Any stored difficulty other than 2 or 3, including 0, restarts on easy.
    if (g_difficulty == 2)
        menu_start_normal();
    else if (g_difficulty == 3)
        menu_start_hard();
    else
        menu_start_easy();
}

// Keeps the world reached, the difficulty, the owned weapons, g_cheated and the clear-time,
// accuracy and ending counters; lives, rank, score, hull, shield and the map node start over. The
// loop takes one from g_levels_completed for each node that is both present and completed. With
// three such nodes, a count of 5 ends at 2 and a count of 1 ends at 0.
void menu_continue_world() {
    // A bonus level that the give-up penalty marked completed was never counted: stop at 0.
    for (const LevelNode& n : g_level_nodes)
        if ((n.flags & NODE_PRESENT) && (n.flags & NODE_COMPLETED) && g_levels_completed > 0) --g_levels_completed;
    // g_cheated is not cleared first, so a run already marked as cheated stays marked.
    lives_from_cheat();
    g_rank = 0;
    g_carried_hull = 100;
    g_carried_shield = 100;
    g_score = 0;
    g_node = -1;
    worldmap_setup(1);
    menu_return_to_map();
    // A continue is spent on every call, as at the start of a run.
    g_continues -= 1;
}

void menu_open_tutorial() {
    g_menu_request = MENU_START_TUTORIAL;
    // Step 0 is the first text step, so the first menu_build_tutorial_page shows kPage1.
    g_tutorial_step = 0;
    clear_weapons();
    // No drone survives from an earlier tutorial.
    g_tutorial_drone = nullptr;
    // Not the lives a finished run left (-1 after a game over): no game over in a tutorial.
    g_lives = kTutorialLives;
}

// Clears the weapons so that the tutorial's weapons are not left owned after it is left.
void menu_tutorial_exit() {
    g_menu_request = MENU_EXIT_TUTORIAL;
    clear_weapons();
}

// After a pause, an exercise step simply resumes play. A text step is stepped back and advanced
// again to rebuild it: step 7 becomes 6, and menu_tutorial_next brings it back to 7 and sets the
// default case's request, input mode and goal delay once more.
void menu_tutorial_resume() {
    if (hands_on(g_tutorial_step)) {
        g_menu_request = MENU_RESUME;
        return;
    }
    g_tutorial_step -= 1;
    menu_tutorial_next();
}

void menu_tutorial_next() {
    // The step is advanced before anything else, so a caller that wants the current step again,
    // like menu_tutorial_resume, lowers it first.
    g_tutorial_step += 1;
    g_menu_state = MENU_NONE;
    // This page request stands for text steps; exercise steps replace it through end_exercise.
    g_menu_request = MENU_TUTORIAL_PAGE;
    int32_t step = g_tutorial_step;
    // Steps past 21 leave the tutorial just as step 21 does.
    if (step > 21) {
        menu_tutorial_exit();
        return;
    }
    switch (step) {
        case 3:
            begin_exercise();
            // The player is destroyed and the pointer cleared, so arm_ship, ship_upright and
            // ship_still find no ship until g_player is set again. The goals are zeroed here
            // without clear_step, so the weapons are left as they were.
            if (g_player) ent_destroy(g_player);
            g_player = nullptr;
            g_hud_hull_fade = g_hud_shield_fade = 0;
            for (int32_t i = 0; i < 6; ++i) g_tutorial_goals[i] = 0;
            end_exercise();
            break;
        case 5:
            begin_exercise();
            clear_step();
            own({1, 2, 3, 4});
            arm_ship(1);
            end_exercise();
            break;
        case 9:
            begin_exercise();
            clear_step();
            own({5});
            arm_ship(5);
            end_exercise();
            break;
        case 11:
            begin_exercise();
            // Replaces any earlier drone pointer. The ship is then put at x 320, the drone's x, at
            // y 240 against the drone's 100, and stopped.
            g_tutorial_drone = make_drone();
            if (g_player) {
                g_player->x = 320;
                g_player->y = 240;
            }
            ship_still();
            clear_step();
            own({1, 5});
            arm_ship(1);
            end_exercise();
            break;
        case 14:
            begin_exercise();
            clear_step();
            own({6});
            arm_ship(6);
            ship_upright();
            // The drone from step 11 is moved to 120,100 and armed; if it is gone, a new one is
            // made.
            place_drone(120, 100);
            end_exercise();
            break;
        case 18:
            begin_exercise();
            clear_step();
            // Tesla (5) and Void Blaster (6) are both owned for the EMP exercise, with the Void
            // Blaster in hand first.
            own({5, 6});
            ship_upright();
            arm_ship(6);
            place_drone(50, 100);
            end_exercise();
            // Called after end_exercise. The order does not matter, since end_exercise only sets
            // the delay and the request.
            ship_still();
            break;
        case 21:
            menu_tutorial_exit();
            break;
        default:  // a text step: its page request stands
            // Text steps leave no weapons or goals behind and hand input to the menu. Their goal
            // delay of -100 differs from the 240 that an exercise sets.
            clear_step();
            g_input_mode = INPUT_MODE_MENU;
            g_tutorial_goal_delay = -100;
            break;
    }
}

void menu_build_tutorial_page() {
    GuiElement* ok = gui_create(GUI_BUTTON_OK);
    // Step 20 is page 15, the last one, so its button reads EXIT. Either label calls
    // menu_tutorial_next.
    gui_set_action(ok, 0, g_tutorial_step == 20 ? "EXIT" : "OK", gui_action_value(menu_tutorial_next));
    int32_t page = tutorial_page_of_step(g_tutorial_step);
    if (page == 0) {
        // An exercise (or a step past the last page) has no page of its own: the last page.
        page = 15;
        g_tutorial_step = 19;
    }
    const char* const* lines = g_tutorial_pages[page - 1];
    GuiElement* block = gui_create(GUI_TEXT_BLOCK);
    gui_set_rect(block, 10, 200, 620, 40);
    gui_set_action(block, 1, lines, nullptr);
    g_tutorial_glow = 0;
    g_tutorial_glow_f = 0;
    // n counts the lines before the closing nullptr.
    int32_t n = 0;
    while (lines[n]) ++n;
    GuiElement* panel = gui_create(GUI_PANEL);
    // The panel grows with n around y 240. For kPage1's 10 lines it spans y 80 to 400 (height
    // 320), and the OK button placed at y 340 ends at 380, inside it.
    gui_set_rect(panel, 10, 180.0f - 10 * n, 620, 120.0f + 20 * n);
    gui_set_action(panel, 0, nullptr, nullptr);
    gui_set_rect(ok, 245, 240.0f + 10 * n, 150, 40);
    // The OK button starts as the selected element.
    g_menu_selected = ok;
}
