// A deterministic stand-in for the library's audio streams: a stream hands out a free buffer only
// when the test grants one, and keeps a copy of every buffer handed back.
#pragma once
#include <allegro.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/ogg.h"

struct FakeStream {
    AUDIOSTREAM as{};  // first, so the player's pointer leads back here
    int samples = 0, stereo = 0, freq = 0, vol = 0, pan = 0;
    int free_buffers = 0;  // buffers the "device" has drained and the player may refill
    bool stopped = false;
    bool locked = false;
    std::vector<uint16_t> buf;
    std::vector<std::vector<uint16_t>> queued;
    struct Adjust {
        int vol, pan, speed, loop;
    };
    std::vector<Adjust> adjusts;
    // Every sample queued so far, in order.
    std::vector<uint16_t> all() const {
        std::vector<uint16_t> out;
        for (const auto& q : queued) out.insert(out.end(), q.begin(), q.end());
        return out;
    }
};

struct FakeAudio {
    std::vector<std::unique_ptr<FakeStream>> streams;  // every stream ever started, in order
    bool refuse = false;                               // play gives no stream
    int get_calls = 0;

    static FakeAudio& get() {
        static FakeAudio fa;
        return fa;
    }
    static FakeStream* of(AUDIOSTREAM* s) { return reinterpret_cast<FakeStream*>(s); }
    static AUDIOSTREAM* play(int samples, int, int stereo, int freq, int vol, int pan) {
        FakeAudio& fa = get();
        if (fa.refuse) return nullptr;
        auto s = std::make_unique<FakeStream>();
        s->samples = samples;
        s->stereo = stereo;
        s->freq = freq;
        s->vol = vol;
        s->pan = pan;
        s->buf.assign(static_cast<size_t>(samples) * (stereo ? 2 : 1), 0x1234);
        fa.streams.push_back(std::move(s));
        return &fa.streams.back()->as;
    }
    static void* get_buffer(AUDIOSTREAM* as) {
        FakeStream* s = of(as);
        get().get_calls++;
        if (s->stopped || s->free_buffers <= 0 || s->locked) return nullptr;
        s->free_buffers--;
        s->locked = true;
        std::fill(s->buf.begin(), s->buf.end(), 0x1234);  // garbage the player must overwrite
        return s->buf.data();
    }
    static void free_buffer(AUDIOSTREAM* as) {
        FakeStream* s = of(as);
        s->locked = false;
        s->queued.push_back(s->buf);
    }
    static void stop(AUDIOSTREAM* as) { of(as)->stopped = true; }
    static void adjust(AUDIOSTREAM* as, int vol, int pan, int speed, int loop) {
        of(as)->adjusts.push_back({vol, pan, speed, loop});
    }

    void install() {
        static const OggBackend b = {play, get_buffer, free_buffer, stop, adjust};
        streams.clear();
        refuse = false;
        get_calls = 0;
        ogg_set_backend(&b);
    }
    FakeStream* last() { return streams.empty() ? nullptr : streams.back().get(); }
    FakeStream* of_clip(OggClip* c) { return c && c->stream ? of(c->stream) : nullptr; }
};
