// The menu engine: per-frame update, fades between menu states, selection, activation, and the
// modal capture of a new key or joystick input.
#include <allegro.h>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/list.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "game/game.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"

// The state whose screen is currently built. gui_build_screen sets it after each build, and it is
// MENU_NONE when a build ends with no menu shown.
int32_t g_menu_state = MENU_NONE;
// The state asked for next. fade_step fades the screen out toward it. After the build, fade_step
// clears it only if it still equals the new g_menu_state.
std::atomic<int32_t> g_menu_request{MENU_NONE};
// Runs from 0 to 100 in steps of 10 per fade_step. gui_activate ignores every element until it is
// above 99, so only a fully faded-in screen reacts.
float g_menu_fade = 0;
// Derived in gui_update from g_menu_fade. For example, a fade of 50 gives 0.5, 0.25 and 0.125.
float g_menu_alpha = 0, g_menu_alpha_half = 0, g_menu_alpha_quarter = 0;
GuiElement* g_menu_selected = nullptr;
GuiElement* g_menu_prev_selected = nullptr;
// The element the current mouse press began on. g_menu_no_element marks a press that began off
// every element, so its release activates nothing.
GuiElement* g_menu_pressed = nullptr;
// A sentinel that is never in the element list; only its address is compared.
static GuiElement s_no_element;
GuiElement* const g_menu_no_element = &s_no_element;
GuiElement* g_menu_back = nullptr;
// The world-map node that the arcade timeout enters. build_world_map sets it, and gui_free_all
// clears it.
GuiElement* g_menu_timeout_node = nullptr;
uint8_t g_menu_countdown_drawn = 0;
// The help array the help line is rotating through. It is compared by pointer to spot a change of
// selection.
const char* const* g_menu_help_shown = nullptr;
int32_t g_menu_help_line = 0;
uint32_t g_menu_help_timer = 0;
// The control codes being edited. capture writes a keyboard or joystick part into a slot and keeps
// the other part of that slot.
ControlCode g_menu_edit_codes[CTL_COUNT];
// Cycled by gui_activate through 1..8; g_menu_particle_choice below cycles through 1..3.
int32_t g_menu_res_choice = 1;
int32_t g_menu_particle_choice = 1;
// Called on every wait pass of the capture loop when set; null means nothing is called.
void (*g_gui_capture_pass)() = nullptr;

namespace {

// Edges are inclusive: an element at x 10 with w 20 covers mouse x 10 through 30.
bool pointer_within(const GuiElement* el) {
    return g_mouse_x >= el->x && g_mouse_x <= el->x + el->w && g_mouse_y >= el->y && g_mouse_y <= el->y + el->h;
}

// Counts the entries before the null terminator, so the array must end in nullptr.
int32_t help_count(const char* const* help) {
    int32_t n = 0;
    while (help[n]) ++n;
    return n;
}

// el->label holds the help array being shown. The line advances once the timer passes 240 ticks
// and wraps at the end. A one-line help is held at 100 ticks, so it never rotates. When the
// selection's help differs by pointer, the line and timer restart at 0.
void run_help_line(GuiElement* el) {
    const char* const* shown = static_cast<const char* const*>(el->label);
    if (shown) {
        ++g_menu_help_timer;
        if (help_count(shown) == 1 && g_menu_help_timer > 100) g_menu_help_timer = 100;
        if (g_menu_help_timer > 240) {
            g_menu_help_timer = 0;
            ++g_menu_help_line;
            if (g_menu_help_line >= help_count(shown)) g_menu_help_line = 0;
        }
    }
    const char* const* want = g_menu_selected ? g_menu_selected->help : nullptr;
    if (want != g_menu_help_shown) {
        g_menu_help_line = 0;
        g_menu_help_timer = 0;
    }
    g_menu_help_shown = want;
    el->label = want;
}

// While another state is requested, the fade drops by 10 per call. From 100 it reaches 0 on the
// tenth call and goes below 0 on the eleventh, which rebuilds the screen. Once the request is met
// or cleared, the fade climbs back to 100.
void fade_step() {
    int32_t req = g_menu_request;
    if (req != MENU_NONE && req != g_menu_state) {
        g_menu_fade -= 10;
        if (g_menu_fade < 0) {
            g_menu_fade = 0;
            gui_free_all();
            gui_build_screen(req);
            // This keeps gui_update from playing the selection sound for the preselection a
            // builder makes.
            g_menu_prev_selected = g_menu_selected;
            // A hand-off that asked for another state keeps that request for the next tick.
            int32_t expected = g_menu_state;
            // After a build that finished as MENU_NONE, expected is MENU_NONE, so a request that
            // is also MENU_NONE is simply rewritten.
            g_menu_request.compare_exchange_strong(expected, MENU_NONE);
        }
    } else {
        g_menu_fade += 10;
        if (g_menu_fade > 100) g_menu_fade = 100;
    }
}

// Among the selectable elements, the best by `better`, or the best of all when none qualifies.
template <typename Qualifies, typename Better>
GuiElement* pick(Qualifies qualifies, Better better) {
    GuiElement* found = nullptr;
    GuiElement* any = nullptr;
    for (ListNode* n = g_gui_elements; n; n = n->next) {
        GuiElement* el = static_cast<GuiElement*>(n->data);
        if (!gui_selectable(el->type)) continue;
        if (qualifies(el) && (!found || better(el, found))) found = el;
        // `any` tracks the best of all selectable elements, so running off an end wraps. For
        // example, next from the highest index returns the lowest. The result is null when nothing
        // is selectable.
        if (!any || better(el, any)) any = el;
    }
    return found ? found : any;
}

// The label carries the node number 0..11. The target is set even when the node cannot be entered.
// The level starts only when the ship has arrived at that very node, the node is not a completed
// one in arcade mode, and the rank meets the node's requirement.
void enter_node(GuiElement* el) {
    intptr_t k = gui_untag(el->label);
    if (k < 0 || k > 11) return;
    g_node_target = static_cast<int32_t>(k);
    if (!g_ship_arrived || g_node != k) return;
    uint32_t flags = g_level_nodes[k].flags;
    if (g_cfg_arcade_mode && (flags & NODE_COMPLETED)) return;
    if (g_rank < worldmap_required_rank(flags)) return;
    g_menu_request = MENU_START_LEVEL;
}

// These are the codes ctl_scan_any returns for Escape and Enter, written as the device flag
// combined with the key.
constexpr int32_t kScanEsc = static_cast<int32_t>(CTL_KEYBOARD | KEY_ESC);
constexpr int32_t kScanEnter = static_cast<int32_t>(CTL_KEYBOARD | KEY_ENTER);

// One pass of the capture's waits: the test hook, then whether the 60 Hz timer ticked.
bool capture_tick() {
    if (g_gui_capture_pass) g_gui_capture_pass();
    // exchange(0) consumes every pending tick at once, so several missed ticks count as one.
    return g_timer_tick.exchange(0) != 0;
}

// A modal loop. It draws the prompt once and then polls until a code is captured or the capture is
// cancelled. The first 20 ticks ignore input, so the press that activated the row is not taken as
// the new binding. A scan of -1 keeps waiting.
void capture(GuiElement* row, bool joystick) {
    snd_play("guiact", 1);
    intptr_t id = gui_untag(row->value);
    if (id < 0 || id >= CTL_COUNT) return;
    // Without a keyboard nothing could be typed, nor Escape pressed to leave.
    if (!joystick && !(g_input_devices & INPUT_KEYBOARD)) return;

    // These are ordinary list elements, drawn once here and freed at the end. They stay in the
    // list only during this call.
    GuiElement* parts[4] = {
        gui_add(GUI_PANEL, nullptr, 10, 100, 450, 240, 0),
        gui_add(GUI_TEXT_CENTER, "PRESS \"ESC\" TO CANCEL", 230, 285, 450, 240, 0),
        gui_add(GUI_TEXT_CENTER, "REDEFINING", 230, 140, 450, 240, 0),
        gui_add(GUI_TEXT_CENTER, gui_capture_name(static_cast<int32_t>(id), joystick), 230, 160, 450, 240, 0),
    };
    for (GuiElement* el : parts) gui_draw_element(el);
    screen_flip();

    bool cancelled = false;
    int32_t captured = -1;
    int32_t ticks = 0;
    while (captured == -1 && !cancelled) {
        bool ticked = capture_tick();
        // Quitting cancels in both modes. With a joystick, Escape cancels at once because the
        // joystick scan cannot see it.
        if (g_quit || (joystick && key[KEY_ESC])) {
            cancelled = true;
            break;
        }
        if (ticked) {
            snd_update();
            if (joystick) poll_joystick();
            if (ticks < 20) {
                ++ticks;
            } else {
                int32_t code = ctl_scan_any(joystick ? CTL_JOYSTICK : CTL_KEYBOARD);
                // Enter can never be bound. On the keyboard it is discarded, and with a joystick a
                // held Enter discards whatever button was read.
                if (!joystick && code == kScanEsc) cancelled = true;
                else if (!joystick && code == kScanEnter) code = -1;
                else if (joystick && key[KEY_ENTER]) code = -1;
                if (!cancelled) captured = code;
            }
        }
        // rest(1) yields between passes rather than spinning.
        if (captured == -1 && !cancelled) rest(1);
    }
    // Ten more ticks pass after the result, whatever it was, before the loop returns, unless the
    // game is quitting.
    for (int n = 0; n < 10 && !g_quit;) {
        if (capture_tick()) ++n;
        else rest(1);
    }
    if (cancelled) {
        // Escape would also reach the screen's back element, which drops every edit made here.
        while (key[KEY_ESC] && !g_quit) {
            if (capture_tick()) snd_update();
            else rest(1);
        }
        // This clears the key array entry as well, so a press still recorded there does not reach
        // the back element.
        key[KEY_ESC] = 0;
    } else {
        ControlCode& slot = g_menu_edit_codes[id];
        ControlCode got = static_cast<ControlCode>(captured);
        if (joystick) {
            // A joystick capture keeps the slot's keyboard part, and a keyboard capture keeps its
            // joystick part. The bound key is then cleared from the key array by its low byte, so
            // the same press does not act in the menu.
            slot = ctl_key_part(slot) | got;
        } else {
            slot = ctl_joy_part(slot) | got;
            key[got & 0xff] = 0;
        }
    }
    for (GuiElement* el : parts) gui_free(el);
}

}  // namespace

// With the state at MENU_NONE, the fade at 0 and MENU_MAIN requested, the next fade_step goes
// below 0 at once and builds the main menu without a fade-out.
void gui_reset() {
    gui_free_all();
    g_menu_fade = 0;
    g_menu_state = MENU_NONE;
    g_menu_request = MENU_MAIN;
    g_menu_help_shown = nullptr;
    g_menu_help_line = 0;
    g_menu_help_timer = 0;
}

// The loop relies on gui_free unlinking the head node; otherwise it would never end.
void gui_free_all() {
    while (g_gui_elements) gui_free(static_cast<GuiElement*>(g_gui_elements->data));
    // Nothing may point into the freed list: a build that ends early (a failed save or load)
    // would otherwise leave a pressed element that the next release activates.
    g_menu_selected = nullptr;
    g_menu_prev_selected = nullptr;
    g_menu_pressed = nullptr;
    g_menu_back = nullptr;
    g_menu_timeout_node = nullptr;
}

// Every element is drawn on every call. Only calls with `tick` set move highlights, track the
// mouse and handle a release. The mouse selects and presses only while g_mouse_idle is at most
// 299.
void gui_update(uint8_t tick) {
    bool down = (mouse_b & 1) != 0;
    g_menu_countdown_drawn = 0;
    g_menu_alpha = g_menu_fade / 100;
    g_menu_alpha_half = g_menu_fade / 200;
    g_menu_alpha_quarter = g_menu_fade / 400;

    for (ListNode* n = g_gui_elements; n; n = n->next) {
        GuiElement* el = static_cast<GuiElement*>(n->data);
        if (tick && gui_selectable(el->type)) {
            if (el == g_menu_selected) {
                el->highlight += 6;
                if (el->highlight > 60) el->highlight = 60;
            } else {
                // Unselected highlights decay geometrically, for example 60, then 54, then 48.6.
                // The selected one rises 6 per tick to a cap of 60.
                el->highlight *= 0.9f;
            }
            if (g_mouse_idle <= 299 && pointer_within(el)) {
                g_menu_selected = el;
                if (down && !g_menu_pressed) g_menu_pressed = el;
            }
        }
        if (tick && el->type == GUI_HELP_LINE) run_help_line(el);
        gui_draw_element(el);
    }

    // A release activates the element only if the press began on it and the pointer is still over
    // it. g_menu_pressed is cleared first in every case.
    if (tick && !down) {
        GuiElement* pressed = g_menu_pressed;
        g_menu_pressed = nullptr;
        if (pressed && pressed != g_menu_no_element && g_mouse_idle <= 299 && pointer_within(pressed)) {
            gui_activate(pressed);
            // An action that emptied the list leaves only freed pointers behind, so the rest of
            // the update is skipped.
            if (!g_gui_elements) return;
        }
    }
    // A press that began off every element is marked with the sentinel, so sliding onto a button
    // while held and releasing does nothing.
    if (tick && down && !g_menu_pressed) g_menu_pressed = g_menu_no_element;

    // The fade follows g_tick, not the `tick` argument.
    if (g_tick) fade_step();

    // This catches every change of selection, by mouse, by navigation or by a builder's
    // preselection not synced in fade_step.
    if (g_menu_selected != g_menu_prev_selected) {
        snd_play("guisel", 1);
        g_menu_prev_selected = g_menu_selected;
    }
}

// Selects the nearest lower index, or wraps to the highest. For example, with indices 0, 1 and 2,
// prev from 0 gives 2.
void gui_select_prev(int32_t index) {
    g_menu_selected = pick([index](const GuiElement* el) { return el->index < index; },
                           [](const GuiElement* a, const GuiElement* b) { return a->index > b->index; });
}

// Selects the nearest higher index, or wraps to the lowest. For example, next from 2 gives 0.
void gui_select_next(int32_t index) {
    g_menu_selected = pick([index](const GuiElement* el) { return el->index > index; },
                           [](const GuiElement* a, const GuiElement* b) { return a->index < b->index; });
}

void gui_activate(GuiElement* el) {
    // Nothing happens while fading, so a click during a transition cannot act on a screen that is
    // about to be freed.
    if (!el || el == g_menu_no_element || g_menu_fade <= 99) return;
    switch (el->type) {
        case GUI_BUTTON:
        case GUI_BUTTON_OK:
        case GUI_BUTTON_BACK:
            snd_play("guiact", 1);
            if (MenuAction fn = gui_element_action(el)) fn();
            break;
        case GUI_TOGGLE_INT:
            snd_play("guiact", 1);
            // A toggle turns 0 into 1 and any other value into 0. A null value pointer skips the
            // change but still plays the sound.
            if (int32_t* v = static_cast<int32_t*>(el->value)) *v = *v == 0 ? 1 : 0;
            break;
        case GUI_TOGGLE_BYTE:
            snd_play("guiact", 1);
            if (uint8_t* v = static_cast<uint8_t*>(el->value)) *v = *v == 0 ? 1 : 0;
            break;
        case GUI_RESOLUTION:
            snd_play("guisel", 1);
            // Wraps after 8 back to 1. The particle choice below wraps after 3 back to 1.
            if (++g_menu_res_choice > 8) g_menu_res_choice = 1;
            break;
        case GUI_PARTICLES:
            snd_play("guisel", 1);
            if (++g_menu_particle_choice > 3) g_menu_particle_choice = 1;
            break;
        case GUI_KEY_ROW:
            capture(el, false);
            break;
        case GUI_JOY_ROW:
            capture(el, true);
            break;
        case GUI_MAP_NODE:
            enter_node(el);
            break;
        default:
            break;
    }
}

// Returns null for an id out of range, for the weapon rows when the input is a joystick, and for
// slot 4, whose table entry is null.
const char* gui_capture_name(int32_t id, bool joystick) {
    static const char* const kNames[CTL_COUNT] = {
        "UP", "DOWN", "LEFT", "RIGHT", nullptr, "SELECT/FIRE", "WEAPON 1", "WEAPON 2", "WEAPON 3",
        "WEAPON 4", "WEAPON 5", "WEAPON 6", "PREVIOUS WEAPON", "NEXT WEAPON", "PAUSE/CANCEL"};
    if (id < 0 || id >= CTL_COUNT) return nullptr;
    if (joystick && id >= CTL_WEAPON1 && id <= CTL_WEAPON6) return nullptr;
    return kNames[id];
}
