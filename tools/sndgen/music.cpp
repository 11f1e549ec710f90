// The sequencer and the 21 music tracks. Each track is a short score description: key, mode,
// tempo, chord progression, instruments and drum style; a seeded composer turns it into notes
// (a motif developed over the chords, bass lines, arpeggios, pads and drums). Every track is a
// whole number of bars rendered into a looping buffer, so it loops without a seam.
#include <atomic>
#include <cmath>
#include <thread>
#include <cstring>

#include "sndgen.h"

using namespace synth;

namespace {

enum Mode { IONIAN, DORIAN, PHRYGIAN, LYDIAN, MIXOLYDIAN, AEOLIAN, HARMONIC };
// Each row gives the semitone offsets of the seven degrees from the tonic, in the same order as
// Mode; the HARMONIC row is the AEOLIAN row with the seventh raised from 10 to 11.
const int k_modes[][7] = {
    {0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 9, 10}, {0, 1, 3, 5, 7, 8, 10}, {0, 2, 4, 6, 7, 9, 11},
    {0, 2, 4, 5, 7, 9, 10}, {0, 2, 3, 5, 7, 8, 10}, {0, 2, 3, 5, 7, 8, 11},
};

enum Drums { DR_NONE, DR_FOUR, DR_ROCK, DR_BREAK, DR_HALF, DR_MARCH, DR_SOFT };
enum Lead { LD_SQUARE, LD_SAW, LD_BELL, LD_TRI, LD_PULSE, LD_NONE };

struct TrackSpec {
    const char* name;
    uint32_t seed;
    double bpm;
    int root;  // MIDI note of the tonic (bass octave added later)
    Mode mode;
    const char* chords;  // scale degrees 1..7, one a bar (the loop repeats them)
    int bars;
    Drums drums;
    Lead lead;
    double density;  // 0..1: how busy the melody is
    bool arp, pad, bass_run;
    // Fraction of half a beat by which off-beat eighths are delayed in at(); 0 keeps them
    // straight.
    double swing;
};

// The moods: menus bright and steady, the map calm, each world its own colour, bosses fast and
// dark, the game-over slow and low, the ending warm.
const TrackSpec k_tracks[] = {
    {"mainmenu", 101, 118, 57, AEOLIAN, "1645", 16, DR_FOUR, LD_SAW, 0.55, true, true, false, 0},
    {"intro", 102, 84, 50, DORIAN, "1714", 12, DR_SOFT, LD_BELL, 0.35, true, true, false, 0},
    {"worldmap", 103, 96, 60, LYDIAN, "1252", 12, DR_SOFT, LD_TRI, 0.4, true, true, false, 0.1},
    {"tutorial", 104, 108, 62, IONIAN, "1456", 12, DR_SOFT, LD_PULSE, 0.45, true, false, false, 0.15},
    {"world1", 105, 128, 52, AEOLIAN, "1676", 16, DR_ROCK, LD_SQUARE, 0.6, true, true, true, 0},
    {"world2", 106, 122, 55, DORIAN, "1474", 16, DR_BREAK, LD_PULSE, 0.6, true, false, true, 0.12},
    {"world3", 107, 112, 50, MIXOLYDIAN, "1754", 16, DR_FOUR, LD_BELL, 0.5, true, true, false, 0},
    {"world4", 108, 134, 53, PHRYGIAN, "1217", 16, DR_ROCK, LD_SAW, 0.65, false, true, true, 0},
    {"world5", 109, 100, 58, AEOLIAN, "1364", 12, DR_HALF, LD_TRI, 0.5, true, true, false, 0.08},
    {"world6", 110, 140, 49, HARMONIC, "1654", 16, DR_BREAK, LD_SQUARE, 0.7, true, true, true, 0},
    {"triton", 111, 150, 52, PHRYGIAN, "1212", 16, DR_ROCK, LD_SAW, 0.7, false, true, true, 0},
    {"jormngnd", 112, 144, 50, HARMONIC, "1615", 16, DR_BREAK, LD_SQUARE, 0.7, true, false, true, 0},
    {"pearl", 113, 138, 54, AEOLIAN, "1747", 16, DR_FOUR, LD_PULSE, 0.65, true, true, true, 0},
    {"zero", 114, 156, 51, PHRYGIAN, "1272", 16, DR_ROCK, LD_SAW, 0.75, false, true, true, 0},
    {"satel", 115, 146, 53, HARMONIC, "1464", 16, DR_BREAK, LD_BELL, 0.7, true, true, true, 0},
    {"freya", 116, 160, 49, HARMONIC, "1656", 24, DR_ROCK, LD_SQUARE, 0.8, true, true, true, 0},
    {"subboss", 117, 142, 55, AEOLIAN, "1616", 16, DR_MARCH, LD_SAW, 0.65, true, false, true, 0},
    {"gameover", 118, 68, 50, AEOLIAN, "1463", 8, DR_NONE, LD_TRI, 0.3, false, true, false, 0},
    {"ending", 119, 80, 55, IONIAN, "1564", 16, DR_SOFT, LD_BELL, 0.4, true, true, false, 0},
    {"hiscore", 120, 124, 60, MIXOLYDIAN, "1474", 12, DR_FOUR, LD_PULSE, 0.6, true, false, false, 0.1},
    {"lcomp", 121, 112, 58, IONIAN, "1451", 12, DR_MARCH, LD_SQUARE, 0.55, true, true, false, 0},
};

// Holds one track's description, its random stream and the buffer every part renders into;
// make_track calls the parts in a fixed order, so the rng draws, and with them the notes, repeat
// for a given seed.
struct Composer {
    const TrackSpec& t;
    Rng rng;
    Buffer& out;
    double beat;  // seconds
    // beat is the length of one beat in seconds: at 120 bpm it is 0.5.
    explicit Composer(const TrackSpec& spec, Buffer& b) : t(spec), rng(spec.seed * 2654435761u), out(b), beat(60.0 / spec.bpm) {}

    // Degrees wrap into octaves, with negatives handled by hand because C++ % keeps the sign.
    // Degree 9, octave 1 in AEOLIAN on root 57 gives d = 2, o = 1, so 57 + 3 + 24 = 84; degree -1,
    // octave 0 gives d = 6, o = -1, so 57 + 10 - 12 = 55.
    int degree_note(int degree, int octave) const {
        int d = degree % 7, o = degree / 7;
        if (d < 0) {
            d += 7;
            o -= 1;
        }
        return t.root + k_modes[t.mode][d] + 12 * (o + octave);
    }
    // Bars past the end of the progression wrap around: with "1645", bar 5 reads '6' and returns
    // the zero-based degree 5. The string must be non-empty and hold only the digits 1 to 7.
    int chord_degree(int bar) const {
        size_t n = strlen(t.chords);
        return t.chords[bar % n] - '1';
    }
    // Positions count four beats a bar. Swing applies only to odd eighths: beat_pos 0.5 gives
    // beat_pos * 2 = 1, whole and odd, so it is delayed, while 0.25 (fraction 0.5) is not. At 96
    // bpm with swing 0.1, bar 1 pos 0.5 lands at 4.5 * 0.625 + 0.03125 = 2.84375 s.
    double at(int bar, double beat_pos) const {
        double swing = 0;
        double frac = beat_pos * 2 - std::floor(beat_pos * 2);
        if (frac == 0 && static_cast<int>(std::floor(beat_pos * 2)) % 2 == 1) swing = t.swing * beat * 0.5;
        return (bar * 4 + beat_pos) * beat + swing;
    }

    // Starts from shared envelope, gain, pan and vibrato, then each lead type overrides what it
    // needs; LD_NONE is silenced by zero gain, though melody() returns before it is used.
    Voice lead_voice() const {
        Voice v;
        v.env = {0.01, 0.15, 0.6, 0.12};
        v.gain = 0.22;
        v.pan = 0.1;
        v.vibrato_depth = 0.15;
        v.vibrato_rate = 5.5;
        switch (t.lead) {
            case LD_SQUARE: v.wave = Wave::Square; v.cutoff = 1800; v.cutoff_env = 2500; break;
            case LD_SAW: v.wave = Wave::Saw; v.wave2 = Wave::Saw; v.mix2 = 0.6; v.detune = 0.12; v.cutoff = 1500; v.cutoff_env = 3000; break;
            case LD_BELL: v.wave = Wave::Sine; v.fm_ratio = 3.5; v.fm_index = 2.2; v.env = {0.002, 0.6, 0.15, 0.5}; v.vibrato_depth = 0; v.cutoff = 8000; v.gain = 0.26; break;
            case LD_TRI: v.wave = Wave::Triangle; v.cutoff = 3000; v.gain = 0.3; break;
            case LD_PULSE: v.wave = Wave::Square; v.pulse = 0.25; v.cutoff = 2200; v.cutoff_env = 2000; v.gain = 0.17; break;
            case LD_NONE: v.gain = 0; break;
        }
        return v;
    }

    // A two-bar motif of (beat position, length in beats, scale step relative to the chord root).
    struct Step {
        double pos, len;
        int step;
    };
    // Fills eight beats, which is two bars. Higher density makes short notes likelier: at 0.55 a
    // draw below 0.33 gives half a beat, below 0.55 one beat, below 0.85 one and a half, else two.
    std::vector<Step> make_motif() {
        std::vector<Step> m;
        double pos = 0;
        int step = 2 + rng.range(3);
        while (pos < 8) {
            double len;
            double r = rng.uniform();
            if (r < t.density * 0.6) len = 0.5;
            else if (r < t.density) len = 1;
            else if (r < 0.85) len = 1.5;
            else len = 2;
            // Clips the last note so the motif ends exactly on beat 8.
            if (pos + len > 8) len = 8 - pos;
            // Rests are skipped at pos 0, so every motif opens with a note.
            if (rng.uniform() < 0.15 && pos > 0) {  // a rest
                pos += len;
                continue;
            }
            m.push_back({pos, len, step});
            int move = rng.range(5) - 2;
            // A zero move becomes a leap of three either way, and the clamp keeps steps between -1
            // and 8.
            if (move == 0) move = rng.uniform() < 0.5 ? 3 : -3;
            step = std::max(-1, std::min(8, step + move));
            pos += len;
        }
        // The final note resolves to the chord root, an octave up (step 7) if the line ended high.
        if (!m.empty()) m.back().step = (m.back().step > 4) ? 7 : 0;  // land on the root
        return m;
    }

    void melody() {
        if (t.lead == LD_NONE) return;
        Voice v = lead_voice();
        std::vector<Step> a = make_motif(), b = make_motif();
        // Form: the motif over the chords, then an answer, so the loop has a shape.
        for (int bar = 0; bar < t.bars; bar += 2) {
            // Phrases cycle every eight bars: 0 and 1 play motif a, 2 plays motif b, 3 replays a
            // one degree higher.
            int phrase = (bar / 2) % 4;
            const std::vector<Step>& m = (phrase == 2) ? b : a;
            bool rest = (t.bars >= 12 && bar < 2);  // the loop opens with the accompaniment alone
            if (rest) continue;
            for (const Step& s : m) {
                // A note past beat 4 belongs to the next bar, so it takes that bar's chord; its
                // time still comes from at(bar, s.pos), which counts across bars.
                int b0 = bar + static_cast<int>(s.pos) / 4;
                int deg = chord_degree(b0) + s.step + ((phrase == 3 && s.step < 6) ? 1 : 0);
                int note = degree_note(deg, 1);
                // Notes on whole beats get velocity 1.0, off-beat notes 0.8.
                double vel = 0.8 + 0.2 * (std::fmod(s.pos, 1.0) == 0 ? 1 : 0);
                // Sounding 90% of the written length leaves a small gap between notes.
                render_note(out, v, at(bar, s.pos), s.len * beat * 0.9, note, vel);
            }
        }
    }

    void bass() {
        Voice v;
        v.wave = Wave::Saw;
        v.sub = 0.6;
        v.env = {0.005, 0.12, 0.7, 0.06};
        v.cutoff = 300;
        v.cutoff_env = 900;
        v.resonance = 1.2;
        v.gain = 0.32;
        v.pan = 0;
        for (int bar = 0; bar < t.bars; bar++) {
            int deg = chord_degree(bar);
            if (t.bass_run) {
                // Driving eighths with a fifth and an octave.
                for (int e = 0; e < 8; e++) {
                    // Notes 3 and 7 move four degrees up to the chord's fifth; note 6 sits an
                    // octave above the rest.
                    int d = deg + ((e == 3 || e == 7) ? 4 : 0);
                    int o = (e == 6) ? -1 : -2;
                    render_note(out, v, at(bar, e * 0.5), beat * 0.42, degree_note(d, o) + ((e == 6) ? 0 : 0), e % 2 ? 0.75 : 1.0);
                }
            } else {
                // Without a run: root for the first two beats, fifth on beat 2, root on beat 3.
                render_note(out, v, at(bar, 0), beat * 1.8, degree_note(deg, -2), 1.0);
                render_note(out, v, at(bar, 2), beat * 0.9, degree_note(deg + 4, -2), 0.8);
                render_note(out, v, at(bar, 3), beat * 0.9, degree_note(deg, -2), 0.8);
            }
        }
    }

    void pad() {
        if (!t.pad) return;
        Voice v;
        v.wave = Wave::Saw;
        v.wave2 = Wave::Saw;
        v.mix2 = 0.9;
        v.detune = 0.15;
        // Attack and release scale with the beat, so slow tracks get slower swells.
        v.env = {beat * 1.2, 0.5, 0.8, beat * 1.5};
        v.cutoff = 900;
        v.gain = 0.07;
        for (int bar = 0; bar < t.bars; bar++) {
            int deg = chord_degree(bar);
            const int voicing[] = {0, 2, 4};
            for (int k = 0; k < 3; k++) {
                // The triad's three notes are spread left, centre and right: -0.5, 0, 0.5.
                v.pan = (k - 1) * 0.5;
                render_note(out, v, at(bar, 0), beat * 3.6, degree_note(deg + voicing[k], 0), 1.0);
            }
        }
    }

    void arpeggio() {
        if (!t.arp) return;
        Voice v;
        v.wave = Wave::Square;
        v.pulse = 0.5;
        v.env = {0.002, 0.12, 0.0, 0.05};
        v.cutoff = 1200;
        v.cutoff_env = 3000;
        v.gain = 0.09;
        const int shape[] = {0, 2, 4, 7, 4, 2, 0, 4};
        // Above 125 bpm the arpeggio plays eighths, otherwise sixteenths, so step is 0.5 or 0.25
        // beats; with 16 a bar the eight-note shape plays twice.
        int per_bar = t.bpm > 125 ? 8 : 16;
        double step = 4.0 / per_bar;
        for (int bar = 0; bar < t.bars; bar++) {
            int deg = chord_degree(bar);
            for (int i = 0; i < per_bar; i++) {
                v.pan = (i % 2) ? 0.45 : -0.45;
                render_note(out, v, at(bar, i * step), beat * step * 0.6, degree_note(deg + shape[i % 8], 1), 1.0);
            }
        }
    }

    void drums() {
        // A separate generator keeps the drums' noise draws out of the composer's stream.
        Rng nr(t.seed * 7 + 3);
        for (int bar = 0; bar < t.bars; bar++) {
            // Every fourth bar (3, 7, 11, ...) is a fill bar.
            bool fill = (bar % 4 == 3);
            for (int e = 0; e < 8; e++) {
                double p = e * 0.5;
                double s = at(bar, p);
                switch (t.drums) {
                    case DR_NONE: break;
                    case DR_FOUR:
                        if (e % 2 == 0) kick(out, s, 0.55);
                        if (e == 2 || e == 6) snare(out, s, 0.3, nr);
                        hat(out, s, e % 2 ? 0.12 : 0.06, e % 2 ? 0.12 : 0.05, nr, 0.3);
                        break;
                    case DR_ROCK:
                        if (e == 0 || e == 3 || e == 4 || (fill && e == 7)) kick(out, s, 0.6);
                        if (e == 2 || e == 6) snare(out, s, 0.4, nr);
                        hat(out, s, 0.08, 0.05, nr, 0.3);
                        // Fill toms fall in pitch: 70, 62, 54 for eighths 5, 6 and 7.
                        if (fill && e >= 5) tom(out, s + beat * 0.25, 0.3, 110 - e * 8);
                        break;
                    case DR_BREAK:
                        if (e == 0 || e == 5 || (e == 3 && bar % 2)) kick(out, s, 0.6);
                        if (e == 2 || e == 6 || (fill && e == 7)) snare(out, s, 0.38, nr);
                        hat(out, s, 0.09, 0.04, nr, -0.3);
                        hat(out, s + beat * 0.25, 0.04, 0.03, nr, 0.3);
                        break;
                    case DR_HALF:
                        if (e == 0 || (e == 5 && fill)) kick(out, s, 0.55);
                        if (e == 4) snare(out, s, 0.35, nr);
                        hat(out, s, 0.06, 0.06, nr, 0.2);
                        break;
                    case DR_MARCH:
                        if (e == 0 || e == 4) kick(out, s, 0.5);
                        snare(out, s, (e % 2) ? 0.12 : 0.25, nr);
                        if (fill && e % 2) snare(out, s + beat * 0.25, 0.15, nr);
                        break;
                    case DR_SOFT:
                        if (e == 0) kick(out, s, 0.35);
                        if (e == 4) tom(out, s, 0.2, 140);
                        if (e % 2) hat(out, s, 0.05, 0.08, nr, 0.4);
                        break;
                }
            }
            // Crash on bars 0, 8, 16 for styles other than none and soft.
            if (t.drums != DR_NONE && t.drums != DR_SOFT && bar % 8 == 0) crash(out, at(bar, 0), 0.12, nr, -0.2);
        }
    }
};

SoundFile make_track(const TrackSpec& t, int serial) {
        // Length is a whole number of bars: mainmenu's 16 bars at 118 bpm give 16 * 4 * 60 / 118 ≈
        // 32.54 s.
        double seconds = t.bars * 4 * 60.0 / t.bpm;
        Buffer b(static_cast<size_t>(std::llround(seconds * kRate)), true);
        Composer c(t, b);
        c.bass();
        c.pad();
        c.arpeggio();
        c.melody();
        // Echo is applied before the drums are rendered, so the drums stay dry.
        echo(b, c.beat * 0.75, 0.35, 0.3, 3000);
        c.drums();
        master(b, 0.8);
        // The "music/" prefix is the subdirectory main writes the file into.
        return {std::string("music/") + t.name, encode_vorbis(b, 2, 0.0f, serial, t.name)};
}

}  // namespace

// Tracks are independent, so they are made on a few threads; each one's bytes depend only on
// its own description.
std::vector<SoundFile> make_music() {
    const size_t n = sizeof k_tracks / sizeof k_tracks[0];
    std::vector<SoundFile> files(n);
    std::atomic<size_t> next{0};
    // Each thread claims the next index until all are taken; files is sized beforehand, so each
    // slot is written by one thread only.
    auto work = [&]() {
        // Each track gets its own stream serial, the base plus its index.
        for (size_t i; (i = next++) < n;) files[i] = make_track(k_tracks[i], 0x534F0100 + static_cast<int>(i));
    };
    std::vector<std::thread> pool;
    for (int k = 0; k < 4; k++) pool.emplace_back(work);
    for (std::thread& th : pool) th.join();
    return files;
}
