// The world-map panel: which nodes can be entered, their elements and help; the hand-offs and
// the give-up penalty.
#include <cstdint>
#include <cstring>
#include <string>

#include "game/snapshot.h"
#include "support/level_fixture.h"

namespace {

// Map node elements carry their node number in the label pointer instead of a string, so the
// number is compared as an integer; nullptr when the node got no element.
GuiElement* node_element(int node) {
    for (ListNode* n = g_gui_elements; n; n = n->next) {
        GuiElement* el = static_cast<GuiElement*>(n->data);
        if ((el->type == GUI_MAP_NODE || el->type == GUI_MAP_NODE_LOCKED) &&
            reinterpret_cast<intptr_t>(el->label) == node)
            return el;
    }
    return nullptr;
}

// Skips node elements, whose label is a number and not a string strcmp could read; the first match
// in list order wins.
GuiElement* labelled(const char* label) {
    for (ListNode* n = g_gui_elements; n; n = n->next) {
        GuiElement* el = static_cast<GuiElement*>(n->data);
        if (el->type != GUI_MAP_NODE && el->type != GUI_MAP_NODE_LOCKED && el->label &&
            std::strcmp(static_cast<const char*>(el->label), label) == 0)
            return el;
    }
    return nullptr;
}

int element_count() {
    int n = 0;
    for (ListNode* it = g_gui_elements; it; it = it->next) ++n;
    return n;
}

// Only the first help string is compared; a missing element, help array or first entry reads as
// empty.
std::string help_of(const GuiElement* el) { return el && el->help && el->help[0] ? el->help[0] : ""; }

// Each test starts with no GUI elements and every level node reset, so only the nodes a test adds
// exist.
struct PanelTest : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        gui_free_all();
        for (LevelNode& n : g_level_nodes) n = LevelNode{};
    }
    void TearDown() override {
        gui_free_all();
        // Removes any snapshot stubs a test installed, so no later test calls them.
        menu_set_snapshot_calls(nullptr, nullptr);
        LevelTest::TearDown();
    }
    // Marks node i present with the given flags, places it at a position unique to i and sets
    // links[j] for each listed node; the link is set on this node only.
    static void node(int i, uint32_t flags, std::initializer_list<int> links) {
        LevelNode& n = g_level_nodes[i];
        n.flags = NODE_PRESENT | flags;
        n.x = 40.0f * i + 30;
        n.y = 20.0f * i + 50;
        for (int j : links) n.links[j] = 1;
    }
    void build() {
        // Frees the previous build first, so element lookups and counts see this build alone.
        gui_free_all();
        menu_build_map(MENU_WORLD_MAP);
    }
};

// A map with one node of each kind: 0 a completed plain level everything else leads from.
void kinds_map() {
    // Node 0 is the completed start linked to 1, 3, 5, 7 and 9, and each of those links back to
    // it; 2 and 8 have no links.
    PanelTest::node(0, NODE_COMPLETED, {1, 3, 5, 7, 9});
    PanelTest::node(1, 0, {0});                         // plain, linked
    PanelTest::node(2, 0, {});                          // plain, unlinked
    PanelTest::node(3, NODE_BOSS, {0});                 // final, linked
    // Completed sub-boss, linked.
    PanelTest::node(4, NODE_SUBBOSS | NODE_COMPLETED, {0});
    PanelTest::node(5, NODE_RANK3, {0});                // lock, linked
    // Completed bonus, linked.
    PanelTest::node(6, NODE_BONUS | NODE_COMPLETED, {0});
    PanelTest::node(7, NODE_BONUS, {0});                // bonus, linked
    PanelTest::node(8, NODE_ENTRY, {});                 // entry, unlinked
    // Completed entry, linked.
    PanelTest::node(9, NODE_ENTRY | NODE_COMPLETED, {0});
    PanelTest::node(10, NODE_SUBBOSS | NODE_ENTRY, {10});  // special entry, linked only to itself
    PanelTest::node(11, NODE_RANK2 | NODE_RANK4, {0});  // needs rank 4
}

}  // namespace

// Built outside and then inside arcade mode, at rank 2. Outside arcade, completed plain and entry
// nodes can be entered again; in arcade they lock. A completed sub-boss or bonus, an unlinked
// plain node and the entry linked only to itself lock in both modes. Lock levels stay enterable
// elements whose help says they cannot be entered yet, and the unlinked entry node 8 is open.
TEST_F(PanelTest, ReachabilityAndHelpOfEveryKindOfNodeInBothModes) {
    struct Row {
        int node;
        uint8_t normal;  // element type outside arcade mode
        const char* normal_help;
        uint8_t arcade;
        const char* arcade_help;
    };
    const uint8_t O = GUI_MAP_NODE, L = GUI_MAP_NODE_LOCKED;
    const Row kRows[] = {
        {0, O, "Enter this already completed level.", L, ""},
        {1, O, "Enter this level.", O, "Enter this level."},
        {2, L, "", L, ""},
        {3, O, "Enter boss battle.", O, "Enter boss battle."},
        {4, L, "", L, ""},
        {5, O, "You cannot enter this lock level.", O, "You cannot enter this lock level."},
        {6, L, "", L, ""},
        {7, O, "Enter bonus level.", O, "Enter bonus level."},
        {8, O, "Enter this level.", O, "Enter this level."},
        {9, O, "Enter this already completed level.", L, ""},
        {10, L, "", L, ""},
        {11, O, "You cannot enter this lock level.", O, "You cannot enter this lock level."},
    };
    for (int arcade = 0; arcade <= 1; ++arcade) {
        g_cfg_arcade_mode = arcade;
        kinds_map();
        g_rank = 2;
        build();
        for (const Row& r : kRows) {
            SCOPED_TRACE("node " + std::to_string(r.node) + " arcade " + std::to_string(arcade));
            GuiElement* el = node_element(r.node);
            ASSERT_NE(el, nullptr);
            uint8_t type = arcade ? r.arcade : r.normal;
            EXPECT_EQ(el->type, type);
            EXPECT_EQ(help_of(el), arcade ? r.arcade_help : r.normal_help);
            // The build writes reachable to match the element type: 1 only for GUI_MAP_NODE.
            EXPECT_EQ(g_level_nodes[r.node].reachable, type == GUI_MAP_NODE ? 1 : 0);
            const LevelNode& n = g_level_nodes[r.node];
            // Each node element is a 32 by 32 square centred on the node's position.
            EXPECT_EQ(el->x, n.x - 16);
            EXPECT_EQ(el->y, n.y - 16);
            EXPECT_EQ(el->w, 32);
            EXPECT_EQ(el->h, 32);
            // Node elements are indexed from 2, after OPTIONS at 0 and GIVE UP at 1.
            EXPECT_EQ(el->index, r.node + 2);
        }
    }
}

// Node 5 needs rank 3 and opens at 3 and at 4; node 11 has RANK2 and RANK4 set and opens only at
// 4, so the higher requirement decides.
TEST_F(PanelTest, ALockShowsItCanBeEnteredOnceTheRankIsReached) {
    kinds_map();
    for (int rank : {3, 4}) {
        g_rank = rank;
        build();
        EXPECT_EQ(help_of(node_element(5)), "Enter this lock level.");
        EXPECT_EQ(help_of(node_element(11)),
                  rank >= 4 ? "Enter this lock level." : "You cannot enter this lock level.");
    }
}

// Only node 6 is present, and an entry node with no links is still reachable. Node 0 is checked
// too, so any element whose label is null would match it and fail.
TEST_F(PanelTest, AbsentNodesGetNoElementAndAPresentOnePointsAtNoOtherByMistake) {
    node(6, NODE_ENTRY, {});
    build();
    for (int i = 0; i < 12; ++i) { EXPECT_EQ(node_element(i) != nullptr, i == 6) << i; }
    EXPECT_EQ(g_level_nodes[6].reachable, 1);
}

TEST_F(PanelTest, PanelButtonsBackElementAndPreselection) {
    kinds_map();
    // Coming back from OPTIONS preselects the OPTIONS button.
    g_menu_state = MENU_OPTIONS;
    build();
    GuiElement* give_up = labelled("GIVE UP");
    GuiElement* options = labelled("OPTIONS");
    ASSERT_NE(give_up, nullptr);
    ASSERT_NE(options, nullptr);
    // GIVE UP is the back element and opens the pause question; each button's value is the
    // function it calls.
    EXPECT_EQ(give_up->type, GUI_BUTTON_BACK);
    EXPECT_EQ(give_up->value, reinterpret_cast<void*>(menu_open_pause));
    EXPECT_EQ(options->value, reinterpret_cast<void*>(menu_open_options));
    EXPECT_EQ(help_of(give_up), "Give up and return to main menu.");
    EXPECT_EQ(help_of(options), "Change audio, video and control options.");
    EXPECT_EQ(give_up->index, 1);
    EXPECT_EQ(options->index, 0);
    ASSERT_NE(labelled("WORLD MAP"), nullptr);
    EXPECT_EQ(labelled("WORLD MAP")->type, GUI_TEXT_CENTER);
    EXPECT_EQ(g_menu_back, give_up);
    EXPECT_EQ(g_menu_selected, options);
    // Four panel elements, three of them checked here, plus one element per node kinds_map makes
    // present.
    EXPECT_EQ(element_count(), 4 + 12);

    g_menu_state = MENU_PAUSE;  // the give-up question answered NO
    build();
    EXPECT_EQ(g_menu_selected, labelled("GIVE UP"));
}

// The arcade timeout target is the lowest-numbered open node that is not completed and is neither
// a lock nor a bonus; when none qualifies it is nullptr.
TEST_F(PanelTest, TheArcadeTimeoutEntersTheLowestOpenFinalOrOrdinaryLevel) {
    kinds_map();
    build();
    // Open final or ordinary uncompleted nodes: 1, 3, 8; the lowest wins.
    EXPECT_EQ(g_menu_timeout_node, node_element(1));
    g_level_nodes[1].flags |= NODE_RANK1;  // a lock is not what the timeout enters
    build();
    EXPECT_EQ(g_menu_timeout_node, node_element(3));

    // A map whose only open node is a bonus leaves no timeout target.
    for (LevelNode& n : g_level_nodes) n = LevelNode{};
    node(0, NODE_COMPLETED, {1});
    node(1, NODE_BONUS, {0});
    build();
    EXPECT_EQ(g_menu_timeout_node, nullptr);
}

// worldmap_setup(1) loads world 0's map, so the node numbers below come from that map. Building
// the arcade panel resets the countdown to 960 whatever it held, and it gives no back element and
// no GIVE UP button.
TEST_F(PanelTest, ArcadePanelIsTheCountdownAndPreselectsTheNextOpenNode) {
    g_cfg_arcade_mode = 1;
    g_world = 0;
    worldmap_setup(1);
    g_arcade_countdown = 5;
    build();
    EXPECT_EQ(g_arcade_countdown, 960);
    EXPECT_EQ(g_menu_back, nullptr);
    EXPECT_EQ(labelled("GIVE UP"), nullptr);
    int countdowns = 0;
    for (ListNode* n = g_gui_elements; n; n = n->next) {
        GuiElement* el = static_cast<GuiElement*>(n->data);
        if (el->type == GUI_COUNTDOWN) {
            ++countdowns;
            // The single countdown element sits at 320, 60 and is 50 by 40.
            EXPECT_EQ(el->x, 320);
            EXPECT_EQ(el->y, 60);
            EXPECT_EQ(el->w, 50);
            EXPECT_EQ(el->h, 40);
        }
    }
    EXPECT_EQ(countdowns, 1);
    // At the start only the entry node 6 is open: node 0 stands for "no node", and the node
    // made last by then is 6.
    EXPECT_EQ(g_menu_selected, node_element(6));

    // After completing node 6: 4 is open; from the ship on node 6 the next open node above is none.
    g_level_nodes[6].flags |= NODE_COMPLETED;
    // Preselection searches upward from g_node and never wraps round to lower numbers.
    g_node = 6;
    build();
    EXPECT_EQ(g_menu_selected, nullptr);
    // After completing node 4 too, 2 (a lock), 3 and 7 open: from node 4 the next above is 7.
    g_level_nodes[4].flags |= NODE_COMPLETED;
    g_node = 4;
    build();
    EXPECT_EQ(g_menu_selected, node_element(7));
    // With the ship on node 2 the search includes that node itself, so the open lock 2 is chosen.
    g_node = 2;
    build();
    EXPECT_EQ(g_menu_selected, node_element(2));
}

// A completed final node ends the world: the build requests WORLD_DONE, adds no elements and
// clears g_menu_timeout_node, set here to a non-element address only to see it reset. A build for
// WORLD_DONE itself adds nothing either.
TEST_F(PanelTest, ACompletedFinalNodeRequestsWorldDoneAndBuildsNothing) {
    kinds_map();
    g_level_nodes[3].flags |= NODE_COMPLETED;
    g_menu_timeout_node = reinterpret_cast<GuiElement*>(&g_level_nodes[0]);  // from an earlier build
    build();
    EXPECT_EQ(g_menu_request, MENU_WORLD_DONE);
    EXPECT_EQ(element_count(), 0);
    EXPECT_EQ(g_menu_timeout_node, nullptr);
    menu_build_map(MENU_WORLD_DONE);
    EXPECT_EQ(element_count(), 0);
}

// The give-up penalty, through the hand-off that applies it.
TEST_F(PanelTest, GivingUpCostsARankATenthOfTheScoreAndAddsTheTime) {
    // Rank drops by one but not below 0, and the score keeps nine tenths, truncated: 12345 gives
    // 11110, 1 gives 0. The old total time is kept in g_total_time_prev, then the level time is
    // added and held at the uint32 maximum: 4294967000 + 295 fits exactly, and + 1000 would wrap,
    // so it stays at 4294967295.
    struct Case {
        int32_t rank, score;
        uint32_t total;
        int32_t level_time;
        int32_t rank_after, score_after;
        uint32_t total_after;
    };
    const Case kCases[] = {
        {0, 12345, 100, 60, 0, 11110, 160},                  // rank 0 stays 0, 11110.5 truncated
        {3, 10, 0, 0, 2, 9, 0},
        {5, 1, 4294967000u, 295, 4, 0, 4294967295u},         // the largest sum still fits
        {1, 99999999, 4294967000u, 1000, 0, 89999999, 4294967295u},  // a wrapped sum saturates
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.score);
        g_world = 0;
        worldmap_setup(1);
        g_screen = SCREEN_LEVEL;
        g_rank = c.rank;
        g_score = c.score;
        g_total_clear_time = c.total;
        g_level_time = c.level_time;
        g_levels_completed = 7;
        g_node = 3;
        g_gave_up = 1;
        // The LEAVE_LEVEL hand-off applies the penalty only while g_gave_up is set. It then clears
        // the flag, leaves the node uncompleted and levels_completed unchanged, and switches to
        // the world map.
        menu_build_map(MENU_LEAVE_LEVEL);
        EXPECT_EQ(g_rank, c.rank_after);
        EXPECT_EQ(g_score, c.score_after);
        EXPECT_EQ(g_total_time_prev, c.total);
        EXPECT_EQ(g_total_clear_time, c.total_after);
        EXPECT_EQ(g_levels_completed, 7);
        EXPECT_EQ(g_level_nodes[3].flags & NODE_COMPLETED, 0u);
        EXPECT_EQ(g_gave_up, 0);
        EXPECT_EQ(g_menu_request, MENU_WORLD_MAP);
        EXPECT_EQ(g_frame_fn, screen_world_map);
    }
}

// Unlike other nodes, a given-up bonus level is marked completed.
TEST_F(PanelTest, GivingUpABonusLevelCompletesIt) {
    g_world = 0;
    worldmap_setup(1);
    g_node = 1;  // world 1's bonus level
    g_gave_up = 1;
    menu_build_map(MENU_LEAVE_LEVEL);
    EXPECT_EQ(g_level_nodes[1].flags & NODE_COMPLETED, NODE_COMPLETED);
}

// Giving up still adds one accuracy sample: hits over shots fired, held at 1. 5 of 10 adds 0.5 and
// 12 of 10 adds 1. The sum starts at 2.25 over 3 samples, so the addition shows.
TEST_F(PanelTest, TheGiveUpAccuracySampleIsNormalisedAsOnTheResultsScreen) {
    struct Case {
        int32_t hit, fired;
        float sample;
    };
    // No shot fired counts as a perfect level; hits beyond the shots (split shots) count as all.
    const Case kCases[] = {{0, 0, 1.0f}, {3, 0, 1.0f}, {5, 10, 0.5f}, {0, 8, 0.0f}, {12, 10, 1.0f}, {10, 10, 1.0f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.hit) + "/" + std::to_string(c.fired));
        g_accuracy_sum = 2.25f;
        g_accuracy_samples = 3;
        g_shots_hit = c.hit;
        g_shots_fired = c.fired;
        g_node = -1;  // no current node: nothing to complete, nothing read past the table
        g_gave_up = 1;
        menu_build_map(MENU_LEAVE_LEVEL);
        EXPECT_FLOAT_EQ(g_accuracy_sum, 2.25f + c.sample);
        EXPECT_EQ(g_accuracy_samples, 4);
    }
}

// Without g_gave_up the hand-off still returns to the world map, but rank, score and the accuracy
// samples are untouched.
TEST_F(PanelTest, LeavingALevelWithoutGivingUpAppliesNoPenalty) {
    g_rank = 2;
    g_score = 1000;
    g_accuracy_samples = 0;
    g_gave_up = 0;
    menu_build_map(MENU_LEAVE_LEVEL);
    EXPECT_EQ(g_rank, 2);
    EXPECT_EQ(g_score, 1000);
    EXPECT_EQ(g_accuracy_samples, 0);
    EXPECT_EQ(g_menu_request, MENU_WORLD_MAP);
}

// Each hand-off sets the frame function and the next request; g_screen 254 and a null frame
// function are set first, so a missed switch shows. MENU_TO_INTRO requests MAIN for after the
// intro, and MENU_TO_MAIN clears g_ending_reached. Only MENU_START_LEVEL requests nothing, zeroes
// the level's points and shot counts and spawns the level's list; every other hand-off clears the
// drone spawned here.
TEST_F(PanelTest, HandOffsSwitchScreensAndRequestTheNextState) {
    struct Case {
        int32_t state;
        FrameFn fn;
        int32_t request;
    };
    const Case kCases[] = {
        {MENU_ENTER_MAP, screen_world_map, MENU_WORLD_MAP},
        {MENU_TO_MAIN, screen_main_menu, MENU_MAIN},
        {MENU_TO_INTRO, screen_intro, MENU_MAIN},
        {MENU_START_LEVEL, screen_level, MENU_NONE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.state);
        g_screen = 254;
        g_frame_fn = nullptr;
        g_menu_request = c.state;
        g_ending_reached = 1;
        g_level_points = g_shots_hit = g_shots_fired = 9;
        g_world = 0;
        worldmap_setup(1);
        g_node = 3;
        spawn_drone();
        menu_build_map(c.state);
        EXPECT_EQ(g_frame_fn, c.fn);
        EXPECT_EQ(g_menu_request, c.request);
        if (c.state == MENU_TO_MAIN) { EXPECT_EQ(g_ending_reached, 0); }
        if (c.state == MENU_START_LEVEL) {
            EXPECT_EQ(g_level_points, 0);
            EXPECT_EQ(g_shots_hit, 0);
            EXPECT_EQ(g_shots_fired, 0);
            EXPECT_GT(count_all(), 0);  // the level's spawn list
        } else {
            EXPECT_EQ(count_all(), 0);
        }
        // Entities are cleared so the next case starts with none.
        ent_clear_all();
    }
}

// Rank 0 stays at 0, and 55 keeps nine tenths, 49.5 truncated to 49.
TEST_F(PanelTest, PenaltyToMapCostsARankAndATenthAndOpensThePanel) {
    g_rank = 0;
    g_score = 55;
    menu_build_map(MENU_PENALTY_TO_MAP);
    EXPECT_EQ(g_rank, 0);
    EXPECT_EQ(g_score, 49);
    EXPECT_EQ(g_frame_fn, screen_world_map);
    EXPECT_EQ(g_menu_request, MENU_WORLD_MAP);
}

// Respawning restarts the countdown at 960 only in arcade mode; in both modes it switches to game
// input, zeroes the screen ticks and clears the selection.
TEST_F(PanelTest, RespawnStartsTheCountAndGameInput) {
    for (int arcade = 0; arcade <= 1; ++arcade) {
        g_cfg_arcade_mode = arcade;
        g_arcade_countdown = 7;
        g_screen_ticks = 99;
        g_input_mode = INPUT_MODE_MENU;
        menu_build_map(MENU_RESPAWN);
        EXPECT_EQ(g_arcade_countdown, arcade ? 960 : 7);
        EXPECT_EQ(g_input_mode, INPUT_MODE_GAME);
        EXPECT_EQ(g_screen_ticks, 0);
        EXPECT_EQ(g_menu_selected, nullptr);
    }
}

namespace {
// Call counters for the snapshot stubs. They are never reset, so each count builds up across this
// program, and each of the two tests that use them reads only one of them.
int g_saves = 0, g_loads = 0;
// The stubs return 1 for success and 0 for failure, counting each call.
int32_t save_ok() { return ++g_saves, 1; }
int32_t save_fails() { return ++g_saves, 0; }
int32_t load_ok() {
    ++g_loads;
    menu_start_easy();  // as the loader resets the run before reading it
    return 1;
}
int32_t load_fails() { return ++g_loads, 0; }
}  // namespace

// A successful save goes to the main menu and clears g_ending_reached. A failed one stays on the
// world map with the menu state set to SAVE_EXIT and requests PAUSE, back to the question.
TEST_F(PanelTest, SaveAndExitGoesToTheMainMenuOrBackToTheQuestion) {
    menu_set_snapshot_calls(save_ok, nullptr);
    g_screen = SCREEN_WORLD_MAP;
    g_menu_state = MENU_PAUSE;
    g_ending_reached = 1;
    menu_build_map(MENU_SAVE_EXIT);
    EXPECT_EQ(g_saves, 1);
    EXPECT_EQ(g_frame_fn, screen_main_menu);
    EXPECT_EQ(g_menu_request, MENU_MAIN);
    EXPECT_EQ(g_ending_reached, 0);

    menu_set_snapshot_calls(save_fails, nullptr);
    // Puts the world map back as the screen after the first case moved to the main menu.
    game_set_screen(SCREEN_WORLD_MAP);
    g_menu_state = MENU_PAUSE;
    menu_build_map(MENU_SAVE_EXIT);
    EXPECT_EQ(g_saves, 2);
    EXPECT_EQ(g_frame_fn, screen_world_map);
    EXPECT_EQ(g_menu_state, MENU_SAVE_EXIT);
    EXPECT_EQ(g_menu_request, MENU_PAUSE);
}

// A successful load requests ENTER_MAP after the reset load_ok performs, and g_continues goes from
// 2 to 1. A failed load switches to the main menu screen, sets the state to LOAD_GAME and requests
// MAIN.
TEST_F(PanelTest, LoadGameGoesToTheMapOrBackToTheMainMenu) {
    menu_set_snapshot_calls(nullptr, load_ok);
    game_set_screen(SCREEN_MAIN_MENU);
    g_menu_state = MENU_MAIN;
    g_continues = 2;
    menu_build_map(MENU_LOAD_GAME);
    EXPECT_EQ(g_loads, 1);
    EXPECT_EQ(g_menu_request, MENU_ENTER_MAP);  // the loader's reset leads on to the map
    EXPECT_EQ(g_continues, 1);                   // a load keeps the continues the run had

    menu_set_snapshot_calls(nullptr, load_fails);
    g_screen = SCREEN_WORLD_MAP;
    g_menu_state = MENU_MAIN;
    g_menu_request = MENU_LOAD_GAME;
    menu_build_map(MENU_LOAD_GAME);
    EXPECT_EQ(g_frame_fn, screen_main_menu);
    EXPECT_EQ(g_menu_state, MENU_LOAD_GAME);
    EXPECT_EQ(g_menu_request, MENU_MAIN);
}
