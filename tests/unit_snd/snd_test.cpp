// Sound containers against the fake audio streams: loading by name, fades over their tick
// counts, volumes, halting, effects ending and restarting, and sounds that cannot be loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/msg.h"
#include "engine/qar.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "fake_audio.h"
#include "support/ogg_fixture.h"
#include "support/support.h"

namespace {

const int kMusicFrames = 20000;  // a little over two 8192-frame buffers
// 3000 stereo frames are 6000 values, fewer than one 16384-value buffer, so an effect fits in its
// first buffer.
const int kSfxFrames = 3000;

// Each test gets sound archives written under resource, a size table describing them, the
// recording audio backend, full volumes and a temporary log file. TearDown undoes each of these,
// stopping every sound before the backend is removed.
class SndTest : public ::testing::Test {
   protected:
    TempDir dir;
    std::vector<std::string> paths;  // owns the strings of the size table
    // The path pointers in these rows are filled in only once paths stops growing, because
    // push_back may move the strings and change what c_str returns.
    std::vector<ResFileSize> table;
    std::string music_ogg = ogg_tone(kMusicFrames, 2, 44100);
    std::string sfx_ogg = ogg_tone(kSfxFrames, 2, 44100);
    std::vector<uint16_t> music_pcm = ogg_decode_all(music_ogg);
    std::vector<uint16_t> sfx_pcm = ogg_decode_all(sfx_ogg);
    FakeAudio& fa = FakeAudio::get();
    FILE* log = nullptr;
    uint8_t old_logging = 0;

    // Writes the file only when bytes is non-empty, so an empty string gives a row for a file that
    // does not exist. A table_size of zero or more replaces the real size, which makes a mismatch.
    void add(const std::string& path, const std::string& bytes, long table_size = -1) {
        if (!bytes.empty()) write_file(dir.file(path), bytes);
        paths.push_back(path);
        table.push_back({nullptr, table_size >= 0 ? table_size : static_cast<long>(bytes.size())});
    }

    void SetUp() override {
        mkdir("resource", 0755);
        mkdir("resource/music", 0755);
        mkdir("resource/sfx", 0755);
        // world1 and mainmenu share one archive holding the music clip.
        std::string music = qar_pack_items({music_ogg});
        add("resource/music/world1.qar", music);
        add("resource/music/mainmenu.qar", music);
        add("resource/music/worldmap.qar", qar_pack_items({ogg_encode({}, 2, 44100)}));  // no samples
        std::string damaged = qar_pack_items({music_ogg});
        damaged[damaged.size() / 2] ^= 0x55;  // the zlib stream no longer checks out
        add("resource/music/intro.qar", damaged);
        add("resource/music/ending.qar", qar_pack_items({std::string(5000, 'n')}));  // not Ogg
        add("resource/music/gameover.qar", "", 1234);                               // missing
        // Listed as one byte larger than the file actually written.
        add("resource/music/tutorial.qar", music, static_cast<long>(music.size()) + 1);
        std::string bad_table = music;
        bad_table[8] = 0x7f;  // item 0 starts past the end
        add("resource/music/hiscore.qar", bad_table);
        add("resource/sfx/hit.qar", qar_pack_items({sfx_ogg}));
        add("resource/sfx/blip.qar", qar_pack_items({sfx_ogg}));
        // bump reuses the damaged archive, here as an effect.
        add("resource/sfx/bump.qar", damaged);
        // Pointers are taken only after every add, when paths no longer reallocates.
        for (size_t i = 0; i < table.size(); i++) table[i].path = paths[i].c_str();
        res_set_size_table(table.data(), table.size());

        // install resets the stream record. g_snd_installed is set by hand in place of snd_init.
        fa.install();
        g_snd_installed = 1;
        g_cfg_music_vol = 255;
        g_cfg_sound_vol = 255;
        // The logging setting is saved so TearDown can restore it; log lines go to a tmpfile that
        // log_text reads back.
        old_logging = g_cfg_logging;
        g_cfg_logging = LOGGING_ON;
        log = tmpfile();
        g_log_file = log;
    }
    void TearDown() override {
        // snd_clear_all runs first, while the recording backend is still installed, so every
        // stream is stopped through it.
        snd_clear_all();
        g_snd_installed = 0;
        g_snd_music_off = 0;
        // The log file is detached before it is closed, so nothing writes to a closed FILE.
        g_log_file = nullptr;
        g_cfg_logging = old_logging;
        if (log) fclose(log);
        res_set_size_table(nullptr, 0);
        ogg_set_backend(nullptr);
    }

    // Flushes the log and reads it from the start, returning everything written so far.
    std::string log_text() {
        fflush(log);
        rewind(log);
        std::string s;
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, log)) > 0) s.append(buf, n);
        return s;
    }
    // One logic tick; with feed, every playing stream has drained one buffer first.
    void tick(bool feed = false) {
        // Stopped streams get no buffer, so a halted track stays silent however many ticks pass.
        if (feed)
            for (auto& s : fa.streams)
                if (!s->stopped) s->free_buffers = 1;
        snd_update();
    }
    void ticks(int n, bool feed = false) {
        for (int i = 0; i < n; i++) tick(feed);
    }
    // Looks up a loaded track by name; returns null once the track has been unloaded.
    SoundContainer* music(const char* name) {
        ListNode* n = list_find_name(g_snd_music, name);
        return n ? static_cast<SoundContainer*>(n->data) : nullptr;
    }
    // Null for a missing container, or for a clip without a stream.
    FakeStream* stream_of(SoundContainer* c) { return c ? fa.of_clip(c->clip) : nullptr; }
    static size_t list_size(ListNode* l) {
        size_t n = 0;
        for (; l; l = l->next) n++;
        return n;
    }
    // Wraps modulo pcm.size(), so a slice may run past the end of a looping track into its start.
    std::vector<uint16_t> pcm_slice(const std::vector<uint16_t>& pcm, size_t from, size_t n) {
        std::vector<uint16_t> out;
        for (size_t i = 0; i < n; i++) out.push_back(pcm[(from + i) % pcm.size()]);
        return out;
    }
};

}  // namespace

// A track starts at volume 0 with SND_FADE_IN. Each tick adds 10 and calls adjust once: 25 ticks
// give 250, and the 26th, which would give 260, is held at 255 and clears the fade flag, for 26
// adjusts in all. Music clips loop.
TEST_F(SndTest, MusicStartsSilentAndFadesInOver26Ticks) {
    SoundContainer* c = snd_play("world1", 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->flags, SND_PLAYING | SND_FADE_IN);
    EXPECT_EQ(c->volume, 0);
    EXPECT_STREQ(g_snd_current_music, "world1");
    FakeStream* s = stream_of(c);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->vol, 0);
    EXPECT_EQ(s->pan, SND_PAN);
    // The stream's frame count is SND_BUFFER_BYTES / 4, since a 16-bit stereo frame is 4 bytes.
    EXPECT_EQ(s->samples, SND_BUFFER_BYTES / 4);
    EXPECT_EQ(c->clip->loop, 1);
    ticks(25);
    EXPECT_EQ(c->volume, 250);
    EXPECT_EQ(c->flags, SND_PLAYING | SND_FADE_IN);
    tick();
    EXPECT_EQ(c->volume, 255);
    EXPECT_EQ(c->flags, SND_PLAYING);
    ASSERT_EQ(s->adjusts.size(), 26u);
    EXPECT_EQ(s->adjusts[0].vol, 10);
    EXPECT_EQ(s->adjusts[24].vol, 250);
    EXPECT_EQ(s->adjusts[25].vol, 255);
    EXPECT_EQ(s->adjusts[25].loop, 1);
}

// Starting another track sets the old one to SND_FADE_OUT_FAST. At 10 per tick from 255, 25 ticks
// leave 5, and the 26th tick unloads it and stops its stream. Over the same 26 ticks the new track
// fades in to 255.
TEST_F(SndTest, AnotherTrackFadesTheFirstOutAndUnloadsIt) {
    snd_play("world1", 0);
    ticks(26, true);
    SoundContainer* menu = snd_play("mainmenu", 0);
    ASSERT_NE(menu, nullptr);
    SoundContainer* w1 = music("world1");
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(w1->flags, SND_PLAYING | SND_FADE_OUT_FAST);
    FakeStream* old = stream_of(w1);
    ticks(25, true);
    ASSERT_EQ(music("world1"), w1);
    EXPECT_EQ(w1->volume, 5);
    tick(true);
    EXPECT_EQ(music("world1"), nullptr);  // unloaded
    EXPECT_TRUE(old->stopped);
    EXPECT_EQ(list_size(g_snd_music), 1u);
    EXPECT_EQ(menu->volume, 255);
    EXPECT_STREQ(g_snd_current_music, "mainmenu");

    // Asked for again, it is loaded anew and starts from its beginning.
    SoundContainer* again = snd_play("world1", 0);
    ASSERT_NE(again, nullptr);
    tick(true);
    ASSERT_FALSE(stream_of(again)->queued.empty());
    EXPECT_EQ(stream_of(again)->queued[0], pcm_slice(music_pcm, 0, 16384));
}

// The slow fade takes 2 per tick: 255 - 127 x 2 = 1, and the 128th tick unloads the track.
TEST_F(SndTest, SlowFadeTakes128Ticks) {
    SoundContainer* c = snd_play("world1", 0);
    ticks(26);
    snd_fade_music();
    EXPECT_EQ(c->flags, SND_PLAYING | SND_FADE_OUT_SLOW);
    ticks(127);
    ASSERT_EQ(music("world1"), c);
    EXPECT_EQ(c->volume, 1);
    tick();
    EXPECT_EQ(music("world1"), nullptr);
}

// After 10 fed ticks world1 is at 100, and 3 ticks of fast fade bring it to 70. Asking for world1
// again stops its stream and starts a new one at 70. The track fades in from there (80 after one
// tick) and plays from the beginning, while mainmenu is set to fade out fast instead.
TEST_F(SndTest, AskingForThePlayingTrackRestartsItAtItsPresentLevel) {
    SoundContainer* w1 = snd_play("world1", 0);
    ticks(10, true);  // level 100, one buffer of the track queued
    SoundContainer* menu = snd_play("mainmenu", 0);
    ticks(3);
    ASSERT_EQ(w1->volume, 70);
    FakeStream* first = stream_of(w1);
    EXPECT_EQ(snd_play("world1", 0), w1);
    EXPECT_TRUE(first->stopped);
    EXPECT_EQ(w1->flags, SND_PLAYING | SND_FADE_IN);
    EXPECT_EQ(menu->flags, SND_PLAYING | SND_FADE_OUT_FAST);
    FakeStream* now = stream_of(w1);
    ASSERT_NE(now, first);
    EXPECT_EQ(now->vol, 70);
    tick(true);
    EXPECT_EQ(w1->volume, 80);
    EXPECT_EQ(now->queued.at(0), pcm_slice(music_pcm, 0, 16384));  // from its beginning
    EXPECT_STREQ(g_snd_current_music, "world1");
}

// Each failing name returns null and leaves no container in the music list. A failed request still
// sets the playing world1 to SND_FADE_OUT_FAST, while g_snd_current_music keeps "world1".
TEST_F(SndTest, SoundsThatCannotBeLoadedAreDroppedWithALogLine) {
    SoundContainer* w1 = snd_play("world1", 0);
    ticks(26);
    // Damaged deflate data, a table past the end of the file, an item that is not Ogg Vorbis,
    // a missing file, a size that does not match, a name nobody knows: none of them stops the game.
    for (const char* name : {"intro", "hiscore", "ending", "gameover", "tutorial", "nonesuch"}) {
        EXPECT_EQ(snd_play(name, 0), nullptr) << name;
        EXPECT_EQ(music(name), nullptr) << name;
    }
    EXPECT_EQ(snd_play("bump", 1), nullptr);
    EXPECT_EQ(g_snd_sfx, nullptr);
    EXPECT_EQ(w1->flags, SND_PLAYING | SND_FADE_OUT_FAST);  // the others keep fading
    EXPECT_STREQ(g_snd_current_music, "world1");
    EXPECT_EQ(list_size(g_snd_music), 1u);
    // The log lines name the archive paths that failed. g_test_boxes stays empty, so no message
    // box is raised.
    std::string text = log_text();
    EXPECT_NE(text.find("resource/music/intro.qar"), std::string::npos) << text;
    EXPECT_NE(text.find("resource/music/gameover.qar"), std::string::npos);
    EXPECT_NE(text.find("resource/sfx/bump.qar"), std::string::npos);
    EXPECT_NE(text.find("OGG data loading failed!"), std::string::npos);
    EXPECT_TRUE(g_test_boxes.empty());
}

// With music volume 0 the track starts on a silent stream. snd_update neither polls it (get_calls
// does not change) nor moves its fade.
TEST_F(SndTest, AtMusicVolumeZeroATrackStartsSilentAndIsLeftAlone) {
    g_cfg_music_vol = 0;
    SoundContainer* c = snd_play("world1", 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(stream_of(c)->vol, 0);
    int calls = fa.get_calls;
    ticks(40, true);
    EXPECT_EQ(fa.get_calls, calls);  // not polled
    EXPECT_EQ(c->volume, 0);         // not faded
    EXPECT_EQ(c->flags, SND_PLAYING | SND_FADE_IN);
}

// Setting music volume 0 and applying it halts the track: flags cleared, volume 0, stream stopped
// and g_snd_music_off set. Fed ticks after that do nothing, since stopped streams get no buffers.
TEST_F(SndTest, MusicVolumeZeroHaltsAndComingBackResumesWhereItStopped) {
    SoundContainer* c = snd_play("world1", 0);
    ticks(26, true);
    FakeStream* s = stream_of(c);
    size_t played = s->all().size();
    ASSERT_GT(played, 0u);
    g_cfg_music_vol = 0;
    snd_apply_volumes();
    EXPECT_EQ(c->flags, 0u);
    EXPECT_EQ(c->volume, 0);
    EXPECT_TRUE(s->stopped);
    EXPECT_EQ(g_snd_music_off, 1);
    ticks(10, true);

    // At a nonzero volume the track gets a new stream that fades in from 0. Its first buffer
    // continues at played, the count of values already queued, not at the start.
    g_cfg_music_vol = 200;
    snd_apply_volumes();
    EXPECT_EQ(g_snd_music_off, 0);
    EXPECT_EQ(c->flags, SND_PLAYING | SND_FADE_IN);
    FakeStream* now = stream_of(c);
    ASSERT_NE(now, s);
    EXPECT_EQ(now->vol, 0);  // fades in again from 0
    tick(true);
    EXPECT_EQ(c->volume, 10);
    EXPECT_EQ(now->queued.at(0), pcm_slice(music_pcm, played, 16384));
    // Adjust volumes are scaled by the setting: 200 / 255 x 10 = 7.84, cast down to 7.
    EXPECT_EQ(now->adjusts.back().vol, static_cast<int>(200 / 255.0f * 10));
}

// An effect has no fade flag and container volume 0, yet at full sound volume its stream starts at
// 255, and it does not loop.
TEST_F(SndTest, EffectPlaysAtFullLevelEndsAndStartsAgainFromItsBeginning) {
    SoundContainer* c = snd_play("hit", 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->flags, SND_PLAYING);
    EXPECT_EQ(c->volume, 0);
    FakeStream* s = stream_of(c);
    EXPECT_EQ(s->vol, 255);
    EXPECT_EQ(c->clip->loop, 0);
    // 3000 frames: one padded buffer, one silent buffer, then the poll that ends it.
    ticks(2, true);
    EXPECT_EQ(c->flags, SND_PLAYING);
    tick(true);
    // The third fed tick ends the effect: flags cleared, stream stopped, and three buffers queued.
    EXPECT_EQ(c->flags, 0u);
    EXPECT_TRUE(s->stopped);
    EXPECT_EQ(s->queued.size(), 3u);

    ASSERT_EQ(snd_play("hit", 1), c);  // still loaded: the same container
    tick(true);
    ASSERT_FALSE(stream_of(c)->queued.empty());
    // The first 6000 values of the new first buffer are the whole effect, from its start.
    std::vector<uint16_t> head(stream_of(c)->queued[0].begin(), stream_of(c)->queued[0].begin() + kSfxFrames * 2);
    EXPECT_EQ(head, sfx_pcm);
}

// Registers an extra 30000-frame effect at run time, long enough to span several 16384-value
// buffers.
TEST_F(SndTest, RetriggeredEffectCutsAndRestartsAHaltedOneContinues) {
    std::string longer = ogg_tone(30000, 2, 44100);
    std::vector<uint16_t> pcm = ogg_decode_all(longer);
    std::string qar = qar_pack_items({longer});
    write_file("resource/sfx/tesla.qar", qar);
    paths.push_back("resource/sfx/tesla.qar");
    table.push_back({nullptr, static_cast<long>(qar.size())});
    // Pointers are reassigned for every row, since push_back may have moved the earlier strings.
    for (size_t i = 0; i < table.size(); i++) table[i].path = paths[i].c_str();
    res_set_size_table(table.data(), table.size());

    SoundContainer* c = snd_play("tesla", 1);
    ASSERT_NE(c, nullptr);
    tick(true);
    FakeStream* first = stream_of(c);
    snd_play("tesla", 1);  // while it plays: cut and start over
    EXPECT_TRUE(first->stopped);
    tick(true);
    // After the restart, the first buffer starts at value 0.
    EXPECT_EQ(stream_of(c)->queued.at(0), pcm_slice(pcm, 0, 16384));

    snd_halt(c);  // halted in mid-play
    EXPECT_EQ(c->flags, 0u);
    // Playing again after a halt continues: the next buffer holds values 16384 onward, after the
    // one already queued.
    snd_play("tesla", 1);
    tick(true);
    EXPECT_EQ(stream_of(c)->queued.at(0), pcm_slice(pcm, 16384, 16384));  // goes on from there
}

// At sound volume 0 an effect starts on a silent stream and is not polled, yet it keeps
// SND_PLAYING until snd_apply_volumes halts it.
TEST_F(SndTest, AtSoundVolumeZeroAnEffectStartsSilentAndIsNotPolled) {
    g_cfg_sound_vol = 0;
    SoundContainer* c = snd_play("hit", 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(stream_of(c)->vol, 0);
    int calls = fa.get_calls;
    ticks(5, true);
    EXPECT_EQ(fa.get_calls, calls);
    EXPECT_EQ(c->flags, SND_PLAYING);
    g_cfg_sound_vol = 0;
    snd_apply_volumes();
    EXPECT_EQ(c->flags, 0u);  // halted
}

// Changing the sound volume adjusts a playing effect at once. The expected value uses the same
// float expression, 100 / 255.0f x 255, cast to int. Loop stays 0.
TEST_F(SndTest, VolumeChangeKeepsPlayingEffectsAudible) {
    SoundContainer* c = snd_play("hit", 1);
    g_cfg_sound_vol = 100;
    snd_apply_volumes();
    ASSERT_FALSE(stream_of(c)->adjusts.empty());
    EXPECT_EQ(stream_of(c)->adjusts.back().vol, static_cast<int>(100 / 255.0f * 255));
    EXPECT_EQ(c->clip->loop, 0);
}

// Settings outside 0..255 are clamped at each call into the library; the setting itself is not
// written back.
TEST_F(SndTest, OutOfRangeVolumeSettingsReachTheLibraryClamped) {
    g_cfg_music_vol = 1000;
    g_cfg_sound_vol = 1000;
    SoundContainer* m = snd_play("world1", 0);
    SoundContainer* e = snd_play("hit", 1);
    EXPECT_EQ(stream_of(e)->vol, 255);
    ticks(26);
    for (const auto& a : stream_of(m)->adjusts) {
        EXPECT_GE(a.vol, 0);
        EXPECT_LE(a.vol, 255);
    }
    EXPECT_EQ(stream_of(m)->adjusts.back().vol, 255);
    EXPECT_EQ(g_cfg_music_vol, 1000);  // the stored setting stays as written
    g_cfg_music_vol = -50;
    snd_apply_volumes();
    // -50 reaches the library as 0.
    EXPECT_EQ(stream_of(m)->adjusts.back().vol, 0);
}

// A looping track with no samples stops its own clip on its first poll, so snd_update returns. The
// fade still runs and reaches 255 after 26 of the 30 ticks.
TEST_F(SndTest, TrackWithNoSamplesDoesNotHangTheTick) {
    SoundContainer* c = snd_play("worldmap", 0);
    ASSERT_NE(c, nullptr);
    ticks(30, true);  // returns: the clip stopped itself
    EXPECT_FALSE(ogg_is_playing(c->clip));
    EXPECT_EQ(c->volume, 255);
}

// With g_snd_installed at 0, snd_play returns null before any stream or list entry is made.
TEST_F(SndTest, WithoutTheDriverNothingPlays) {
    g_snd_installed = 0;
    EXPECT_EQ(snd_play("world1", 0), nullptr);
    EXPECT_EQ(snd_play("hit", 1), nullptr);
    EXPECT_TRUE(fa.streams.empty());
    EXPECT_EQ(g_snd_music, nullptr);
}

// snd_exit empties both lists, clears the current track name and g_snd_installed, stops every
// stream and logs its closing line.
TEST_F(SndTest, ExitDestroysEveryContainerOnce) {
    snd_play("world1", 0);
    snd_play("mainmenu", 0);
    snd_play("hit", 1);
    snd_play("blip", 1);
    EXPECT_EQ(list_size(g_snd_music), 2u);
    EXPECT_EQ(list_size(g_snd_sfx), 2u);
    snd_exit();  // under the sanitizer a double free or a leak would show here
    EXPECT_EQ(g_snd_music, nullptr);
    EXPECT_EQ(g_snd_sfx, nullptr);
    EXPECT_EQ(g_snd_current_music, nullptr);
    EXPECT_EQ(g_snd_installed, 0);
    for (auto& s : fa.streams) EXPECT_TRUE(s->stopped);
    EXPECT_NE(log_text().find("Sounds uninitialized."), std::string::npos);
}

// With audio disabled, snd_init still returns 1 and leaves g_snd_installed at 0.
TEST_F(SndTest, InitWithoutASoundDeviceRunsSilentAndSaysSo) {
    g_snd_installed = 0;
    g_cfg_audio_enable = 0;
    EXPECT_EQ(snd_init(), 1);
    EXPECT_EQ(g_snd_installed, 0);
    // Without a system driver the library has only its silent sound driver.
    g_cfg_audio_enable = 1;
    EXPECT_EQ(snd_init(), 1);
    EXPECT_EQ(g_snd_installed, 0);
    EXPECT_NE(log_text().find("No sound device found"), std::string::npos);
    EXPECT_EQ(snd_play("world1", 0), nullptr);
}
