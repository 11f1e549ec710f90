// CPU time of snd_update per logic tick with one music track and eight effects playing.
//
//   bench/sound_update [TICKS]          paced stand-in streams: each drains its 32768-byte buffer in
//                                       the time the real device would (no sound card needed)
//   bench/sound_update --alsa [TICKS]   the library's driver on ALSA's null device, in real time
//                                       (needs an X display)
//
// Run from anywhere: it works in the build folder that holds resource/. Effects that finish are
// started again between ticks, so eight are always playing.
#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/list.h"
#include "engine/settings.h"
#include "engine/snd.h"

namespace {

// A stream that the "device" drains at the stream's own rate, measured in logic ticks.
struct PacedStream {
    AUDIOSTREAM as{};
    std::vector<uint16_t> buf;
    double ticks_per_buffer = 0;
    double credit = 0;  // buffers drained and not yet refilled
    bool locked = false;
};
std::vector<std::unique_ptr<PacedStream>> g_streams;

PacedStream* paced(AUDIOSTREAM* s) { return reinterpret_cast<PacedStream*>(s); }

AUDIOSTREAM* paced_play(int samples, int, int stereo, int freq, int, int) {
    auto s = std::make_unique<PacedStream>();
    s->buf.resize(static_cast<size_t>(samples) * (stereo ? 2 : 1));
    s->ticks_per_buffer = 60.0 * samples / freq;
    s->credit = 1;  // the first buffer is wanted at once
    g_streams.push_back(std::move(s));
    return &g_streams.back()->as;
}
void* paced_get(AUDIOSTREAM* s) {
    PacedStream* p = paced(s);
    if (p->credit < 1 || p->locked) return nullptr;
    p->credit -= 1;
    p->locked = true;
    return p->buf.data();
}
void paced_free(AUDIOSTREAM* s) { paced(s)->locked = false; }
void paced_stop(AUDIOSTREAM* s) {
    for (auto it = g_streams.begin(); it != g_streams.end(); ++it)
        if (&(*it)->as == s) {
            g_streams.erase(it);
            return;
        }
}
void paced_adjust(AUDIOSTREAM*, int, int, int, int) {}

void advance_device() {
    for (auto& s : g_streams) s->credit = std::min(s->credit + 1.0 / s->ticks_per_buffer, 2.0);
}

double thread_cpu_ms() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

bool go_to_build_folder() {
    std::string dir = sys_exe_dir();  // <build>/bench
    if (dir.empty()) return false;
    dir = dir.substr(0, dir.rfind('/'));  // <build>
    return chdir(dir.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool alsa = argc > 1 && strcmp(argv[1], "--alsa") == 0;
    int ticks = argc > (alsa ? 2 : 1) ? atoi(argv[alsa ? 2 : 1]) : (alsa ? 600 : 6000);
    if (!go_to_build_folder()) return 1;
    g_cfg_music_vol = 255;
    g_cfg_sound_vol = 255;
    if (alsa) {
        if (allegro_init() != 0) {
            fprintf(stderr, "sound_update: the library needs an X display for --alsa\n");
            return 1;
        }
        set_config_string("sound", "alsa_device", "null");
        g_cfg_audio_enable = 1;
        if (!snd_init() || !g_snd_installed) {
            fprintf(stderr, "sound_update: no sound driver\n");
            return 1;
        }
    } else {
        if (install_allegro(SYSTEM_NONE, &errno, nullptr) != 0) return 1;
        static const OggBackend backend = {paced_play, paced_get, paced_free, paced_stop, paced_adjust};
        ogg_set_backend(&backend);
        g_snd_installed = 1;
    }

    const char* effects[] = {"bigexp", "smallexp", "tesla", "tritonc", "vblaster", "pcmk", "powerup", "hit"};
    if (!snd_play("world1", 0)) {
        fprintf(stderr, "sound_update: cannot load resource/music/world1.qar (run from the build)\n");
        return 1;
    }
    std::vector<double> per_tick;
    per_tick.reserve(static_cast<size_t>(ticks));
    auto next = std::chrono::steady_clock::now();
    for (int t = 0; t < ticks; t++) {
        for (const char* e : effects) {
            ListNode* n = list_find_name(g_snd_sfx, e);
            if (!n || !(static_cast<SoundContainer*>(n->data)->flags & SND_PLAYING)) snd_play(e, 1);
        }
        if (!alsa) advance_device();
        double t0 = thread_cpu_ms();
        snd_update();
        per_tick.push_back(thread_cpu_ms() - t0);
        if (alsa) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    std::vector<double> sorted = per_tick;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : per_tick) sum += v;
    printf("sound_update (%s, %d ticks, 1 track + 8 effects): median %.4f ms, mean %.4f ms, p99 %.4f ms, max %.4f ms per tick\n",
           alsa ? "ALSA null device" : "paced streams", ticks, sorted[sorted.size() / 2], sum / ticks,
           sorted[sorted.size() * 99 / 100], sorted.back());
    snd_exit();
    ogg_set_backend(nullptr);
    return 0;
}
