/*
 * Implements the synthesiser parts: oscillators, an envelope, two filters, note and drum
 * renderers, an echo, a master stage and a Vorbis encoder. Renderers sum samples into a Buffer
 * through Buffer::add, which wraps on looping buffers; echo and master then rework the whole
 * buffer in place, and encode_vorbis turns the finished buffer into Ogg pages appended to a
 * string. Phases and filters are local to each renderer call, so every note or hit starts from
 * zero state. Noise comes from an Rng passed in by the caller, so the order of draws shapes the
 * output.
 */
#include "synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace synth {

// On a looping buffer the index wraps both ways. With 100 frames, i = 250 lands on 50 and i = -3
// on 97; the correction is needed because C++ % keeps the sign. A non-looping buffer drops
// out-of-range writes, and an empty one returns before the modulo could divide by zero.
void Buffer::add(int64_t i, float left, float right) {
    int64_t n = static_cast<int64_t>(l.size());
    if (n == 0) return;
    if (loop) {
        i %= n;
        if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
        return;
    }
    l[i] += left;
    r[i] += right;
}

double osc(Wave w, double phase, double pulse) {
    // Phase is in cycles and may grow without bound; only its fraction, in [0, 1), is used.
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(2 * kPi * p);
        case Wave::Square: {
            // Rounded edges keep the harshest aliasing down.
            double a = std::tanh(std::sin(2 * kPi * p) * 6.0);
            // Only exactly 0.5 takes the rounded shape, which reaches about ±1. Any other pulse
            // gives a hard ±0.9 wave that is high while the phase is below pulse.
            if (pulse == 0.5) return a;
            return p < pulse ? 0.9 : -0.9;
        }
        case Wave::Saw: return 1.0 - 2.0 * p;
        case Wave::Triangle: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
        // Noise gives silence here; the callers draw noise from Rng instead.
        case Wave::Noise: return 0;
    }
    return 0;
}

// Attack rises linearly to 1 over a, decay falls linearly to s over d, then sustain holds. After
// hold, the level reached falls as (1 - u/r)^2 over r. With the defaults and hold 0.05 s, the
// level is 0.865 at release and 0.216 at 0.05 s later. A zero a or d skips its stage without a
// division.
double Adsr::at(double t, double hold) const {
    if (t < 0) return 0;
    auto held = [&](double u) {
        if (u < a) return u / a;
        u -= a;
        if (u < d) return 1.0 - (1.0 - s) * (u / d);
        return s;
    };
    if (t < hold) return held(t);
    // Release starts from whatever level the held stages reached, so a note released during its
    // attack does not jump.
    double end = held(hold);
    double u = t - hold;
    if (u >= r) return 0;
    return end * (1.0 - u / r) * (1.0 - u / r);
}

double OnePole::lowpass(double x, double cutoff_hz) {
    // Recomputed on each call so the cutoff can move per sample. At 900 Hz, k is about 0.12, and z
    // moves that fraction of the way toward x.
    double k = 1.0 - std::exp(-2 * kPi * cutoff_hz / kRate);
    z += k * (x - z);
    return z;
}

double Svf::step(double x, double cutoff_hz, double q, double* bp, double* hp) {
    // The cutoff is capped at kRate/6, 7350 Hz. At 3000 Hz, w is 0.2137 and f about 0.4242,
    // matching 2 sin(w).
    double w = kPi * std::min(cutoff_hz, kRate / 6.0) / kRate;
    double f = 2.0 * (w - w * w * w / 6.0);  // 2 sin(x), close enough below a sixth of the rate
    // q is held at 0.5 or more, so the damping is at most 2.
    double damp = 1.0 / std::max(q, 0.5);
    // High-pass comes from the previous low and band, then band is updated, then low from the new
    // band; this order is the filter's recurrence.
    double high = x - low - damp * band;
    band += f * high;
    low += f * band;
    if (bp) *bp = band;
    if (hp) *hp = high;
    return low;
}

// MIDI 69 is 440 Hz and each 12 notes double it, so 72 gives 523.25 Hz.
double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void render_note(Buffer& out, const Voice& v, double start_s, double hold_s, double note, double velocity) {
    int64_t start = static_cast<int64_t>(std::llround(start_s * kRate));
    // The length covers hold plus release, plus one frame so the final envelope point is rendered.
    int64_t len = static_cast<int64_t>(v.env.length(hold_s) * kRate) + 1;
    double ph1 = 0, ph2 = 0, phs = 0, phm = 0;
    Svf filt;
    // Equal-power pan: -1 gives left only, 0 gives 0.707 to each side and 1 gives right only.
    double gl = std::cos((v.pan + 1) * kPi / 4), gr = std::sin((v.pan + 1) * kPi / 4);
    const double base_hz = midi_hz(note), ratio2 = std::exp2(v.detune / 12.0);
    for (int64_t i = 0; i < len; i++) {
        double t = static_cast<double>(i) / kRate;
        double e = v.env.at(t, hold_s);
        double hz = base_hz;
        double bend = 0;
        // The glide starts glide_from semitones low and closes linearly to zero over glide_time.
        // The vibrato fades in over the first 0.25 s.
        if (v.glide_time > 0 && t < v.glide_time) bend -= v.glide_from * (1.0 - t / v.glide_time);
        if (v.vibrato_depth > 0) bend += v.vibrato_depth * std::sin(2 * kPi * v.vibrato_rate * t) * std::min(1.0, t * 4);
        if (bend != 0) hz *= std::exp2(bend / 12.0);
        double s;
        // With an FM index, wave, pulse and the second oscillator are ignored. The modulation
        // depth follows the envelope, so the tone dulls as it fades.
        if (v.fm_index > 0) {
            double mod = std::sin(2 * kPi * phm) * v.fm_index * e;
            s = std::sin(2 * kPi * ph1 + mod);
            phm += hz * v.fm_ratio / kRate;
        } else {
            s = osc(v.wave, ph1, v.pulse);
            if (v.mix2 > 0) s += v.mix2 * osc(v.wave2, ph2, 0.5);
        }
        if (v.sub > 0) s += v.sub * std::sin(2 * kPi * phs);
        // Phases advance after the sample is taken, so each starts at zero; the sub runs at half
        // the pitch.
        ph1 += hz / kRate;
        ph2 += hz * ratio2 / kRate;
        phs += hz * 0.5 / kRate;
        // The envelope opens the filter by cutoff_env at full level, never below 40 Hz.
        double cut = v.cutoff + v.cutoff_env * e;
        s = filt.step(s, std::max(40.0, cut), v.resonance);
        double y = s * e * v.gain * velocity;
        // Goes through add, so notes sum with what is already there and wrap on a looping buffer.
        out.add(start + i, static_cast<float>(y * gl), static_cast<float>(y * gr));
    }
}

namespace {
void pan_gains(double pan, double* gl, double* gr) {
    *gl = std::cos((pan + 1) * kPi / 4);
    *gr = std::sin((pan + 1) * kPi / 4);
}
}  // namespace

void kick(Buffer& out, double start_s, double gain, double pan) {
    int64_t start = std::llround(start_s * kRate);
    int64_t len = static_cast<int64_t>(0.35 * kRate);
    double ph = 0, gl, gr;
    pan_gains(pan, &gl, &gr);
    for (int64_t i = 0; i < len; i++) {
        double t = static_cast<double>(i) / kRate;
        // The pitch drops from 155 Hz toward 45 Hz.
        double hz = 45 + 110 * std::exp(-t * 30);
        ph += hz / kRate;
        double y = std::sin(2 * kPi * ph) * std::exp(-t * 9) * gain;
        // The click ramps from 0.3 to 0 over the first 40 frames, under 1 ms.
        y += (i < 40 ? 0.3 * (1.0 - i / 40.0) : 0) * gain;  // click
        out.add(start + i, static_cast<float>(y * gl), static_cast<float>(y * gr));
    }
}

// Takes one noise value per frame from the caller's Rng, 11025 in all, which moves that Rng on for
// its later users.
void snare(Buffer& out, double start_s, double gain, Rng& rng, double pan) {
    int64_t start = std::llround(start_s * kRate);
    int64_t len = static_cast<int64_t>(0.25 * kRate);
    Svf f;
    double ph = 0, gl, gr;
    pan_gains(pan, &gl, &gr);
    for (int64_t i = 0; i < len; i++) {
        double t = static_cast<double>(i) / kRate;
        double hp;
        f.step(rng.bipolar(), 5000, 0.8, nullptr, &hp);
        ph += (180 + 60 * std::exp(-t * 40)) / kRate;
        double y = (hp * 0.7 * std::exp(-t * 18) + std::sin(2 * kPi * ph) * 0.5 * std::exp(-t * 30)) * gain;
        out.add(start + i, static_cast<float>(y * gl), static_cast<float>(y * gr));
    }
}

void hat(Buffer& out, double start_s, double gain, double length_s, Rng& rng, double pan) {
    int64_t start = std::llround(start_s * kRate);
    int64_t len = static_cast<int64_t>(length_s * kRate);
    Svf f;
    double gl, gr;
    pan_gains(pan, &gl, &gr);
    // The decay scales with the length, so the hat always reaches e^-4, about 2%, at its end.
    double decay = 4.0 / length_s;
    for (int64_t i = 0; i < len; i++) {
        double t = static_cast<double>(i) / kRate;
        double hp;
        f.step(rng.bipolar(), 7000, 1.0, nullptr, &hp);
        double y = hp * std::exp(-t * decay) * gain;
        out.add(start + i, static_cast<float>(y * gl), static_cast<float>(y * gr));
    }
}

void tom(Buffer& out, double start_s, double gain, double hz, double pan) {
    int64_t start = std::llround(start_s * kRate);
    int64_t len = static_cast<int64_t>(0.4 * kRate);
    double ph = 0, gl, gr;
    pan_gains(pan, &gl, &gr);
    for (int64_t i = 0; i < len; i++) {
        double t = static_cast<double>(i) / kRate;
        // Starts at 1.5 times hz and settles to hz.
        ph += hz * (1 + 0.5 * std::exp(-t * 20)) / kRate;
        double y = std::sin(2 * kPi * ph) * std::exp(-t * 8) * gain;
        out.add(start + i, static_cast<float>(y * gl), static_cast<float>(y * gr));
    }
}

void crash(Buffer& out, double start_s, double gain, Rng& rng, double pan) {
    int64_t start = std::llround(start_s * kRate);
    int64_t len = static_cast<int64_t>(1.6 * kRate);
    Svf f;
    double gl, gr;
    pan_gains(pan, &gl, &gr);
    for (int64_t i = 0; i < len; i++) {
        double t = static_cast<double>(i) / kRate;
        double hp;
        f.step(rng.bipolar(), 4500, 0.7, nullptr, &hp);
        double y = hp * std::exp(-t * 2.5) * gain;
        out.add(start + i, static_cast<float>(y * gl), static_cast<float>(y * gr));
    }
}

void echo(Buffer& b, double delay_s, double feedback, double wet, double damp_hz) {
    size_t n = b.frames();
    // The delay is truncated to whole frames, so 0.25 s gives 11025. Under one frame, the function
    // returns without echo.
    size_t d = static_cast<size_t>(delay_s * kRate);
    if (n == 0 || d == 0) return;
    // The wet signal is kept apart and added only at the end, so the delay lines are fed dry
    // samples only.
    std::vector<float> line_l(d), line_r(d), wl(n), wr(n);
    OnePole pl, pr;
    size_t pos = 0;
    // A looping buffer runs through twice, so the echo that crosses the end lands on the start.
    int passes = b.loop ? 2 : 1;
    for (int pass = 0; pass < passes; pass++) {
        for (size_t i = 0; i < n; i++) {
            // Reading at pos before writing there gives a delay of exactly d frames.
            float el = line_l[pos], er = line_r[pos];
            // Ping-pong: each side feeds the other.
            line_l[pos] = static_cast<float>(pl.lowpass(b.l[i] * 0.5 + er * feedback, damp_hz));
            line_r[pos] = static_cast<float>(pr.lowpass(b.r[i] * 0.5 + el * feedback, damp_hz));
            pos = (pos + 1) % d;
            // Only the last pass is kept. On a looping buffer, the first pass just fills the delay
            // lines and filter states, which carry into the second.
            if (pass == passes - 1) {
                wl[i] = el;
                wr[i] = er;
            }
        }
    }
    for (size_t i = 0; i < n; i++) {
        b.l[i] += static_cast<float>(wl[i] * wet);
        b.r[i] += static_cast<float>(wr[i] * wet);
    }
}

void master(Buffer& b, double peak) {
    float top = 0;
    for (size_t i = 0; i < b.frames(); i++) top = std::max({top, std::fabs(b.l[i]), std::fabs(b.r[i])});
    // A silent buffer is left as is, which also avoids dividing by a zero peak.
    if (top <= 0) return;
    double pre = 1.2 / top;  // into the soft knee
    // The loudest sample enters tanh at 1.2, and norm maps tanh(1.2) back to peak. With top 0.5
    // and peak 0.8, a 0.5 sample comes out at 0.8 and a 0.25 sample at about 0.515, so quiet parts
    // are lifted.
    double norm = peak / std::tanh(1.2);
    for (size_t i = 0; i < b.frames(); i++) {
        b.l[i] = static_cast<float>(std::tanh(b.l[i] * pre) * norm);
        b.r[i] = static_cast<float>(std::tanh(b.r[i] * pre) * norm);
    }
}

std::string encode_vorbis(const Buffer& b, int channels, float quality, int serial, const std::string& title) {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    ogg_page og;
    ogg_packet op;
    std::string out;
    vorbis_info_init(&vi);
    // If the encoder cannot be set up, the result is an empty string.
    if (vorbis_encode_init_vbr(&vi, channels, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
    vorbis_comment_add_tag(&vc, "ARTIST", "THE SOLVAR TEAM");
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, serial);
    auto write_page = [&]() {
        out.append(reinterpret_cast<const char*>(og.header), og.header_len);
        out.append(reinterpret_cast<const char*>(og.body), og.body_len);
    };
    {
        // The three header packets are flushed onto their own pages ahead of any audio.
        ogg_packet h, hc, hcode;
        vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
        ogg_stream_packetin(&os, &h);
        ogg_stream_packetin(&os, &hc);
        ogg_stream_packetin(&os, &hcode);
        while (ogg_stream_flush(&os, &og) != 0) write_page();
    }
    const size_t chunk = 4096;
    size_t pos = 0, n = b.frames();
    bool eos = false;
    while (!eos) {
        // pos never passes n, so n - pos does not wrap; input goes in 4096-frame chunks.
        size_t todo = std::min(chunk, n - pos);
        if (todo == 0) {
            // Writing zero frames marks the end of input, so the encoder releases its last blocks.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(todo));
            for (size_t i = 0; i < todo; i++) {
                // Mono averages the two sides; otherwise left and right go to the two channels.
                if (channels == 1) {
                    buf[0][i] = 0.5f * (b.l[pos + i] + b.r[pos + i]);
                } else {
                    buf[0][i] = b.l[pos + i];
                    buf[1][i] = b.r[pos + i];
                }
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(todo));
            pos += todo;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // Pages are written up to the one flagged end-of-stream, and none after it.
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    write_page();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Runs on the pass that marked the end; eos is set even without a flagged page, so the
        // loop ends.
        if (todo == 0 && !eos) {
            // Everything is out; make sure the last page is written.
            while (ogg_stream_flush(&os, &og) != 0) {
                write_page();
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    // Teardown runs in the reverse order of setup.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace synth
