// One start of the real solvar binary to its end, for the engine's end-to-end tests.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/e2e.h"
#include "support/support.h"

// Whether this build runs under AddressSanitizer (its options and limits apply to the game).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct GameRun {
    int exit_code = -1000;
    int killed_by = 0;          // the signal that ended the process, 0 when it exited
    double window_after_s = -1;  // when the window first showed
    std::string log, cfg, output, boxes;
};

// How a run ends besides the close button, and what it starts with.
struct RunExtras {
    int quit_signal = 0;  // sent once the window shows and the game has run a moment
    std::vector<std::pair<std::string, std::string>> env;  // "{dir}" at the start: the run's folder
    bool retry_without_gl = false;  // set by run_on_own_server
    E2eUser user = E2eUser::test;
    // Shell text that starts the binary, whose path it gets as its last word: "exec strace -o f --".
    // Only in a folder that wrap_binary has set up.
    std::string wrapper;
};

// A run as `user`, with nothing else besides.
inline RunExtras as(E2eUser user) {
    RunExtras e;
    e.user = user;
    return e;
}

// Moves the binary aside (solvar.bin, beside it: the game finds its folder by its own file) and
// puts a script at its name that starts it behind RunExtras::wrapper, or as it is without one.
// Call it before the folder is made one that takes no new file.
bool wrap_binary(const TempDir& dir);

// Copies the binary (and the data beside it, when built) into `dir`, writes system.cfg and runs it
// on `x` (none: no display). `close_window`: ask the window to close once it shows; otherwise wait
// for the program to end.
GameRun run_game(const TempDir& dir, const std::string& cfg, const E2eDisplay* x, bool close_window,
                 const RunExtras& extras = {});
// The same in a folder that e2e_prepare_folder has made and the test has set up further.
GameRun run_prepared(const TempDir& dir, const E2eDisplay* x, bool close_window, const RunExtras& extras = {});

// Every line of `want` appears in `log`, in this order (other lines may stand between).
void expect_in_order(const std::string& log, const std::vector<std::string>& want);

// Puts the mode of `path` back when the test is done with it: a folder left without its write
// permission could not be cleaned away by a test that does not run as root.
struct ModeBack {
    std::string path;
    unsigned mode;
    ~ModeBack();
};

// Gives a prepared folder to the normal user with what it must hold already before it is made
// one that takes no new file: the log, and the files the test reads the output and boxes from.
bool e2e_give_closable_folder(const TempDir& dir);

// A table of ten pilots of our own, as the unpacked content of a high-score file. The names do
// not repeat, so that the file the game packs from it is longer than the 100 bytes a test keeps.
std::string table_of_pilots();
// The first pilot of the high-score file at `path` as the game's start-up reads it: empty when it
// does not read whole.
std::string first_pilot(const std::string& path);

// What stands at the name: kind, inode, mode, owner, and what a link says, a device is or a file
// holds (a folder: when it last changed, which a file made and removed in it also shows).
std::string describe(const std::string& path);
// Every name under `root` (links not followed), described.
std::map<std::string, std::string> snapshot(const std::string& root);
// Two snapshots alike; else what differs, one name a line.
testing::AssertionResult unchanged(const std::map<std::string, std::string>& before,
                                   const std::map<std::string, std::string>& after);

// Reads what the game writes into the FIFO at `path` while it runs, from a descriptor that is open
// for writing too: the game's open finds a reader there at any moment.
struct FifoReader {
    int fd;
    std::atomic<bool> stop{false};
    std::string text;
    std::thread reader;
    explicit FifoReader(const std::string& path);
    // Stops reading (what stands in the FIFO then is still read) and gives all that came.
    std::string finish();
    ~FifoReader();
};
