// The menu engine: elements, the shown and requested menu state, fades and activation.
#pragma once
#include <atomic>
#include <cstdint>

enum MenuState : int32_t {
    MENU_NONE = -1, MENU_MAIN = 0, MENU_OPTIONS = 1, MENU_PAUSE = 2, MENU_NEW_GAME = 3, MENU_VIDEO = 4,
    MENU_AUDIO = 5, MENU_CONTROLS = 6, MENU_CREDITS = 7, MENU_START_TUTORIAL = 8, MENU_QUIT = 9,
    MENU_WORLD_MAP = 10, MENU_LEAVE_LEVEL = 12, MENU_ENTER_MAP = 13, MENU_TO_MAIN = 14,
    MENU_KEYBOARD = 15, MENU_JOYSTICK = 16, MENU_TOP_TEN = 17, MENU_RESUME = 18, MENU_GIVE_UP = 19,
    MENU_PENALTY_TO_MAP = 20, MENU_EXIT_TUTORIAL = 21, MENU_TUTORIAL_PAGE = 22, MENU_TO_INTRO = 23,
    MENU_START_LEVEL = 24, MENU_RESPAWN = 25, MENU_WORLD_DONE = 26, MENU_CONTINUE = 30,
    MENU_INSERT_COIN = 31, MENU_CHEATS = 32, MENU_AFTERMATH = 33, MENU_SECRETS = 34,
    MENU_ENDING_DONE = 35, MENU_SAVE_EXIT = 36, MENU_LOAD_GAME = 37, MENU_WORLD_STORY = 38,
    MENU_SYSTEM = 39
};

enum GuiElementType : uint8_t {
    GUI_BUTTON = 1, GUI_BUTTON_OK, GUI_BUTTON_BACK, GUI_TEXT_LEFT, GUI_TEXT_CENTER, GUI_TEXT_RIGHT,
    GUI_TOGGLE_INT, GUI_TOGGLE_BYTE, GUI_HELP_LINE, GUI_RESOLUTION, GUI_PARTICLES, GUI_PANEL, GUI_SLIDER,
    GUI_KEY_ROW, GUI_JOY_ROW, GUI_SCORE_ROW, GUI_TEXT_BLOCK, GUI_COUNTDOWN, GUI_MAP_NODE,
    GUI_MAP_NODE_LOCKED, GUI_PICTURE, GUI_RESULT_LINE
};

struct GuiElement {
    uint8_t type = 0;               // GuiElementType
    const char* const* help = nullptr;
    const void* label = nullptr;
    void* value = nullptr;          // a slider's bound setting (int32_t*)
    int32_t index = 0;              // navigation order
    float x = 0, y = 0, w = 0, h = 0;
    float highlight = 0;
};

struct ListNode;
// The shown menu's elements, newest first.
extern ListNode* g_gui_elements;

GuiElement* gui_create(uint8_t type);
void gui_set_rect(GuiElement* el, float x, float y, float w, float h);
void gui_set_action(GuiElement* el, int32_t index, const void* label, void* value);
void gui_set_help(GuiElement* el, const char* const* help);
void gui_free(GuiElement* el);

extern int32_t g_menu_state;
extern std::atomic<int32_t> g_menu_request;  // also written by the focus callback
extern GuiElement* g_menu_selected;
extern GuiElement* g_menu_timeout_node;
extern float g_menu_fade;
extern uint8_t g_menu_countdown_drawn;
extern GuiElement* g_menu_back;      // the screen's back element (EXIT, BACK ...), or none
extern GuiElement* g_menu_pressed;   // the element a mouse press began on
extern float g_menu_alpha, g_menu_alpha_half, g_menu_alpha_quarter;
extern int32_t g_menu_res_choice;
extern int32_t g_menu_particle_choice;

void gui_reset();
void gui_free_all();
void gui_activate(GuiElement* el);
// Runs and draws the current menu, fades, builds a requested menu state.
void gui_update(uint8_t tick);
void gui_select_prev(int32_t index);
void gui_select_next(int32_t index);
void gui_draw_quad(float x1, float y1, float x2, float y2, uint32_t texture, int framed);
