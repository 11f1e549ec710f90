// The 13 sound effects, each a short sample-by-sample recipe over the synthesiser's parts.
#include <cmath>
#include <functional>

#include "sndgen.h"

using namespace synth;

namespace {

// Renders seconds of f(t, i) into a one-shot buffer; f returns the left and right sample.
Buffer shot(double seconds, const std::function<void(double, float*, float*)>& f) {
    // The frame count truncates seconds times the rate, so 0.09 s gives 3969 frames. Frame i is
    // handed time i / kRate and is written straight into l and r, not through Buffer::add.
    Buffer b(static_cast<size_t>(seconds * kRate), false);
    for (size_t i = 0; i < b.frames(); i++) f(static_cast<double>(i) / kRate, &b.l[i], &b.r[i]);
    return b;
}

// Short fade at both ends, so no effect starts or stops with a click.
void edges(Buffer& b, double in_s = 0.002, double out_s = 0.01) {
    // Fade lengths become whole frames, so the defaults give 88 frames in and 441 out. A zero
    // length makes its branch unreachable, so it never divides by zero.
    size_t n = b.frames(), a = static_cast<size_t>(in_s * kRate), z = static_cast<size_t>(out_s * kRate);
    for (size_t i = 0; i < n; i++) {
        double g = 1;
        if (i < a) g = static_cast<double>(i) / a;
        // The fade-out multiplies onto any fade-in gain, so the two overlap on a very short
        // buffer. With the defaults the last frame gets 1/441.
        if (i + z > n) g *= static_cast<double>(n - i) / z;
        b.l[i] = static_cast<float>(b.l[i] * g);
        b.r[i] = static_cast<float>(b.r[i] * g);
    }
}

// Mixes noise whose filter cutoff falls from cut_start to cut_end with a sine body that drops to
// half of body_hz. The left and right noise come from separate draws but share each crackle spike,
// and any change to the order of rng calls changes the sound for a seed.
Buffer explosion(double seconds, double body_hz, double cut_start, double cut_end, uint32_t seed, double rumble) {
    Rng rng(seed);
    Svf fl, fr;
    double ph = 0;
    return shot(seconds, [&](double t, float* l, float* r) {
        double k = t / seconds;
        // An exponential glide: for bigexp, which runs from 3500 to 150 Hz, the halfway cutoff is
        // sqrt(3500*150), about 725 Hz.
        double cut = cut_start * std::pow(cut_end / cut_start, k);
        // After a 2.5 ms linear attack this decays to e^-3, about 5%, at the end, whatever the
        // length.
        double env = std::exp(-t * (3.0 / seconds)) * std::min(1.0, t * 400);
        // A spike fires with chance 0.002 per frame at the start, about 88 per second, thinning to
        // none at the end. bipolar is drawn only when a spike fires.
        double crackle = (rng.uniform() < 0.002 * (1 - k)) ? rng.bipolar() * 2 : 0;
        double nl = fl.step(rng.bipolar() + crackle, cut, 0.9);
        double nr = fr.step(rng.bipolar() + crackle, cut, 0.9);
        ph += body_hz * (1 - 0.5 * k) / kRate;
        double body = std::sin(2 * kPi * ph) * rumble * std::exp(-t * (4.0 / seconds));
        *l = static_cast<float>((nl + body) * env);
        *r = static_cast<float>((nr + body) * env);
    });
}

// A pitched blip: a wave whose frequency moves from f0 to f1 over its length.
Buffer sweep(double seconds, Wave w, double f0, double f1, double decay, double pulse = 0.5) {
    double ph = 0;
    return shot(seconds, [&](double t, float* l, float* r) {
        double k = t / seconds;
        double hz = f0 * std::pow(f1 / f0, k);
        // The phase is accumulated sample by sample rather than computed from t, so the moving
        // frequency never makes the waveform jump.
        ph += hz / kRate;
        double y = osc(w, ph, pulse) * std::exp(-t * decay);
        *l = *r = static_cast<float>(y);
    });
}

// Plays the notes in turn, each_s apiece, then 0.08 s of tail. One phase runs through all the
// notes, so a note change does not click.
Buffer notes(const std::vector<double>& midi, double each_s, Wave w, double pulse) {
    double ph = 0;
    double total = each_s * midi.size() + 0.08;
    return shot(total, [&](double t, float* l, float* r) {
        // The index is clamped to the last note, so the tail keeps sounding it. In powerup, with
        // 0.07 s per note, t = 0.2 gives k = 2, note 79 and local 0.06.
        size_t k = std::min(midi.size() - 1, static_cast<size_t>(t / each_s));
        double local = t - k * each_s;
        ph += midi_hz(midi[k]) / kRate;
        // Each note restarts an exp(-10 local) decay. Past the last note's slot, an extra exp(-60
        // s) factor closes the tail.
        double env = std::exp(-local * 10) * (t > each_s * midi.size() ? std::exp(-(t - each_s * midi.size()) * 60) : 1);
        double y = osc(w, ph, pulse) * env;
        *l = static_cast<float>(y);
        *r = static_cast<float>(y);
    });
}

}  // namespace

// Each effect is faded at its edges before master, so the peak is measured on the faded signal. It
// is then encoded as stereo Vorbis at quality 0.2 under an sfx/ name.
std::vector<SoundFile> make_sfx() {
    std::vector<SoundFile> out;
    // Incremented on every add, so each stream in the list gets its own serial.
    int serial = 0x534F0200;
    auto add = [&](const char* name, Buffer b, double peak) {
        edges(b);
        master(b, peak);
        out.push_back({std::string("sfx/") + name, encode_vorbis(b, 2, 0.2f, serial++, name)});
    };

    add("bigexp", explosion(1.6, 55, 3500, 150, 11, 0.8), 0.9);
    add("smallexp", explosion(0.45, 90, 5000, 400, 12, 0.4), 0.75);

    // With equal start and end frequencies this is a steady 1320 Hz sine; by 0.09 s exp(-25t) is
    // down to about 0.1.
    add("blip", sweep(0.09, Wave::Sine, 1320, 1320, 25), 0.55);

    {
        Rng rng(13);
        OnePole lp;
        double ph = 0;
        add("bump", shot(0.16, [&](double t, float* l, float* r) {
                // Slides from 95 Hz at t = 0 to 50 Hz at 0.16 s, under low-passed noise that dies
                // away faster.
                ph += (95 - 45 * t / 0.16) / kRate;
                double y = std::sin(2 * kPi * ph) * std::exp(-t * 25) + lp.lowpass(rng.bipolar(), 900) * std::exp(-t * 60);
                *l = *r = static_cast<float>(y);
            }), 0.7);
    }

    // With pulse 0.3, osc gives a hard ±0.9 pulse rather than the rounded square, falling from
    // 1500 to 280 Hz.
    add("bweap", sweep(0.1, Wave::Square, 1500, 280, 22, 0.3), 0.5);

    {
        double ph = 0;
        // Plays 660 Hz for the first 60 ms, then 990 Hz. local restarts the decay at the switch so
        // the second tone begins at full level, while the shared phase keeps the waveform
        // continuous.
        add("guiact", shot(0.16, [&](double t, float* l, float* r) {
                double hz = t < 0.06 ? 660 : 990;
                double local = t < 0.06 ? t : t - 0.06;
                ph += hz / kRate;
                double y = osc(Wave::Triangle, ph) * std::exp(-local * 22);
                *l = *r = static_cast<float>(y);
            }), 0.55);
    }

    add("guisel", sweep(0.05, Wave::Triangle, 1800, 1500, 60), 0.45);

    {
        Rng rng(14);
        Svf f;
        double ph = 0;
        add("hit", shot(0.12, [&](double t, float* l, float* r) {
                double bp;
                // Only the band output is used: noise centred at 3000 Hz with q 3. The right side
                // is 10% quieter.
                f.step(rng.bipolar(), 3000, 3.0, &bp);
                ph += 2400 / kRate;
                double y = bp * 1.5 * std::exp(-t * 35) + 0.4 * std::sin(2 * kPi * ph) * std::exp(-t * 50);
                *l = static_cast<float>(y);
                *r = static_cast<float>(y * 0.9);
            }), 0.6);
    }

    {
        Rng rng(15);
        Svf fl, fr;
        double ph = 0;
        add("pcmk", shot(0.6, [&](double t, float* l, float* r) {
                double k = t / 0.6;
                double bl, br;
                // Two filters with cutoffs 50 Hz apart and separate noise draws make the two sides
                // differ. Both cutoffs rise by 3000 Hz over the length.
                fl.step(rng.bipolar(), 400 + 3000 * k, 2.5, &bl);
                fr.step(rng.bipolar(), 450 + 3000 * k, 2.5, &br);
                ph += (120 + 200 * k) / kRate;
                // An attack of about 33 ms, then exp(-4t).
                double env = std::min(1.0, t * 30) * std::exp(-t * 4);
                double tone = osc(Wave::Saw, ph) * 0.3;
                *l = static_cast<float>((bl * 1.4 + tone) * env);
                *r = static_cast<float>((br * 1.4 + tone) * env);
            }), 0.7);
    }

    // MIDI 72 is 523.25 Hz, and pulse 0.25 gives a hard pulse wave.
    add("powerup", notes({72, 76, 79, 84, 88}, 0.07, Wave::Square, 0.25), 0.5);

    {
        Rng rng(16);
        Svf f;
        double ph = 0, spark = 0;
        add("tesla", shot(0.55, [&](double t, float* l, float* r) {
                // At 0.004 per frame, a discharge starts about 176 times a second on average.
                if (rng.uniform() < 0.004) spark = 1.0;  // a new discharge
                // Per-frame decay: after 441 frames (10 ms) the spark is at about half.
                spark *= 0.9985;
                double hp;
                f.step(rng.bipolar(), 6000, 0.8, nullptr, &hp);
                // The pitch wobbles 118 ± 6 Hz. The argument t*90 is in radians, about 14.3 Hz.
                ph += (118 + 6 * std::sin(t * 90)) / kRate;
                // A fresh uniform each frame jitters the buzz level between 0.6 and 1.0.
                double buzz = osc(Wave::Saw, ph) * 0.35 * (0.6 + 0.4 * rng.uniform());
                double env = std::min(1.0, t * 200) * std::exp(-t * 3);
                double crack = hp * spark * 1.6;
                *l = static_cast<float>((buzz + crack) * env);
                *r = static_cast<float>((buzz * 0.9 + crack * 1.1) * env);
            }), 0.75);
    }

    {
        Rng rng(17);
        Svf f;
        double ph = 0, phm = 0;
        // A 0.9 s charge rises from 80 to 640 Hz as 80*8^k, with a 7 Hz, 3% tremble and a level
        // from 0.2 to 1. The charge is followed by 0.4 s of falling low-passed noise and a 60 Hz
        // sine. ph carries over from the charge, so the sine starts without a jump.
        add("tritonc", shot(1.3, [&](double t, float* l, float* r) {
                double y;
                if (t < 0.9) {  // the charge: a rising, trembling tone
                    double k = t / 0.9;
                    double hz = 80 * std::pow(8.0, k);
                    phm += 7 / kRate;
                    ph += hz * (1 + 0.03 * std::sin(2 * kPi * phm)) / kRate;
                    y = (osc(Wave::Saw, ph) * 0.5 + std::sin(2 * kPi * ph * 2) * 0.3) * (0.2 + 0.8 * k);
                } else {  // the release
                    double u = t - 0.9;
                    // The cutoff starts near 2700 Hz and decays toward 200 Hz.
                    double lp = f.step(rng.bipolar(), 2500 * std::exp(-u * 5) + 200, 0.9);
                    ph += 60 / kRate;
                    y = (lp * 1.5 + std::sin(2 * kPi * ph) * 0.6) * std::exp(-u * 6);
                }
                *l = *r = static_cast<float>(y);
            }), 0.85);
    }

    {
        double ph = 0, phm = 0;
        add("vblaster", shot(0.95, [&](double t, float* l, float* r) {
                double k = t / 0.95;
                // Falls from 420 to about 50 Hz, phase-modulated at 31 Hz with a depth of 3
                // radians that fades to zero, plus a square an octave down. The (1-k)^2 envelope
                // ends at zero.
                double hz = 420 * std::pow(0.12, k);
                phm += 31 / kRate;
                double mod = std::sin(2 * kPi * phm) * 3.0 * (1 - k);
                ph += hz / kRate;
                // The right channel repeats this with the sine 1% sharp, which beats against the
                // left; the square part is the same on both sides.
                double y = std::sin(2 * kPi * ph + mod) * 0.7 + osc(Wave::Square, ph * 0.5) * 0.25;
                double env = std::min(1.0, t * 80) * (1 - k) * (1 - k);
                *l = static_cast<float>(y * env);
                *r = static_cast<float>(std::sin(2 * kPi * ph * 1.01 + mod) * 0.7 * env + osc(Wave::Square, ph * 0.5) * 0.25 * env);
            }), 0.8);
    }
    return out;
}
