// A small synthesiser: oscillators, envelopes, noise, filters and a few voices, rendered into float
// buffers. Everything is deterministic: noise comes from our own generator, never from the clock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr double kPi = 3.141592653589793;
constexpr int kRate = 44100;

// A stereo buffer of float samples in -1..1. A looping buffer wraps whatever is written past its
// end onto its start, so note tails and echoes cross the loop point without a seam.
struct Buffer {
    std::vector<float> l, r;
    bool loop = false;
    explicit Buffer(size_t frames = 0, bool looping = false) : l(frames), r(frames), loop(looping) {}
    size_t frames() const { return l.size(); }
    void add(int64_t i, float left, float right);
};

struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    double uniform() { return (next() >> 8) * (1.0 / 16777216.0); }  // 0..1
    double bipolar() { return uniform() * 2.0 - 1.0; }
    int range(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint32_t>(n)) : 0; }
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One naive oscillator step with a little smoothing of the hard edges.
double osc(Wave w, double phase, double pulse = 0.5);

struct Adsr {
    double a = 0.005, d = 0.1, s = 0.7, r = 0.1;  // seconds, level, seconds
    // Level at time t of a note held for `hold` seconds.
    double at(double t, double hold) const;
    double length(double hold) const { return hold + r; }
};

// One-pole and state-variable filters.
struct OnePole {
    double z = 0;
    double lowpass(double x, double cutoff_hz);
};
struct Svf {
    double low = 0, band = 0;
    // Returns low-pass; band-pass and high-pass through the out arguments.
    double step(double x, double cutoff_hz, double q, double* bp = nullptr, double* hp = nullptr);
};

double midi_hz(double note);

// A synthesised instrument. A note is rendered additively into a buffer.
struct Voice {
    Wave wave = Wave::Square;
    Wave wave2 = Wave::Saw;  // second oscillator, detuned
    double mix2 = 0;         // its level
    double detune = 0;       // in semitones
    double pulse = 0.5;
    Adsr env;
    double cutoff = 4000, cutoff_env = 0, resonance = 0.7;  // filter, and how far the envelope opens it
    double vibrato_depth = 0, vibrato_rate = 5;              // semitones, Hz
    double fm_ratio = 0, fm_index = 0;                       // sine FM (bells) when the index is set
    double glide_from = 0;                                   // semitones below the note it slides in from
    double glide_time = 0;
    double sub = 0;  // a sine one octave down
    double gain = 0.3;
    double pan = 0;  // -1 left .. 1 right
};

void render_note(Buffer& out, const Voice& v, double start_s, double hold_s, double note, double velocity);

// Drums.
void kick(Buffer& out, double start_s, double gain, double pan = 0);
void snare(Buffer& out, double start_s, double gain, Rng& rng, double pan = 0);
void hat(Buffer& out, double start_s, double gain, double length_s, Rng& rng, double pan = 0);
void tom(Buffer& out, double start_s, double gain, double hz, double pan = 0);
void crash(Buffer& out, double start_s, double gain, Rng& rng, double pan = 0);

// A feedback echo over the whole buffer (circular on a looping buffer), mixed back in at `wet`.
void echo(Buffer& b, double delay_s, double feedback, double wet, double damp_hz);
// Master stage: soft saturation and a fixed peak level.
void master(Buffer& b, double peak);

// Encodes a buffer as one Ogg Vorbis stream (one or two channels) with a fixed stream serial;
// the same input always gives the same bytes.
std::string encode_vorbis(const Buffer& b, int channels, float quality, int serial, const std::string& title);

}  // namespace synth
