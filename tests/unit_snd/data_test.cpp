// The generated music tracks and effects: every one passes the known-file check, loads as a
// sound container and decodes to its end, and the tracks loop without a jump at the seam.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/qar.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "fake_audio.h"
#include "support/support.h"

namespace {

const char* const k_music[] = {"ending", "freya", "gameover", "hiscore", "intro", "jormngnd", "lcomp",
                               "mainmenu", "pearl", "satel", "subboss", "triton", "tutorial", "world1",
                               "world2", "world3", "world4", "world5", "world6", "worldmap", "zero"};
const char* const k_sfx[] = {"bigexp", "blip", "bump", "bweap", "guiact", "guisel", "hit",
                             "pcmk", "powerup", "smallexp", "tesla", "tritonc", "vblaster"};

struct Decoded {
    int channels = 0;
    long rate = 0;
    int64_t pcm_total = 0;
    std::vector<int16_t> samples;  // signed, interleaved
};

Decoded decode(OggClip* clip) {
    Decoded d;
    vorbis_info* vi = ov_info(&clip->vf, -1);
    d.channels = vi->channels;
    d.rate = vi->rate;
    d.pcm_total = ov_pcm_total(&clip->vf, -1);
    char buf[8192];
    int sec = 0;
    for (;;) {
        long n = ov_read(&clip->vf, buf, sizeof buf, 0, 2, 1, &sec);
        if (n == 0) break;
        if (n < 0) {
            ADD_FAILURE() << "decoder error " << n;
            break;
        }
        const int16_t* w = reinterpret_cast<const int16_t*>(buf);
        d.samples.insert(d.samples.end(), w, w + n / 2);
    }
    return d;
}

class DataTest : public ::testing::Test {
   protected:
    std::string old_cwd;
    void SetUp() override {
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf) ? buf : ".";
        ASSERT_EQ(chdir(SOLVAR_BINARY_DIR), 0);
        FakeAudio::get().install();
        g_snd_installed = 1;
    }
    void TearDown() override {
        snd_clear_all();
        g_snd_installed = 0;
        ogg_set_backend(nullptr);
        if (chdir(old_cwd.c_str()) != 0) perror("chdir");
    }
};

}  // namespace

TEST_F(DataTest, EveryTrackLoadsDecodesFullyAndLoopsSeamlessly) {
    size_t total_bytes = 0;
    for (const char* name : k_music) {
        std::string path = std::string("resource/music/") + name + ".qar";
        EXPECT_EQ(res_verify_file(path.c_str()), 1) << path;
        total_bytes += static_cast<size_t>(file_size_ex(path.c_str()));
        SoundContainer* c = snd_load(name, 0);
        ASSERT_NE(c, nullptr) << name;
        Decoded d = decode(c->clip);
        EXPECT_EQ(d.channels, 2) << name;
        size_t frames = d.samples.size() / 2;
        EXPECT_EQ(static_cast<int64_t>(frames), d.pcm_total) << name;
        double seconds = static_cast<double>(frames) / d.rate;
        EXPECT_GE(seconds, 20.0) << name;
        EXPECT_LE(seconds, 60.0) << name;
        // Loud enough to hear, and the step from the last frame to the first no bigger than the
        // largest step inside the track (a seam would stand out as a jump).
        double sum = 0, max_step = 0;
        for (size_t i = 0; i < d.samples.size(); i++) {
            sum += static_cast<double>(d.samples[i]) * d.samples[i];
            if (i >= 2) max_step = std::max(max_step, std::fabs(d.samples[i] - d.samples[i - 2]));
        }
        EXPECT_GT(std::sqrt(sum / d.samples.size()), 2000.0) << name;
        for (int ch = 0; ch < 2; ch++) {
            double seam = std::fabs(d.samples[ch] - d.samples[(frames - 1) * 2 + ch]);
            EXPECT_LE(seam, max_step) << name;
        }
        snd_container_free(c);
    }
    for (const char* name : k_sfx) {
        std::string path = std::string("resource/sfx/") + name + ".qar";
        EXPECT_EQ(res_verify_file(path.c_str()), 1) << path;
        total_bytes += static_cast<size_t>(file_size_ex(path.c_str()));
        SoundContainer* c = snd_load(name, 1);
        ASSERT_NE(c, nullptr) << name;
        Decoded d = decode(c->clip);
        size_t frames = d.samples.size() / d.channels;
        EXPECT_EQ(static_cast<int64_t>(frames), d.pcm_total) << name;
        EXPECT_LT(static_cast<double>(frames) / d.rate, 2.0) << name;
        int peak = 0;
        for (int16_t s : d.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << name;
        snd_container_free(c);
    }
    EXPECT_LT(total_bytes, 15u * 1024 * 1024);
    printf("music and effects: %zu bytes in 34 files\n", total_bytes);
}

TEST_F(DataTest, SingleShotEffectIsShortEnoughForItsReload) {
    // The Single Shot fires every 10 ticks; its sound must be done well before the next shot.
    SoundContainer* c = snd_load("bweap", 1);
    ASSERT_NE(c, nullptr);
    EXPECT_LT(ov_time_total(&c->clip->vf, -1), 0.2);
    snd_container_free(c);
}

// The size table is made from the generated files, so the generator must give the same bytes on
// every run; a second run into a fresh folder must match what the build wrote.
TEST(SoundGenerator, GivesTheSameBytesOnEveryRun) {
    TempDir out;
    std::string tool = std::string(SOLVAR_BINARY_DIR) + "/tools/sndgen/solvar_sndgen";
    if (!file_exists(tool)) GTEST_SKIP() << "no generator in this build";
    ASSERT_EQ(system((tool + " " + out.path + " > /dev/null").c_str()), 0);
    std::vector<std::string> files;
    for (const char* name : k_music) files.push_back(std::string("music/") + name + ".qar");
    for (const char* name : k_sfx) files.push_back(std::string("sfx/") + name + ".qar");
    for (const std::string& f : files) {
        std::string fresh = read_file(out.path + "/" + f);
        EXPECT_FALSE(fresh.empty()) << f;
        EXPECT_TRUE(fresh == read_file(std::string(SOLVAR_BINARY_DIR) + "/resource/" + f)) << f;
    }
}
