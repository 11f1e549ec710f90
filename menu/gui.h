// The menu engine: elements, the shown and requested menu state, fades and activation.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/ctl.h"

struct AnimationFrame;
struct ListNode;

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

// A button's callback.
typedef void (*MenuAction)();

// One menu element. What label, value and index hold depends on the type:
//   buttons: label text, value the MenuAction, index the navigation order;
//   texts: label text; text block: label the NULL-terminated line array;
//   toggles: value the int32_t* / uint8_t* setting; slider: value the int32_t* setting 0..255;
//   key and joystick rows: value the ControlId (gui_tag); score row: value the row 0..9;
//   map nodes and pictures: label the node or frame number (gui_tag);
//   result line: value its own malloc'ed text, index its colour (0 normal, 1 verdict, 2 unmet).
struct GuiElement {
    uint8_t type = 0;               // GuiElementType
    const char* const* help = nullptr;
    const void* label = nullptr;
    void* value = nullptr;
    int32_t index = 0;
    float x = 0, y = 0, w = 0, h = 0;
    float highlight = 0;            // 0..60, grows while selected
};

// A small number stored in an element's label or value (node number, frame, ControlId, row).
inline void* gui_tag(intptr_t n) { return reinterpret_cast<void*>(n); }
inline intptr_t gui_untag(const void* p) { return reinterpret_cast<intptr_t>(p); }
inline void* gui_action_value(MenuAction fn) { return reinterpret_cast<void*>(fn); }
inline MenuAction gui_element_action(const GuiElement* el) { return reinterpret_cast<MenuAction>(el->value); }
bool gui_selectable(uint8_t type);

// The shown menu's elements, newest first (walked and drawn in that order).
extern ListNode* g_gui_elements;

extern int32_t g_menu_state;
extern std::atomic<int32_t> g_menu_request;  // also written by the focus callback
extern float g_menu_fade;                    // 0..100 in steps of 10
extern float g_menu_alpha, g_menu_alpha_half, g_menu_alpha_quarter;
extern GuiElement* g_menu_selected;
extern GuiElement* g_menu_prev_selected;
extern GuiElement* g_menu_pressed;   // the element a mouse press began on
// Stands in g_menu_pressed for a press that began outside every element; never activated.
extern GuiElement* const g_menu_no_element;
extern GuiElement* g_menu_back;      // the screen's back element (EXIT, BACK ...), or none
extern GuiElement* g_menu_timeout_node;
extern uint8_t g_menu_countdown_drawn;
extern const char* const* g_menu_help_shown;
extern int32_t g_menu_help_line;
extern uint32_t g_menu_help_timer;
extern ControlCode g_menu_edit_codes[CTL_COUNT];
extern int32_t g_menu_res_choice;
extern int32_t g_menu_particle_choice;

// Elements.
GuiElement* gui_create(uint8_t type);
void gui_set_rect(GuiElement* el, float x, float y, float w, float h);
void gui_set_action(GuiElement* el, int32_t index, const void* label, void* value);
void gui_set_help(GuiElement* el, const char* const* help);
void gui_free(GuiElement* el);
// Creates and sets up one element in a single call (the builders' rows).
GuiElement* gui_add(uint8_t type, const void* label, float x, float y, float w, float h, int32_t index,
                    void* value = nullptr, const char* const* help = nullptr);
GuiElement* gui_add_button(uint8_t type, const char* label, float x, float y, float w, float h, int32_t index,
                           MenuAction fn, const char* const* help = nullptr);

// Drawing primitives at the common depth; a quad without a frame is untextured.
void gui_draw_quad(const AnimationFrame* frame, float x1, float y1, float x2, float y2);
void gui_draw_outline(float x1, float y1, float x2, float y2);

// The engine.
void gui_reset();
void gui_free_all();
// Runs and draws the current menu, fades, builds a requested menu state.
void gui_update(uint8_t tick);
void gui_select_prev(int32_t index);
void gui_select_next(int32_t index);
void gui_activate(GuiElement* el);

// Tests drive the control-capture panel's wait through this hook, called at the start of every
// pass of its loops (null in the game).
extern void (*g_gui_capture_pass)();

// Element drawing.
void gui_draw_element(GuiElement* el);
void gui_draw_map_link(int32_t a, int32_t b, int32_t lit);
// The texts some elements show, for the drawing and the tests.
const char* gui_res_choice_text(int32_t choice);
const char* gui_particle_choice_text(int32_t choice);
// The slider's value text for its bound setting ("" for a setting without text).
void gui_slider_text(const int32_t* setting, char* out, int size);
void gui_countdown_text(int32_t ticks, char* out, int size);
// The name of a control on the capture panel, or null (the joystick row names fewer).
const char* gui_capture_name(int32_t id, bool joystick);
