// The menus' constant texts: the label table, the credits, the continue question and the pages
// shown between worlds. Every line is a format for font_print (a percent sign is written "%%"); a
// line that begins with '-' is drawn green and one that begins with '*' is a control line.
#include <cstring>

#include "menu/menu.h"

// Holds only constant text and one lookup: menu_label maps a caller's string onto the equal entry
// of g_menu_labels, so a string equal to a label comes back as the table's own pointer. The two
// notice macros are written once and used by the label table, g_menu_notice and the credits, so
// all three show the same words. The credits, the continue question and each story page end with
// nullptr, so a reader walks them until the null rather than by a length.
#define SOLVAR_NOTICE_1 "MADE BY THE SOLVAR TEAM"
#define SOLVAR_NOTICE_2 "SHARED UNDER ITS OWN LICENCE"

// The text "CREDITS" appears twice in this table; menu_label stops at the first equal entry, so
// for that text it returns the earlier one.
const char* const g_menu_labels[kMenuLabelCount] = {
    "QUICKTURN", "ENVIRONMENTAL EFFECTS", "HEALTH INDICATORS", "ENTITY CACHING", "CONTINUE", "RESTART",
    "THE END", "SYSTEM", "SKIP INTRO", "ENABLE HISCORE TYPING", "CONSERVE BATTERY", "MULTITASKING FRIENDLY",
    "DYNAMIC RESOURCES", "CENTER WHEN WINDOWED", "NEXT", "! GET READY !", "SELECT SPAWNING LOCATION",
    "PRESS BUTTON TO START", "SELECT DIFFICULTY LEVEL", "OK", "JOYSTICK SUPPORT NOT ENABLED",
    "ENABLE IT FROM THE CONTROLS", "MENU AND RESTART THE GAME.", "NO JOYSTICKS DETECTED",
    "SOLVAR WAS UNABLE TO", "DETECT YOUR JOYSTICK.", "TRY REPLUGGING IT AND", "RESTART THE GAME.",
    "EXIT TUTORIAL?", "GAVE UP!", "AFTERMATH", "UNLOCKED SECRETS", "REALLY GIVE UP?", "LIVES", "SAVE",
    "DEFAULTS", "MAIN MENU", "MOUSE CONTROL (LOCKED)", "BACK", "USE JOYSTICK", "USE MOUSE",
    "JOYSTICK CONTROL", "KEYBOARD CONTROL", "REDEFINE", "AUDIO", "VIDEO", "NEW GAME", SOLVAR_NOTICE_1,
    SOLVAR_NOTICE_2, "OPTIONS", "TOP TEN", "CREDITS", "EXIT", "CONTROLS", "RESPITE", "LOAD GAME",
    "SAVE/EXIT", "CHEATS", "F1 - RESTORE", "F2 - ALL WEAPONS", "F3 - GENOCIDE", "NINE LIVES",
    "NINE CONTINUES", "NO", "YES", "TUTORIAL", "EASY", "NORMAL", "HARD", "RESOLUTION", "WINDOWED",
    "FLASHES", "PARTICLE COUNT", "MUSIC", "EFFECTS", "NEXT WEAPON", "PREVIOUS WEAPON", "SELECT/FIRE",
    "WHEEL UP", "WHEEL DOWN", "LEFT BUTTON", "WORLD MAP", "GIVE UP", "WEAPON 1", "WEAPON 2", "WEAPON 3",
    "WEAPON 4", "WEAPON 5", "WEAPON 6", "PAUSE/CANCEL", "RESERVED KEYS:", "ESC, ENTER", "JOYSTICK",
    "KEYBOARD", "UP", "DOWN", "LEFT", "RIGHT", "NAME", "SCORE", "RANK", "THE BEST OF THE BEST", "CUSTOM",
    "MINIMUM", "MAXIMUM", "DISABLED", "PRESS \"ESC\" TO CANCEL", "REDEFINING", "RESUME", "GAME PAUSED",
    "CREDITS", "INSERT COIN", "PLAYER WEAPON SFX", "ENEMY WEAPON SFX", "SOUND SYSTEM ENABLED",
};

const char* const g_menu_notice[2] = {SOLVAR_NOTICE_1, SOLVAR_NOTICE_2};

// Compares text against each label in table order with strcmp. Null gives null, and a string that
// is not in the table comes back as text itself, so a non-null input always yields a usable
// pointer. For example, a copy of "OK" built at run time returns the table's "OK" pointer, which
// then also compares equal by address.
const char* menu_label(const char* text) {
    if (!text) return nullptr;
    for (const char* label : g_menu_labels)
        if (std::strcmp(label, text) == 0) return label;
    return text;
}

const char* const g_menu_version_line = "SOLVAR 1.0.0 - 15 DECEMBER 2026 - FINAL";

// Seventeen lines and the closing nullptr make the 18 entries. An empty string is a blank line,
// and the two section headings that start with '-' are drawn green.
const char* const g_credits_lines[18] = {
    "SOLVAR",
    SOLVAR_NOTICE_1,
    SOLVAR_NOTICE_2,
    "",
    "-- PRETTY MUCH EVERYTHING --",
    "THE SOLVAR TEAM",
    "",
    "----- BETA TEST AND QA -----",
    "\"EVERY PILOT\"",
    "THE TEST SQUADRON",
    "THE NIGHT SHIFT",
    "ALL EARLY PLAYERS",
    "",
    "ART DRAWN BY OUR OWN TOOL",
    "GLYPHS FROM DEJAVU SANS MONO",
    "",
    "SEE MANUAL FOR FULL CREDITS!",
    nullptr,
};

// Five lines and a null. The heading "- CONTINUE -" begins with '-' and so is drawn green, and the
// question below it is split over three lines.
const char* const g_continue_text[6] = {
    "- CONTINUE -", "", "WOULD YOU LIKE TO CONTINUE FROM", "THE BEGINNING OF THE CURRENT",
    "WORLD, OR RESTART FROM WORLD 1?", nullptr,
};

namespace {

// Each story page has sixteen lines ending in nullptr: a green "-- WORLD N COMPLETED --" heading,
// then paragraphs separated by empty strings.
const char* const kStory1[] = {
    "-- WORLD 1 COMPLETED --",
    "",
    "TRITON BREAKS APART BEHIND",
    "YOU, AND ITS FANS FALL STILL.",
    "",
    "THE FIRST WORLD IS FREE, BUT",
    "THE SIGNAL THAT CALLED THE",
    "INVADERS STILL PULSES FROM",
    "THE NEXT SYSTEM.",
    "",
    "YOUR HULL IS SCORCHED AND",
    "YOUR GUNS ARE STILL HOT.",
    "THERE IS NO TIME TO REST.",
    "",
    "SET A COURSE AND FLY ON.",
    "THE SIGNAL MUST BE SILENCED.",
    nullptr,
};

const char* const kStory2[] = {
    "-- WORLD 2 COMPLETED --",
    "",
    "JORMUNGAND, THE SERPENT OF",
    "STEEL, LIES IN PIECES AMONG",
    "THE ASTEROIDS.",
    "",
    "IN ITS WRECK YOU FIND A MAP:",
    "THE SIGNAL LEADS TO A WORLD",
    "OF DEEP WATER, WHERE A BEAST",
    "HIDES INSIDE A HARD SHELL.",
    "",
    "THE SWARMS GROW THICKER WITH",
    "EVERY JUMP. THEY KNOW YOU ARE",
    "COMING NOW.",
    "",
    "REARM, AND DIVE IN.",
    nullptr,
};

const char* const kStory3[] = {
    "-- WORLD 3 COMPLETED --",
    "",
    "THE SHELL HAS CRACKED AND",
    "THE PEARL INSIDE IT HAS GONE",
    "DARK. THE WATER WORLD IS",
    "QUIET AGAIN.",
    "",
    "BUT THE SIGNAL ONLY GROWS",
    "STRONGER. IT COMES FROM A",
    "FROZEN WORLD, WHERE A",
    "MACHINE THAT CALLS ITSELF",
    "ZERO WAITS IN THE ICE.",
    "",
    "HALF OF THE ROAD LIES BEHIND",
    "YOU. DO NOT LOOK BACK, AND",
    "DO NOT SLOW DOWN.",
    nullptr,
};

const char* const kStory4[] = {
    "-- WORLD 4 COMPLETED --",
    "",
    "ZERO IS DOWN. THE ICE FIELDS",
    "SHATTER AS ITS CORE BURNS",
    "OUT.",
    "",
    "HIGH ABOVE THE NEXT WORLD A",
    "GREAT SATELLITE RELAYS THE",
    "SIGNAL ACROSS THE SYSTEMS.",
    "IT IS ARMED, AND IT IS",
    "WATCHING THE SKY.",
    "",
    "BREAK THE RELAY, AND THE",
    "INVADERS ARE CUT OFF FROM",
    "THE ONE WHO SENT THEM.",
    "ONE WORLD REMAINS AFTER IT.",
    nullptr,
};

const char* const kStory5[] = {
    "-- WORLD 5 COMPLETED --",
    "",
    "THE SATELLITE FALLS, BURNING",
    "THROUGH THE ATMOSPHERE LIKE",
    "A SECOND SUN.",
    "",
    "WITH THE RELAY GONE, THE",
    "SIGNAL HAS ONE SOURCE LEFT:",
    "THE HOME OF THE INVADERS AND",
    "OF THE ONE WHO LEADS THEM.",
    "",
    "EVERYTHING YOU HAVE FOUGHT",
    "FOR COMES DOWN TO THIS.",
    "",
    "THE FINAL BATTLE AWAITS.",
    "GOOD LUCK, PILOT.",
    nullptr,
};

}  // namespace

// Index w-1 holds the page for world w completed, so kStory1 is at 0 and kStory5 at 4. A world
// index of 5 or more falls outside the array.
const char* const* const g_world_story_pages[5] = {kStory1, kStory2, kStory3, kStory4, kStory5};
