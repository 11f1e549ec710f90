// The control-capture panel: what it captures, what it ignores, how it is left.
#include <functional>

#include "support/menu_fixture.h"

namespace {

// Every pass of the panel's waits is one 60 Hz tick; `at` sets the keys of pass p.
struct Script {
    // Number of times drive has run. The script sees the value from before the increment, so the
    // first call is pass 0.
    int pass = 0;
    // Largest element-list length seen on any pass, used to count the panel's elements.
    int most_elements = 0;
    // Set once a centred text reading "WEAPON 3" is on screen, which shows the panel named the
    // control being captured.
    bool saw_name = false;
    std::function<void(int)> at;
};
// Reaches the running test's script from drive, which is installed as a plain function pointer and
// has no context argument.
Script* s_script = nullptr;

void drive() {
    Script& s = *s_script;
    int p = s.pass++;
    // Marks each pass as one elapsed tick, so the panel's tick-based waits advance once per call.
    g_timer_tick = 1;
    int n = 0;
    for (ListNode* it = g_gui_elements; it; it = it->next) ++n;
    if (n > s.most_elements) s.most_elements = n;
    for (ListNode* it = g_gui_elements; it; it = it->next) {
        const GuiElement* el = static_cast<const GuiElement*>(it->data);
        if (el->type == GUI_TEXT_CENTER && el->label && std::string(static_cast<const char*>(el->label)) == "WEAPON 3")
            s.saw_name = true;
    }
    if (s.at) s.at(p);
    if (p > 3000) g_quit = 1;  // a wait that never ends fails the test instead of hanging it
}

// Counts activations of the screen's BACK button, to show whether Escape also left the screen.
int g_backs = 0;
void back_pressed() { ++g_backs; }

struct CaptureTest : MenuTest {
    Script script;
    GuiElement* row = nullptr;
    void SetUp() override {
        MenuTest::SetUp();
        s_script = &script;
        g_gui_capture_pass = drive;
        g_input_devices = INPUT_KEYBOARD;
        g_menu_state = MENU_KEYBOARD;
        g_backs = 0;
        // The screen starts with this BACK button, and each test adds its row, so two elements
        // belong to the screen itself.
        g_menu_back = gui_add_button(GUI_BUTTON_BACK, "BACK", 480, 50, 150, 40, 0, back_pressed);
        for (int i = 0; i < CTL_COUNT; ++i) g_menu_edit_codes[i] = 0;
    }
    void TearDown() override {
        // Unhooks drive and clears the script pointer before the fixture goes away, so no later
        // pass runs against a destroyed Script.
        g_gui_capture_pass = nullptr;
        s_script = nullptr;
        g_input_devices = 0;
        num_joysticks = 0;
        MenuTest::TearDown();
    }
    // Adds a row tagged CTL_WEAPON3, seeds its code with before, installs the script and activates
    // the row. The whole panel then runs inside gui_activate, and drive is called once per pass.
    void capture(uint8_t type, ControlCode before, std::function<void(int)> at) {
        row = gui_add(type, "WEAPON 3", 40, 100, 400, 15, 1, gui_tag(CTL_WEAPON3));
        g_menu_edit_codes[CTL_WEAPON3] = before;
        script.at = std::move(at);
        gui_activate(row);
    }
    // Presses key k on pass from and releases it on pass to. Other passes leave it as it was.
    static void hold(int k, int from, int to, int p) {
        if (p == from) key[k] = 1;
        if (p == to) key[k] = 0;
    }
};

// The keyboard and joystick parts of one control code. They are combined with | so a test can see
// which part a capture replaced. The joystick part names button 2 in the bits from 8 up.
constexpr ControlCode kOldKey = CTL_KEYBOARD | KEY_3;
constexpr ControlCode kOldJoy = CTL_JOYSTICK | CTL_JOY1 | CTL_BUTTON | (2u << 8);

}  // namespace

TEST_F(CaptureTest, AKeyReplacesOnlyTheKeyboardPart) {
    // X goes down on pass 5, but capture only happens once scanning opens after the first 20
    // ticks.
    capture(GUI_KEY_ROW, kOldKey | kOldJoy, [](int p) { hold(KEY_X, 5, 1000, p); });
    EXPECT_EQ(g_menu_edit_codes[CTL_WEAPON3], (CTL_KEYBOARD | KEY_X) | kOldJoy);
    EXPECT_EQ(key[KEY_X], 0);  // consumed, so the screen does not act on it too
    EXPECT_GE(script.pass, 21);  // nothing is scanned during the first 20 ticks
    EXPECT_EQ(script.most_elements, 2 + 4);  // the panel's four elements over the screen's
    EXPECT_TRUE(script.saw_name);
    EXPECT_EQ(elements().size(), 2u);  // and they are gone again
    EXPECT_EQ(count_sound("guiact"), 1);
}

TEST_F(CaptureTest, OutcomesByWhatIsPressed) {
    struct Case {
        const char* name;
        uint8_t type;
        std::function<void(int)> at;
        ControlCode after;
        bool quit;
    };
    const ControlCode before = kOldKey | kOldJoy;
    const Case cases[] = {
        {"Enter is never bound", GUI_KEY_ROW,
         [](int p) {
             hold(KEY_ENTER, 5, 40, p);
             hold(KEY_A, 41, 1000, p);
         },
         (CTL_KEYBOARD | KEY_A) | kOldJoy, false},
        {"a key held from the start is taken once scanning opens", GUI_KEY_ROW, [](int p) { hold(KEY_SPACE, 0, 1000, p); },
         (CTL_KEYBOARD | KEY_SPACE) | kOldJoy, false},
        {"Escape cancels", GUI_KEY_ROW, [](int p) { hold(KEY_ESC, 25, 60, p); }, before, false},
        {"Escape on the joystick row cancels at once", GUI_JOY_ROW, [](int p) { hold(KEY_ESC, 2, 30, p); }, before, false},
        {"closing the window ends it", GUI_KEY_ROW, [](int p) { if (p == 30) g_quit = 1; }, before, true},
        {"closing the window ends the joystick row", GUI_JOY_ROW, [](int p) { if (p == 30) g_quit = 1; }, before, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Script, quit flag and keys are reset for each case, and the row is freed at the end, so
        // no case sees the previous one's state.
        script = Script{};
        g_quit = 0;
        for (int k = 0; k < KEY_MAX; ++k) key[k] = 0;
        capture(c.type, before, c.at);
        EXPECT_EQ(g_menu_edit_codes[CTL_WEAPON3], c.after);
        EXPECT_EQ(g_quit != 0, c.quit);
        // A pass count under 3000 shows that drive's hang guard never fired.
        EXPECT_LT(script.pass, 3000);
        gui_free(row);
    }
}

TEST_F(CaptureTest, ACancelledCaptureDoesNotAlsoLeaveTheScreen) {
    // Escape is held well past the panel's own ten closing ticks.
    capture(GUI_KEY_ROW, kOldKey, [](int p) { hold(KEY_ESC, 25, 200, p); });
    // The binding is unchanged, and Escape is released and consumed, so the screen's own handler
    // afterwards finds nothing to act on.
    EXPECT_EQ(g_menu_edit_codes[CTL_WEAPON3], kOldKey);
    EXPECT_GE(script.pass, 200);  // it waited for the release
    EXPECT_EQ(key[KEY_ESC], 0);
    menu_screen_controls();  // the screen's Escape handling
    EXPECT_EQ(g_backs, 0);
    EXPECT_EQ(g_menu_request, MENU_NONE);
}

TEST_F(CaptureTest, WithoutAKeyboardTheKeyRowReturnsAtOnce) {
    g_input_devices = INPUT_JOYSTICK;
    capture(GUI_KEY_ROW, kOldKey, nullptr);
    // Zero passes means drive never ran: without a keyboard, the panel is never shown for a key
    // row.
    EXPECT_EQ(script.pass, 0);
    EXPECT_EQ(g_menu_edit_codes[CTL_WEAPON3], kOldKey);
    EXPECT_EQ(count_sound("guiact"), 1);
    EXPECT_EQ(elements().size(), 2u);
}

TEST_F(CaptureTest, AJoystickButtonReplacesOnlyTheJoystickPart) {
    g_input_devices = INPUT_KEYBOARD | INPUT_JOYSTICK;
    num_joysticks = 1;
    joy[0].num_buttons = 4;
    joy[0].num_sticks = 0;
    for (auto& b : joy[0].button) b.b = 0;
    capture(GUI_JOY_ROW, kOldKey | kOldJoy, [](int p) {
        // Enter held: whatever is scanned meanwhile is discarded.
        hold(KEY_ENTER, 0, 40, p);
        // Button 3 goes down at pass 10, while Enter is still held until pass 40. The captured
        // button is 3, and the keyboard part stays as it was.
        if (p == 10) joy[0].button[3].b = 1;
    });
    // Released after the capture so later tests start with an idle joystick.
    joy[0].button[3].b = 0;
    EXPECT_GE(script.pass, 40);
    EXPECT_EQ(g_menu_edit_codes[CTL_WEAPON3], kOldKey | (CTL_JOYSTICK | CTL_JOY1 | CTL_BUTTON | (3u << 8)));
}

TEST_F(CaptureTest, PanelNames) {
    EXPECT_STREQ(gui_capture_name(CTL_ACTION, false), "SELECT/FIRE");
    EXPECT_STREQ(gui_capture_name(CTL_WEAPON6, false), "WEAPON 6");
    EXPECT_STREQ(gui_capture_name(CTL_PAUSE_CANCEL, true), "PAUSE/CANCEL");
    // A name depends on both the control and the row kind. Some controls have no name on one kind,
    // and an unknown control such as 99 has none.
    EXPECT_EQ(gui_capture_name(CTL_WEAPON1, true), nullptr);
    EXPECT_EQ(gui_capture_name(CTL_CANCEL, false), nullptr);
    EXPECT_EQ(gui_capture_name(99, false), nullptr);
}
