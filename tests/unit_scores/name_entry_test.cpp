// The name-entry screen: the fade before input counts, typing, the wheel, deletes with their
// letter bursts, and the confirmation into the table.
#include <cmath>

#include "entities/ent.h"
#include "game/screen.h"
#include "scores_fixture.h"
#include "support/ent_world.h"

namespace scores {
namespace {

// Fixture for the name-entry screen. SetUp gives a run of 30000 at rank 5, which is above the
// default top entry of 28000 at rank 5, so a confirmed name lands at index 0.
struct NameEntry : ScoresTest {
    void SetUp() override {
        ScoresTest::SetUp();
        entw::reset_world();
        g_tick = 0;
        g_cfg_hiscore_typing = 0;
        g_screen = 255;
        g_score = 30000;
        g_rank = 5;
        // Clears every control's active and latch state so nothing held in an earlier test or row
        // counts in this one.
        release();
    }
    void TearDown() override {
        ent_clear_all();
        ent_merge_pending();
        release();
        // Resets the typed key so no keyboard input carries into the next test.
        g_typed_key = -1;
        ScoresTest::TearDown();
    }
    static void release() {
        for (ControlSlot& c : g_controls) c.active = c.latch = 0;
    }
    void enter(bool typing) {
        // The typing setting is stored before the screen switch, so the screen starts in the
        // chosen mode.
        g_cfg_hiscore_typing = typing;
        game_set_screen(SCREEN_HISCORE_ENTRY);
        ASSERT_EQ(g_frame_fn, screen_hiscore_entry);
    }
    // One frame with a tick; the control is active and the key typed in it.
    void tick(int ctl = -1, int typed = -1) {
        // Pending entities are merged first, so anything spawned by the previous frame counts as
        // live during this one.
        ent_merge_pending();
        if (ctl >= 0) g_controls[ctl].active = 1;
        // A typed key is passed as CTL_KEYBOARD combined with the key code, and -1 means nothing
        // was typed this frame.
        g_typed_key = typed < 0 ? -1 : static_cast<int32_t>(CTL_KEYBOARD | static_cast<uint32_t>(typed));
        // Marks the key as held; the screen is expected to clear it once it has used the key, so a
        // key counts only once.
        if (typed >= 0) key[typed] = 1;
        // The tick flag is raised only around the frame call, and controls are released
        // afterwards, so each control is active for exactly one tick.
        g_tick = 1;
        g_frame_fn();
        g_tick = 0;
        release();
    }
    // Past the fade: controls and typed keys count.
    void faded_in(bool typing) {
        enter(typing);
        // Thirty-two ticks pass the fade: controls count from the 31st tick and typed keys from
        // the 32nd.
        for (int i = 0; i < 32; ++i) tick();
    }
    static int live_and_pending() {
        int n = 0;
        for (ListNode* l = g_entities; l; l = l->next) ++n;
        for (ListNode* l = g_entities_pending; l; l = l->next) ++n;
        return n;
    }
};

// With the wheel, CTL_RIGHT moves the selection from 0 to 1 only on tick 31. With typing, KEY_A
// advances the cursor only on tick 32.
TEST_F(NameEntry, ControlsCountFromThe31stTickAndTypedKeysFromThe32nd) {
    enter(false);
    for (int t = 1; t <= 31; ++t) {
        tick(CTL_RIGHT);
        EXPECT_EQ(g_name_wheel_sel, t < 31 ? 0 : 1) << "tick " << t;
    }
    // SetUp is called by hand so the second half starts from fresh state within the same test.
    SetUp();
    enter(true);
    for (int t = 1; t <= 32; ++t) {
        tick(-1, KEY_A);
        EXPECT_EQ(g_name_cursor, t < 32 ? 0 : 1) << "tick " << t;
    }
    EXPECT_EQ(key[KEY_A], 0);  // the key counts once
}

TEST_F(NameEntry, Typing) {
    struct Row {
        const char* what;
        std::vector<int> keys;
        const char* name;
        int cursor;
    };
    const std::vector<int> ten = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J};
    // Builds the ten letters A to J followed by extra keys, to exercise behaviour at the
    // ten-letter limit.
    auto plus = [&ten](std::vector<int> more) {
        std::vector<int> k = ten;
        k.insert(k.end(), more.begin(), more.end());
        return k;
    };
    const Row rows[] = {
        {"a name", {KEY_M, KEY_O, KEY_O, KEY_N}, "MOON", 4},
        {"a space", {KEY_A, KEY_SPACE, KEY_B}, "A B", 3},
        {"eleven letters: the eleventh replaces the tenth", plus({KEY_K}), "ABCDEFGHIK", 9},
        {"delete after ten letters removes one", plus({KEY_BACKSPACE}), "ABCDEFGHI", 9},
        {"and the next letter goes in tenth", plus({KEY_BACKSPACE, KEY_Z}), "ABCDEFGHIZ", 9},
        {"two deletes after ten", plus({KEY_BACKSPACE, KEY_BACKSPACE}), "ABCDEFGH", 8},
        {"delete in the middle", {KEY_A, KEY_B, KEY_BACKSPACE, KEY_C}, "AC", 2},
        {"delete of an empty name does nothing", {KEY_BACKSPACE, KEY_BACKSPACE}, "", 0},
        {"other keys do nothing", {KEY_1, KEY_F1, KEY_TAB}, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // All rows share one fixture instance, so each row resets the state itself.
        SetUp();
        faded_in(true);
        for (int k : r.keys) tick(-1, k);
        EXPECT_STREQ(g_name_entry, r.name);
        EXPECT_EQ(g_name_cursor, r.cursor);
        // The byte after the tenth letter must stay the terminator whatever was typed.
        EXPECT_EQ(g_name_entry[10], 0);
    }
}

TEST_F(NameEntry, Wheel) {
    struct Row {
        const char* what;
        std::vector<int> ctls;
        const char* name;
        int sel;
    };
    // The wheel has 29 places: 0 is A, 26 is the delete sign, 27 is space and 28 is OK, as the
    // rows show by stepping left from A.
    const int L = CTL_LEFT, R = CTL_RIGHT, A = CTL_ACTION, C = CTL_PAUSE_CANCEL;
    const Row rows[] = {
        {"left from A wraps to OK", {L}, "", 28},
        {"right from OK wraps to A", {L, R}, "", 0},
        {"action puts the letter", {R, R, A, A}, "CC", 2},
        {"space is the second-last but one", {L, L, A}, " ", 27},
        {"the delete sign deletes", {A, A, L, L, L, A}, "A", 26},
        {"pause/cancel deletes", {A, R, A, C}, "A", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        faded_in(false);
        for (int c : r.ctls) tick(c);
        EXPECT_STREQ(g_name_entry, r.name);
        EXPECT_EQ(g_name_wheel_sel, r.sel);
    }
}

// Typing A then B spawns nothing. The delete that removes B bursts it at letter place 1, x 178 and
// y 240, into 10 live streaks, 10 pending glimmers and one 64-wide flash.
TEST_F(NameEntry, DeleteBurstsTheLetter) {
    faded_in(true);
    tick(-1, KEY_A);
    tick(-1, KEY_B);
    ASSERT_EQ(live_and_pending(), 0);
    tick(-1, KEY_BACKSPACE);
    int streaks = 0, glimmers = 0, flashes = 0;
    auto count = [&](ListNode* list, bool pending) {
        for (ListNode* l = list; l; l = l->next) {
            Entity* e = static_cast<Entity*>(l->data);
            EXPECT_FLOAT_EQ(e->x, 178);  // place 1
            EXPECT_FLOAT_EQ(e->y, 240);
            EXPECT_TRUE(e->flags & EF_PARTICLE);
            EXPECT_TRUE(e->flags & EF_NO_COLLISION);
            if (e->anim.anim == g_slot_glimmer_a) {
                EXPECT_TRUE(pending);
                EXPECT_TRUE(e->flags & EF_TRAIL);
                ++glimmers;
            } else if (e->anim.anim == g_slot_shot_a) {
                EXPECT_FALSE(pending);
                EXPECT_TRUE(e->width == 3 || e->width == 6);
                ++streaks;
            } else if (e->anim.anim == g_slot_playere && e->width == 64) {
                ++flashes;
            }
        }
    };
    count(g_entities, false);
    count(g_entities_pending, true);
    EXPECT_EQ(streaks, 10);
    EXPECT_EQ(glimmers, 10);
    EXPECT_EQ(flashes, 1);
    EXPECT_STREQ(g_name_entry, "A");
}

TEST_F(NameEntry, ConfirmPutsTheNameInTheTableOnce) {
    struct Row {
        const char* what;
        bool typing;
        std::vector<int> keys;
        std::vector<int> ctls;
        const char* name;
    };
    const Row rows[] = {
        {"wheel OK", false, {}, {CTL_ACTION, CTL_LEFT, CTL_ACTION}, "A"},
        {"typed Enter", true, {KEY_A, KEY_C, KEY_E, KEY_ENTER}, {}, "ACE"},
        {"an empty name", true, {KEY_ENTER}, {}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        std::remove("resource/game.qar");
        faded_in(r.typing);
        // With typing, the wheel is parked on OK, and the Enter frame also activates CTL_ACTION. A
        // second insertion would show up as the same name in entry 1.
        g_name_wheel_sel = r.typing ? 28 : 0;  // OK under the wheel too: Enter must not confirm twice
        // An Enter tick also activates CTL_ACTION, as a real Enter press does.
        for (int k : r.keys) tick(k == KEY_ENTER ? CTL_ACTION : -1, k);
        for (int c : r.ctls) tick(c);
        EXPECT_EQ(g_frame_fn, screen_game_over);
        EXPECT_EQ(g_arcade_countdown, 960);
        EXPECT_EQ(g_menu_request, MENU_NONE);
        // In the wheel row, the first action puts A, left wraps to OK at 28, and the second action
        // confirms.
        EXPECT_STREQ(g_hiscores[0].name, r.name);
        EXPECT_EQ(g_hiscores[0].score, 30000u);
        EXPECT_EQ(g_hiscores[0].rank, 5);
        EXPECT_STRNE(g_hiscores[1].name, r.name) << "inserted twice";
        // Clearing the table and reloading it proves the insertion also wrote the file.
        hiscore_clear_all();
        EXPECT_EQ(hiscore_load(), 1);  // saved on insertion
        EXPECT_STREQ(g_hiscores[0].name, r.name);
    }
}

// Each tick turns the wheel a tenth of the way to its target, going the shorter way round a turn
// of K. For example, going from 0.1 to 6.0 is a gap of 5.9, more than half a turn, so the wheel
// moves back by (K-5.9)/10. From -0.5, adding K gives exactly 5.783184, which equals the target,
// so no turn is left.
TEST_F(NameEntry, WheelTurnsATenthOfTheWayTheShorterWay) {
    struct Row {
        float angle, target, after;
    };
    const float K = 6.283184f;
    const Row rows[] = {
        {1.0f, 2.0f, 1.1f},                             // straight on
        {2.0f, 1.0f, 1.9f},
        {0.1f, 6.0f, 0.1f - (K - 5.9f) / 10},           // back across 0
        {6.0f, 0.1f, 6.0f + (K - 5.9f) / 10},           // forward across 0
        {-0.5f, 5.783184f, 5.783184f},                  // brought into one turn first
        {K + 1.0f, 1.0f, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.angle) + " -> " + std::to_string(r.target));
        SetUp();
        faded_in(false);
        // At alpha 0 drawing leaves the target alone, so the target set by the row is the one
        // used.
        g_screen_alpha = 0;  // the target stays as set: the wheel is not drawn
        g_name_wheel_angle = r.angle;
        g_name_wheel_target = r.target;
        tick();
        EXPECT_NEAR(g_name_wheel_angle, r.after, 1e-5);
    }
}

TEST_F(NameEntry, WheelTargetFollowsTheSelectionOnceDrawn) {
    enter(false);
    g_name_wheel_sel = 5;
    g_name_wheel_target = 3;
    g_screen_alpha = 0;
    name_entry_draw();
    EXPECT_FLOAT_EQ(g_name_wheel_target, 3);  // not drawn while black
    g_screen_alpha = 0.5f;
    name_entry_draw();
    // Once drawn, the target is selection 5 out of 29 places, taken as a fraction of a turn.
    EXPECT_NEAR(g_name_wheel_target, 5 / 29.0f * 6.283184f, 1e-6);
    // And the wheel closes in on it.
    g_screen_alpha = 1;
    g_name_wheel_angle = 0;
    // Two hundred tenth-steps leave about 0.9 to the power 200 of the gap, well inside the 1e-3
    // bound.
    for (int i = 0; i < 200; ++i) tick();
    EXPECT_NEAR(g_name_wheel_angle, 5 / 29.0f * 6.283184f, 1e-3);
}

}  // namespace
}  // namespace scores
