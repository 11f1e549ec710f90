// Records what the library mixes, through an ALSA `file` device over the null device, and checks
// that an effect reaches the output as sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <allegro.h>

#include "engine/settings.h"
#include "engine/snd.h"
#include "support/library_audio.h"
#include "support/support.h"

TEST(SndCapture, AnEffectReachesTheMixAsNonSilentSamples) {
    TempDir home(false);
    std::string raw = home.file("mix.raw");
    write_file(home.file(".asoundrc"), "pcm.solvarcap {\n  type file\n  slave.pcm \"null\"\n  file \"" + raw +
                                           "\"\n  format \"raw\"\n}\n");
    setenv("HOME", home.path.c_str(), 1);  // ALSA reads its configuration when the driver starts
    ASSERT_NO_FATAL_FAILURE(start_game_sound("solvarcap"));

    SoundContainer* boom = snd_play("bigexp", 1);
    ASSERT_NE(boom, nullptr);
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < 400 && boom->flags; i++) {
        next += std::chrono::microseconds(16667);
        snd_update();
        std::this_thread::sleep_until(next);
    }
    EXPECT_EQ(boom->flags, 0u);
    snd_exit();
    allegro_exit();  // closes the device, so the file is complete
    ogg_set_backend(nullptr);

    std::string data = read_file(raw);
    ASSERT_GT(data.size(), 44100u);
    const uint16_t* w = reinterpret_cast<const uint16_t*>(data.data());
    size_t n = data.size() / 2;
    uint16_t quiet = w[0];  // the mix starts silent, whatever the sample format's zero is
    size_t loud = 0;
    for (size_t i = 0; i < n; i++)
        if (std::abs(static_cast<int>(w[i]) - quiet) > 2000) loud++;
    EXPECT_GT(loud, 4410u) << "of " << n << " samples";
}
