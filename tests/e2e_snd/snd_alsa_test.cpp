// The game's music and effects on the library's real sound driver, through ALSA's null device
// (no sound card needed): music is refilled in real time, a faded track is unloaded, an effect
// plays to its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <allegro.h>

#include "engine/qar.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "support/library_audio.h"
#include "support/support.h"

namespace {

void run_ticks(int n) {
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++) {
        next += std::chrono::microseconds(16667);
        snd_update();
        std::this_thread::sleep_until(next);
    }
}

SoundContainer* music(const char* name) {
    ListNode* n = list_find_name(g_snd_music, name);
    return n ? static_cast<SoundContainer*>(n->data) : nullptr;
}

}  // namespace

TEST(SndAlsa, MusicRefillsFadesAndUnloadsAndAnEffectPlays) {
    ASSERT_NO_FATAL_FAILURE(start_game_sound("null"));
    ASSERT_NE(digi_driver, nullptr);
    EXPECT_NE(digi_driver->id, DIGI_NONE);

    SoundContainer* w1 = snd_play("world1", 0);
    ASSERT_NE(w1, nullptr);
    run_ticks(120);  // two seconds
    // 8192 frames a buffer at 44100 Hz: about ten refills in two seconds (the null device
    // drains faster than real time).
    EXPECT_GE(LibraryAudio::of(w1->clip), 5);
    EXPECT_EQ(w1->volume, 255);
    EXPECT_EQ(w1->flags, SND_PLAYING);
    EXPECT_TRUE(ogg_is_playing(w1->clip));

    SoundContainer* menu = snd_play("mainmenu", 0);
    ASSERT_NE(menu, nullptr);
    run_ticks(30);
    EXPECT_EQ(music("world1"), nullptr);  // faded out and unloaded
    EXPECT_EQ(music("mainmenu"), menu);
    EXPECT_GE(LibraryAudio::of(menu->clip), 1);

    SoundContainer* boom = snd_play("bigexp", 1);
    ASSERT_NE(boom, nullptr);
    int refills = 0;
    for (int i = 0; i < 300 && boom->flags; i++) {
        refills = std::max(refills, LibraryAudio::of(boom->clip));
        run_ticks(1);
    }
    EXPECT_GE(refills, 3);       // 1.6 s of sound and two silent buffers
    EXPECT_EQ(boom->flags, 0u);  // played to its end and halted

    // At music volume 0 every track asked for keeps its silent stream; effects must still get
    // voices of their own, and the current track must keep being fed once the volume is back.
    g_cfg_music_vol = 0;
    const char* tracks[] = {"world2", "world3", "world4", "world5", "world6", "triton", "pearl", "zero", "satel", "freya"};
    for (const char* t : tracks) {
        ASSERT_NE(snd_play(t, 0), nullptr) << t;
        run_ticks(2);
    }
    const char* effects[] = {"hit", "bump", "blip", "guisel", "guiact", "powerup", "smallexp"};
    for (const char* e : effects) ASSERT_NE(snd_play(e, 1), nullptr) << e;
    for (int i = 0; i < 120; i++) run_ticks(1);
    for (const char* e : effects) {
        ListNode* n = list_find_name(g_snd_sfx, e);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(static_cast<SoundContainer*>(n->data)->flags, 0u) << e << " never finished";
    }
    g_cfg_music_vol = 255;
    snd_apply_volumes();  // nothing was halted, so this only sets the levels again
    SoundContainer* freya = music("freya");
    ASSERT_NE(freya, nullptr);
    int before = LibraryAudio::of(freya->clip);
    run_ticks(60);
    EXPECT_GT(LibraryAudio::of(freya->clip), before) << "the track's stream stalled";
    snd_exit();
    allegro_exit();
    ogg_set_backend(nullptr);
}

// The timer-driven polling the game itself never uses: a clip plays to its end with no poll
// from the main thread, and the callback that stops it also takes itself off the timer.
TEST(SndAlsa, AutopolledClipPlaysToItsEndOnTheTimer) {
    ASSERT_EQ(chdir(SOLVAR_BINARY_DIR), 0);
    ASSERT_EQ(allegro_init(), 0) << "the library needs an X display";
    test_install_box_recorder();
    ASSERT_EQ(install_timer(), 0);
    set_config_string("sound", "alsa_device", "null");
    ASSERT_EQ(install_sound(DIGI_AUTODETECT, MIDI_NONE, ""), 0);
    pin_library_sound_module();
    ogg_set_backend(nullptr);
    QarArchive* a = qar_open("resource/sfx/powerup.qar");
    ASSERT_NE(a, nullptr);
    OggClip* clip = ogg_open_mem(static_cast<uint8_t*>(a[0].data), a[0].unpacked_size);
    ASSERT_NE(clip, nullptr);
    ogg_start_autopoll(clip, 10);
    ASSERT_EQ(ogg_play_ex(clip, SND_BUFFER_BYTES, 255, SND_PAN, SND_SPEED, 0), 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ogg_is_playing(clip) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ogg_is_playing(clip));
    ogg_stop_autopoll(clip);
    ogg_destroy(clip);
    qar_close(a);
    remove_sound();
    allegro_exit();
}
