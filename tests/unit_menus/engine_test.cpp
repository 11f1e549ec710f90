// The element list and the menu engine: ownership, navigation, fades, mouse, help line, activation.
#include <cstdlib>
#include <cstring>

#include "game/worldmap.h"
#include "support/menu_fixture.h"

namespace {

// Counts calls to count_call. It is global across tests, so tests that trigger it reset it
// afterwards.
int g_calls = 0;
void count_call() { ++g_calls; }

// Makes a button at x 100 with width 150 and height 40, covering x 100 to 250 and y to y + 40.
GuiElement* button(float y, int32_t index, MenuAction fn = count_call, uint8_t type = GUI_BUTTON) {
    return gui_add_button(type, "B", 100, y, 150, 40, index, fn);
}

}  // namespace

using ElementTest = MenuTest;

TEST_F(ElementTest, NewestFirstAndFreedOnlyWhatItOwns) {
    GuiElement* a = gui_create(GUI_BUTTON);
    ASSERT_NE(a, nullptr);
    // A fresh element: zero rectangle, no label, value or help until its setters run.
    EXPECT_EQ(a->type, GUI_BUTTON);
    EXPECT_EQ(a->label, nullptr);
    EXPECT_EQ(a->value, nullptr);
    EXPECT_EQ(a->help, nullptr);
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(a->x + a->y + a->w + a->h + a->highlight, 0);
    GuiElement* b = gui_create(GUI_RESULT_LINE);
    b->value = strdup("OWNED TEXT");  // freed with the element (the leak checker watches)
    GuiElement* c = gui_create(GUI_TEXT_LEFT);
    std::vector<GuiElement*> walk;
    for (ListNode* n = g_gui_elements; n; n = n->next) walk.push_back(static_cast<GuiElement*>(n->data));
    // gui_create puts each new element at the head of the list, so walking it gives the elements
    // newest first.
    EXPECT_EQ(walk, (std::vector<GuiElement*>{c, b, a}));

    static char kept[] = "STATIC";
    c->label = kept;
    gui_free(c);
    // gui_free released the owned value of b, but left c's label, which points at static storage,
    // untouched.
    EXPECT_STREQ(kept, "STATIC");
    gui_free(b);
    ASSERT_NE(g_gui_elements, nullptr);
    EXPECT_EQ(g_gui_elements->data, a);
    EXPECT_EQ(g_gui_elements->next, nullptr);

    // An element no longer in the list is freed without touching the list.
    ListNode* node = list_find_data(g_gui_elements, a);
    GuiElement* loose = gui_create(GUI_BUTTON);
    g_gui_elements = list_remove(g_gui_elements, list_find_data(g_gui_elements, loose));
    gui_free(loose);
    EXPECT_EQ(g_gui_elements, node);

    // Each setter and gui_free must accept a null element.
    gui_set_rect(nullptr, 1, 2, 3, 4);
    gui_set_action(nullptr, 1, "x", nullptr);
    gui_set_help(nullptr, nullptr);
    gui_free(nullptr);
}

TEST_F(ElementTest, FreeAllLeavesNoPointerIntoTheFreedList) {
    GuiElement* a = button(50, 0);
    GuiElement* b = button(100, 1);
    g_menu_selected = a;
    g_menu_prev_selected = a;
    g_menu_pressed = b;
    g_menu_back = b;
    g_menu_timeout_node = a;
    // Every global that pointed into the list must be cleared along with it.
    gui_free_all();
    EXPECT_EQ(g_gui_elements, nullptr);
    EXPECT_EQ(g_menu_selected, nullptr);
    EXPECT_EQ(g_menu_prev_selected, nullptr);
    EXPECT_EQ(g_menu_pressed, nullptr);
    EXPECT_EQ(g_menu_back, nullptr);
    EXPECT_EQ(g_menu_timeout_node, nullptr);
}

using NavigationTest = MenuTest;

// Elements are created out of index order, so stepping must follow index, not list position. Text
// 3 and panel 4 cannot be selected.
TEST_F(NavigationTest, StepsByIndexAndWrapsOverWhatCannotBeSelected) {
    // Selectable 0, 1, 2, 5 among texts and a panel whose indexes lie between them.
    GuiElement* by_index[6] = {};
    gui_add(GUI_TEXT_CENTER, "T", 0, 0, 0, 0, 3);
    by_index[5] = button(250, 5);
    by_index[1] = gui_add(GUI_TOGGLE_INT, "TOGGLE", 0, 0, 0, 0, 1);
    gui_add(GUI_PANEL, nullptr, 0, 0, 0, 0, 4);
    by_index[0] = button(50, 0);
    by_index[2] = gui_add(GUI_SLIDER, "SLIDER", 0, 0, 0, 0, 2);
    struct Case {
        bool next;
        int from, to;
    };
    // For example, next from 2 skips 3 and 4 to reach 5. Next from 5 wraps to 0, and prev from 0
    // wraps to 5. Starting from a non-selectable index (3 or 4) still lands on the nearest
    // selectable index in that direction.
    const Case cases[] = {{true, 0, 1}, {true, 2, 5}, {true, 5, 0}, {false, 0, 5}, {false, 5, 2}, {false, 1, 0},
                          {true, 3, 5}, {false, 4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.next ? "next" : "prev") + " from " + std::to_string(c.from));
        c.next ? gui_select_next(c.from) : gui_select_prev(c.from);
        EXPECT_EQ(g_menu_selected, by_index[c.to]);
    }
}

TEST_F(NavigationTest, UpAndDownThroughTheControlsStep) {
    show(MENU_MAIN);
    ASSERT_EQ(selected_label(), "NEW GAME");
    // Five moves down wrap back to the first entry, and one move up from there wraps to the last.
    const char* down[] = {"OPTIONS", "TOP TEN", "CREDITS", "EXIT", "NEW GAME"};
    for (const char* want : down) {
        step_with(CTL_DOWN);
        EXPECT_EQ(selected_label(), want);
        // The step consumes the control, so a held key does not move the selection again on the
        // same tick.
        EXPECT_FALSE(g_controls[CTL_DOWN].active);
    }
    step_with(CTL_UP);
    EXPECT_EQ(selected_label(), "EXIT");
}

TEST_F(NavigationTest, NothingToSelect) {
    gui_add(GUI_TEXT_CENTER, "T", 0, 0, 0, 0, 0);
    gui_add(GUI_PANEL, nullptr, 0, 0, 0, 0, 1);
    g_menu_selected = find("T");
    gui_select_next(0);
    // With nothing selectable, both directions clear the selection.
    EXPECT_EQ(g_menu_selected, nullptr);
    gui_select_prev(0);
    EXPECT_EQ(g_menu_selected, nullptr);
}

using FadeTest = MenuTest;

TEST_F(FadeTest, TenTicksOutOneBuildTenTicksIn) {
    show(MENU_MAIN);
    ASSERT_EQ(g_menu_state, MENU_MAIN);
    ASSERT_EQ(g_menu_fade, 100);
    menu_open_credits();
    // The request starts a fade-out: fade drops by 10 per tick from 100 to 0, while the old screen
    // stays current.
    for (int t = 1; t <= 10; ++t) {
        tick();
        EXPECT_EQ(g_menu_fade, 100 - 10 * t);
        EXPECT_EQ(g_menu_state, MENU_MAIN);
    }
    tick();  // would fall below 0: the build
    EXPECT_EQ(g_menu_state, MENU_CREDITS);
    EXPECT_EQ(g_menu_request, MENU_NONE);
    EXPECT_EQ(g_menu_fade, 0);
    // The fade-in rises by 10 per tick. Activating BACK does nothing until the fade reaches 100.
    for (int t = 1; t <= 10; ++t) {
        // Activation waits for the full fade.
        ASSERT_NE(g_menu_back, nullptr);
        gui_activate(g_menu_back);
        EXPECT_EQ(g_menu_request, MENU_NONE) << "at fade " << g_menu_fade;
        tick();
        EXPECT_EQ(g_menu_fade, 10 * t);
    }
    gui_activate(g_menu_back);
    EXPECT_EQ(g_menu_request, MENU_MAIN);
}

TEST_F(FadeTest, AFrameWithoutATickChangesNothing) {
    show(MENU_MAIN);
    menu_open_credits();
    g_tick = 0;
    // With g_tick at 0, updates change neither the fade nor the screen, however many frames are
    // drawn.
    for (int i = 0; i < 30; ++i) gui_update(0);
    EXPECT_EQ(g_menu_fade, 100);
    EXPECT_EQ(g_menu_state, MENU_MAIN);
}

TEST_F(FadeTest, AHandOffsRequestIsBuiltOnTheNextTick) {
    // The tutorial's start builds nothing and asks for its first page.
    g_menu_state = MENU_MAIN;
    g_menu_request = MENU_START_TUTORIAL;
    g_menu_fade = 0;
    tick();
    EXPECT_EQ(g_menu_state, MENU_START_TUTORIAL);
    EXPECT_EQ(g_menu_request, MENU_TUTORIAL_PAGE);
    EXPECT_EQ(g_gui_elements, nullptr);
    EXPECT_EQ(g_frame_fn, screen_tutorial);
    tick();
    EXPECT_EQ(g_menu_state, MENU_TUTORIAL_PAGE);
    EXPECT_EQ(g_menu_request, MENU_NONE);
    ASSERT_NE(find("OK"), nullptr);
    EXPECT_EQ(g_menu_selected, find("OK"));
    EXPECT_EQ(settle(), 10);  // then it fades in
}

using MouseTest = MenuTest;

// The pointer at (150, 100) lies inside b (y 100 to 140) and outside a (y 50 to 90).
TEST_F(MouseTest, HoverSelectsThePressOnItActivatesIt) {
    g_menu_state = MENU_CREDITS;
    GuiElement* a = button(50, 0);
    GuiElement* b = button(100, 1);
    g_menu_selected = a;
    g_mouse_idle = 0;
    g_mouse_x = 150;
    g_mouse_y = 100;  // the top edge of b counts as inside
    tick();
    EXPECT_EQ(g_menu_selected, b);
    // The press only records b as pressed. The action runs on release over the same element, and
    // the release clears the record.
    mouse_b = 1;
    tick();
    EXPECT_EQ(g_menu_pressed, b);
    EXPECT_EQ(g_calls, 0);
    mouse_b = 0;
    tick();
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_menu_pressed, nullptr);
    g_calls = 0;
}

TEST_F(MouseTest, IdlePointerAndPressesFromOutsideDoNothing) {
    g_menu_state = MENU_CREDITS;
    GuiElement* a = button(50, 0);
    button(100, 1);
    g_menu_selected = a;
    g_mouse_x = 150;
    g_mouse_y = 120;
    struct Case {
        const char* name;
        int idle_at_press, idle_at_release;
        float press_y, release_y;
        bool selects_b, activates;
    };
    const Case cases[] = {
        {"still for 300 ticks", 300, 300, 120, 120, false, false},
        {"moved again", 0, 0, 120, 120, true, true},
        {"pressed outside, released over", 0, 0, 400, 120, false, false},
        {"pressed over, released outside", 0, 0, 120, 400, true, false},
        {"pressed, then still past 299", 0, 300, 120, 120, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls = 0;
        g_menu_selected = a;
        g_menu_prev_selected = a;
        g_menu_pressed = nullptr;
        g_mouse_idle = c.idle_at_press;
        g_mouse_y = static_cast<int32_t>(c.press_y);
        mouse_b = 1;
        tick();
        EXPECT_EQ(g_menu_selected != a, c.selects_b);
        g_mouse_idle = c.idle_at_release;
        g_mouse_y = static_cast<int32_t>(c.release_y);
        mouse_b = 0;
        tick();
        EXPECT_EQ(g_calls, c.activates ? 1 : 0);
        EXPECT_EQ(g_menu_pressed, nullptr);
    }
    g_calls = 0;
}

TEST_F(MouseTest, OverlappingElementsSelectTheOneDrawnOnTop) {
    g_menu_state = MENU_CREDITS;
    GuiElement* older = button(50, 0);
    GuiElement* newer = button(60, 1);
    g_mouse_idle = 0;
    g_mouse_x = 150;
    // y 70 falls inside both buttons: older spans 50 to 90 and newer 60 to 100.
    g_mouse_y = 70;
    mouse_b = 1;
    tick();
    EXPECT_EQ(g_menu_selected, older);  // drawn last, on top
    EXPECT_EQ(g_menu_pressed, newer);   // met first by the walk
    mouse_b = 0;
    g_calls = 0;
}

TEST_F(MouseTest, AButtonHeldThroughAScreenChangeActivatesNothingOnTheNewScreen) {
    show(MENU_MAIN);
    GuiElement* credits = find("CREDITS");
    g_mouse_idle = 0;
    g_mouse_x = static_cast<int32_t>(credits->x + 10);
    g_mouse_y = static_cast<int32_t>(credits->y + 10);
    mouse_b = 1;
    tick();
    ASSERT_EQ(g_menu_pressed, credits);
    // The build frees the pressed element; the new screen must not see it again.
    menu_open_top_ten();
    // Ten ticks of fade-out plus the build tick bring up the top ten screen.
    for (int i = 0; i < 11; ++i) tick();
    ASSERT_EQ(g_menu_state, MENU_TOP_TEN);
    EXPECT_NE(g_menu_pressed, credits);
    mouse_b = 0;
    // Releasing the button on the new screen must not start any request.
    settle();
    EXPECT_EQ(g_menu_state, MENU_TOP_TEN);
    EXPECT_EQ(g_menu_request, MENU_NONE);
}

using SoundTest = MenuTest;

TEST_F(SoundTest, SelectionMovesPlayAndPreselectionIsSilent) {
    show(MENU_MAIN);
    // Building a screen and preselecting its first entry plays no select sound. The move down
    // plays one, and activating plays one activation sound.
    EXPECT_EQ(count_sound("guisel"), 0);
    step_with(CTL_DOWN);
    tick();
    tick();
    EXPECT_EQ(count_sound("guisel"), 1);
    step_with(CTL_ACTION);  // OPTIONS: the settings builder's screen
    EXPECT_EQ(count_sound("guiact"), 1);
}

using HelpLineTest = MenuTest;

TEST_F(HelpLineTest, OneLineHoldsSeveralCycle) {
    static const char* const one[] = {"ONLY", nullptr};
    static const char* const three[] = {"FIRST", "SECOND", "THIRD", nullptr};
    GuiElement* help = gui_add(GUI_HELP_LINE, nullptr, 10, 460, 620, 20, 7);
    GuiElement* a = button(50, 0);
    GuiElement* b = button(100, 1);
    a->help = one;
    b->help = three;
    g_menu_selected = a;
    g_menu_state = MENU_CREDITS;
    for (int i = 0; i < 500; ++i) tick();
    EXPECT_EQ(help->label, one);
    EXPECT_EQ(g_menu_help_line, 0);
    EXPECT_EQ(g_menu_help_timer, 100u);

    // Selecting another element swaps in its help and restarts the timer.
    g_menu_selected = b;
    tick();
    EXPECT_EQ(help->label, three);
    EXPECT_EQ(g_menu_help_timer, 0u);
    struct Step {
        int ticks;
        int line;
        uint32_t timer;
    };
    // Each line for 240 ticks, back to the first after the last.
    const Step steps[] = {{240, 0, 240}, {1, 1, 0}, {241, 2, 0}, {241, 0, 0}, {100, 0, 100}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.ticks; ++i) tick();
        EXPECT_EQ(g_menu_help_line, s.line);
        EXPECT_EQ(g_menu_help_timer, s.timer);
    }
    g_menu_selected = nullptr;
    tick();
    // With nothing selected, the help line's label is cleared.
    EXPECT_EQ(help->label, nullptr);
}

using ActivationTest = MenuTest;

TEST_F(ActivationTest, TogglesAndChoiceCycles) {
    int32_t whole = 256;  // a hand-edited value: any non-zero is on
    uint8_t byte = 0;
    GuiElement* ti = gui_add(GUI_TOGGLE_INT, "T", 0, 0, 0, 0, 0, &whole);
    GuiElement* tb = gui_add(GUI_TOGGLE_BYTE, "B", 0, 0, 0, 0, 1, &byte);
    GuiElement* res = gui_add(GUI_RESOLUTION, "R", 0, 0, 0, 0, 2);
    GuiElement* part = gui_add(GUI_PARTICLES, "P", 0, 0, 0, 0, 3);
    // Any non-zero value counts as on, so 256 toggles to 0 and then to 1.
    gui_activate(ti);
    EXPECT_EQ(whole, 0);
    gui_activate(ti);
    EXPECT_EQ(whole, 1);
    gui_activate(tb);
    EXPECT_EQ(byte, 1);
    g_menu_res_choice = 8;
    // Choices cycle: resolution choice 8 wraps to 1, and particle choice 3 becomes 1.
    gui_activate(res);
    EXPECT_EQ(g_menu_res_choice, 1);
    g_menu_particle_choice = 3;
    gui_activate(part);
    EXPECT_EQ(g_menu_particle_choice, 1);
    // The three toggle activations each play the activation sound, and the two choice cycles play
    // the select sound instead.
    EXPECT_EQ(count_sound("guiact"), 3);
    EXPECT_EQ(count_sound("guisel"), 2);
    // An unbound toggle, the no-element marker and null may all be activated.
    gui_activate(gui_add(GUI_TOGGLE_INT, "UNBOUND", 0, 0, 0, 0, 4));
    gui_activate(g_menu_no_element);
    gui_activate(nullptr);
}

TEST_F(ActivationTest, MapNodeNeedsTheShipOnItAndTheRank) {
    GuiElement* node = gui_add(GUI_MAP_NODE, gui_tag(3), 0, 0, 32, 32, 5);
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t rank, at_node;
        uint8_t arrived, arcade;
        bool starts;
    };
    const Case cases[] = {
        {"plain node, ship on it", NODE_PRESENT, 0, 3, 1, 0, true},
        {"ship still flying", NODE_PRESENT, 0, 3, 0, 0, false},
        {"ship on another node", NODE_PRESENT, 0, 2, 1, 0, false},
        {"needs rank 3, has 2", NODE_PRESENT | NODE_RANK3, 2, 3, 1, 0, false},
        {"needs rank 3, has 3", NODE_PRESENT | NODE_RANK3, 3, 3, 1, 0, true},
        {"rank 2 and 4: the highest decides", NODE_PRESENT | NODE_RANK2 | NODE_RANK4, 3, 3, 1, 0, false},
        {"completed, replayed outside arcade", NODE_PRESENT | NODE_COMPLETED, 0, 3, 1, 0, true},
        {"completed, arcade", NODE_PRESENT | NODE_COMPLETED, 0, 3, 1, 1, false},
    };
    // Activating always targets node 3. A level starts only if the ship has arrived on node 3, the
    // rank meets the highest rank flag set, and the node is not completed in arcade mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_level_nodes[3].flags = c.flags;
        g_rank = c.rank;
        g_node = c.at_node;
        g_ship_arrived = c.arrived;
        g_cfg_arcade_mode = c.arcade;
        g_node_target = -1;
        g_menu_request = MENU_NONE;
        gui_activate(node);
        EXPECT_EQ(g_node_target, 3);
        EXPECT_EQ(g_menu_request == MENU_START_LEVEL, c.starts);
    }
    // Globals are restored so later tests see a plain node and no ship position.
    g_level_nodes[3] = LevelNode{};
    g_rank = 0;
    g_node = -1;
    g_ship_arrived = 0;
    g_cfg_arcade_mode = 0;
}

using TextTest = MenuTest;

TEST_F(TextTest, SliderCountdownAndChoiceTexts) {
    struct Slider {
        int32_t* setting;
        int32_t value;
        const char* text;
    };
    int32_t other = 0;
    const Slider sliders[] = {
        {&g_cfg_music_vol, 255, "MAXIMUM"}, {&g_cfg_music_vol, 254, "99%"},   {&g_cfg_sound_vol, 1, "1%"},
        {&g_cfg_sound_vol, 0, "DISABLED"},  {&g_cfg_sound_vol, 128, "50%"},   {&g_cfg_quickturn_delay, 42, "10/60 SEC"},
        {&g_cfg_quickturn_delay, 255, "60/60 SEC"}, {&g_cfg_quickturn_delay, 1, "1/60 SEC"},
        {&g_cfg_quickturn_delay, 0, "DISABLED"}, {&other, 77, ""},
    };
    int32_t music = g_cfg_music_vol, sound = g_cfg_sound_vol, quick = g_cfg_quickturn_delay;
    // For volumes, 255 reads MAXIMUM and 0 reads DISABLED, and the rest read as percentages. The
    // quick-turn delay reads in sixtieths of a second, and a setting gui_slider_text does not know
    // gives an empty string.
    for (const Slider& s : sliders) {
        *s.setting = s.value;
        char text[32];
        gui_slider_text(s.setting, text, sizeof text);
        EXPECT_STREQ(text, s.text) << "value " << s.value;
    }
    g_cfg_music_vol = music;
    g_cfg_sound_vol = sound;
    g_cfg_quickturn_delay = quick;

    const std::pair<int32_t, const char*> countdowns[] = {
        {600, "10 SECONDS"}, {120, "2 SECONDS"}, {119, "1 SECOND"}, {60, "1 SECOND"}, {59, "TIME UP"}, {0, "TIME UP"}};
    for (const auto& c : countdowns) {
        char text[32];
        gui_countdown_text(c.first, text, sizeof text);
        EXPECT_STREQ(text, c.second) << c.first << " ticks";
    }
    // Resolution choices 1 to 8 name modes, and 0 or anything past 8 reads CUSTOM. Particle choice
    // 4 also reads CUSTOM.
    EXPECT_STREQ(gui_res_choice_text(0), "CUSTOM");
    EXPECT_STREQ(gui_res_choice_text(1), "640x480x16");
    EXPECT_STREQ(gui_res_choice_text(8), "1280x1024x32");
    EXPECT_STREQ(gui_res_choice_text(9), "CUSTOM");
    EXPECT_STREQ(gui_particle_choice_text(2), "NORMAL");
    EXPECT_STREQ(gui_particle_choice_text(4), "CUSTOM");
}

TEST_F(TextTest, CountdownElementIsNotedWhenDrawn) {
    gui_add(GUI_COUNTDOWN, nullptr, 320, 220, 50, 40, 0);
    g_menu_state = MENU_CREDITS;
    tick();
    // Drawing a countdown element raises the flag, and a tick with no such element clears it
    // again.
    EXPECT_EQ(g_menu_countdown_drawn, 1);
    gui_free_all();
    tick();
    EXPECT_EQ(g_menu_countdown_drawn, 0);
}
