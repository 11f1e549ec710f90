// Long runs by hand: an hour of game time (or as many minutes as given) on the real engine, game
// and main loop with the clock injected (tests/support/soak.h), in two modes, each in a process
// of its own: the arcade attract cycle with no input, and the test pilot (tests/support/pilot.h)
// playing runs back to back, the difficulties in turn. Every game minute one line: the screen,
// runs finished, levels completed, live entities, spare records, menu elements, flash texts, sound
// clips and resident memory; then a summary line with the growth of resident memory after the
// first run, and for the pilot a line per finished run.
// Usage: soak [attract|pilot|both [minutes [seed [nodraw]]]]   (both, 60, 1, drawn)
// nodraw: the window is up but nothing is drawn (tests/gl_soak's form): the game's logic, lists,
// slots and sound at many times the pace, without the driver's share.
// Needs an X display (xvfb-run -a -s "-screen 0 1024x768x24").
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/support/soak.h"

namespace {

int run_one(const char* mode, int minutes, unsigned seed, bool draw) {
    soak::Options opt;
    opt.draw = draw;
    opt.mode = std::strcmp(mode, "pilot") == 0 ? soak::PILOT : soak::ATTRACT;
    opt.minutes = minutes;
    opt.seed = seed;
    opt.data_dir = soak::exe_dir() + "/..";
    opt.pilot.seed = seed;
    opt.print = stdout;
    printf("mode=%s minutes=%d seed=%u draw=%d\n", mode, minutes, seed, draw ? 1 : 0);
    fflush(stdout);
    auto t0 = std::chrono::steady_clock::now();
    soak::Result r = soak::run(opt);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!r.started) {
        fprintf(stderr, "soak %s: %s\n", mode, r.error.c_str());
        return 1;
    }
    long base = -1;
    long growth = soak::growth_after_first_run_kb(r.samples, &base);
    const soak::Sample& first = r.samples.front();
    const soak::Sample& last = r.samples.back();
    printf("summary mode=%s game_minutes=%d wall_s=%.1f runs=%d sound=%d rss_first_kb=%ld rss_after_first_run_kb=%ld "
           "rss_growth_after_first_run_kb=%ld rss_last_kb=%ld",
           mode, last.minute, wall, r.runs, r.sound_on ? 1 : 0, first.rss_kb, base, growth, last.rss_kb);
    printf("\n");
    int failed = 0;
    for (size_t i = 0; i < r.pilot_runs.size(); ++i) {
        const PilotSummary& p = r.pilot_runs[i];
        int difficulty = 1 + (opt.pilot.difficulty - 1 + static_cast<int>(i)) % 3;  // as pilot_loop_begin turns them
        printf("run=%zu difficulty=%d ok=%d ticks=%lld levels=%zu bosses=%zu endings=%d score=%d max_rank=%d%s%s\n",
               i + 1, difficulty, p.ok ? 1 : 0, static_cast<long long>(p.ticks), p.levels.size(), p.bosses_defeated.size(), p.endings,
               p.score_at_ending, p.max_rank, p.ok ? "" : " error=", p.error.c_str());
        if (!p.ok) ++failed;
    }
    fflush(stdout);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "both";
    int minutes = argc > 2 ? atoi(argv[2]) : 60;
    unsigned seed = argc > 3 ? static_cast<unsigned>(atoi(argv[3])) : 1;
    bool draw = !(argc > 4 && std::strcmp(argv[4], "nodraw") == 0);
    if (std::strcmp(mode, "attract") == 0 || std::strcmp(mode, "pilot") == 0) return run_one(mode, minutes, seed, draw);
    // The library's window opens once per process: one process per mode.
    std::string self = soak::exe_dir() + "/soak";
    int status = 0;
    for (const char* m : {"attract", "pilot"}) {
        std::string cmd = "'" + self + "' " + m + " " + std::to_string(minutes) + " " + std::to_string(seed) +
                          (draw ? "" : " nodraw");
        if (std::system(cmd.c_str()) != 0) status = 1;
    }
    return status;
}
