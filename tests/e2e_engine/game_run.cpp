/*
 * Runs the game binary in a test folder and collects what it leaves behind. run_prepared starts it
 * through E2eGame and polls it every 200 ms for up to 120 s, closing its window or sending a
 * signal as asked, then reads the log, config, console output and boxes. Helpers around it wrap
 * the binary in a shell script, check that log lines come in order, build and read a high-score
 * table, and describe or snapshot a folder tree so that two snapshots can be compared path by
 * path. FifoReader drains a FIFO on its own thread until finish joins it.
 */
#include "game_run.h"

#include <allegro.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "game/hiscore.h"

// At most the first 16 MB: a test's sparse file of many gigabytes is not read whole.
static std::string read_plain(const std::string& path) {
    // Anything but a regular file reads as empty without being opened, so no open blocks on a
    // FIFO. That covers a missing file, a folder or a FIFO.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    // The buffer is sized from stat and capped at 16 << 20 bytes. The resize to n afterwards trims
    // it if the file shrank or fopen failed.
    std::string text(static_cast<size_t>(st.st_size < (16 << 20) ? st.st_size : (16 << 20)), '\0');
    FILE* f = fopen(path.c_str(), "rb");
    size_t n = f ? fread(&text[0], 1, text.size(), f) : 0;
    if (f) fclose(f);
    text.resize(n);
    return text;
}

// Preparing the folder with cfg first means the run starts from that config; run_prepared alone
// runs whatever the folder already holds.
GameRun run_game(const TempDir& dir, const std::string& cfg, const E2eDisplay* x, bool close_window,
                 const RunExtras& extras) {
    e2e_prepare_folder(dir, cfg);
    return run_prepared(dir, x, close_window, extras);
}

GameRun run_prepared(const TempDir& dir, const E2eDisplay* x, bool close_window, const RunExtras& extras) {
    auto env = extras.env;
    // The wrapper travels as SOLVAR_TEST_WRAPPER, which the script written by wrap_binary
    // evaluates.
    if (!extras.wrapper.empty()) env.emplace_back("SOLVAR_TEST_WRAPPER", extras.wrapper);
    E2eGame game(x, dir, env, extras.user);
    GameRun r;
    bool asked = false, signalled = false;
    auto start = std::chrono::steady_clock::now();
    auto since_start = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // wait_exit(0) is polled every 200 ms. After 120 s a failure is recorded and the loop stops,
    // and r keeps its default exit code unless game.ended is set.
    while (!game.wait_exit(0)) {
        if (since_start() > 120) {
            ADD_FAILURE() << "the game did not end";
            break;
        }
        unsigned long w = x ? x->find() : 0;
        // Only the first sighting of a window is timed.
        if (w && r.window_after_s < 0) r.window_after_s = since_start();
        // The close button works once the start-up has installed its callback: keep asking until
        // the game has ended.
        if (close_window && w && x->close(w)) asked = true;
        // The signal is sent once, about a second after the window first appeared. With no
        // display, w stays 0 and window_after_s stays negative, so it is never sent.
        if (extras.quit_signal && !signalled && r.window_after_s >= 0 && since_start() > r.window_after_s + 1) {
            kill(game.pid, extras.quit_signal);
            signalled = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (game.ended && WIFEXITED(game.status)) r.exit_code = WEXITSTATUS(game.status);
    if (game.ended && WIFSIGNALED(game.status)) r.killed_by = WTERMSIG(game.status);
    // A FIFO at these names (or where their links lead) is the test's own: an open here would wait
    // for a writer.
    r.log = read_plain(dir.file("system.log"));
    r.cfg = read_plain(dir.file("system.cfg"));
    r.output = game.output();
    r.boxes = game.boxes();
    // A run whose server refused OpenGL never had a window; run_on_own_server tries again.
    bool gl_refused = extras.retry_without_gl && r.output.find("OpenGL initialization failed") != std::string::npos;
    // Both checks are skipped when OpenGL was refused, since that run never had a window to close
    // or wait for.
    if (close_window && !gl_refused) {
        EXPECT_TRUE(asked) << "no window titled Solvar";
    }
    if (extras.quit_signal && !gl_refused) {
        EXPECT_TRUE(signalled) << "no window titled Solvar";
    }
    return r;
}

// Moves the binary to solvar.bin and puts a script in its place that runs it through the command
// in SOLVAR_TEST_WRAPPER, or plain exec when that is unset or empty. It returns false if the
// rename fails.
bool wrap_binary(const TempDir& dir) {
    const std::string exe = dir.file("solvar");
    if (rename(exe.c_str(), (exe + ".bin").c_str()) != 0) return false;
    write_file(exe, "#!/bin/sh\neval \"${SOLVAR_TEST_WRAPPER:-exec} \\\"\\$0.bin\\\"\"\n");
    return chmod(exe.c_str(), 0755) == 0;
}

// Each wanted line is searched for from just past the previous match, so {"a", "b"} fails on the
// log "b a". ASSERT_NE ends the function at the first line not found.
void expect_in_order(const std::string& log, const std::vector<std::string>& want) {
    size_t at = 0;
    for (const std::string& line : want) {
        size_t p = log.find(line, at);
        ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n--- log ---\n" << log;
        at = p + line.size();
    }
}

ModeBack::~ModeBack() {
    // The mode is put back when the guard goes out of scope; a failing chmod is only reported with
    // perror.
    if (chmod(path.c_str(), mode) != 0) perror(path.c_str());
}

bool e2e_give_closable_folder(const TempDir& dir) {
    // The three files are made empty first, so they already exist when the folder is handed to the
    // normal user.
    for (const char* name : {"system.log", "boxes.txt", "output.txt"}) write_file(dir.file(name), "");
    return e2e_give_to_normal_user(dir.path);
}

// Each of the ten entries is the name padded with NULs to 11 bytes, then one byte from 5 down to 1
// (two entries each), then the score in four big-endian bytes. For example, i = 1 gives
// BELLWEATHR, byte 5 and score 97531 - 6421 = 91110. Ten NUL bytes and a fixed 16-byte tail follow
// the table.
std::string table_of_pilots() {
    const char* const names[10] = {"ARKWRIGHT", "BELLWEATHR", "CORDOVAN", "DUNMORE", "ESPERANZA",
                                   "FAIRCLOTH", "GUNNARSON", "HOLLOWAY", "IRONSIDES", "JACKLYN"};
    std::string t;
    for (int i = 0; i < 10; ++i) {
        std::string name = names[i];
        name.resize(11, '\0');
        uint32_t score = 97531 - 6421 * i;
        t += name + std::string(1, static_cast<char>(5 - i / 2));
        for (int s = 24; s >= 0; s -= 8) t += static_cast<char>(score >> s);
    }
    return t + std::string(10, '\0') + "Q7m2Zx9KpL4wR8vT";
}

std::string first_pilot(const std::string& path) {
    // Reads with the game's own reader under a minimal Allegro start. It gives "" when Allegro
    // can't start or the read is not HISCORE_COMPLETE.
    if (install_allegro(SYSTEM_NONE, &errno, nullptr) != 0) return "";
    HiscoreFile f;
    bool whole = hiscore_read_file(path.c_str(), &f) == HISCORE_COMPLETE;
    allegro_exit();
    return whole ? f.entries[0].name : "";
}

static std::string link_text(const std::string& path) {
    char buf[4096];
    // readlink does not add a terminator, so its returned length builds the string; a failure
    // gives "".
    ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string describe(const std::string& path) {
    struct stat st;
    // lstat describes a link itself instead of its target. A 0644 file owned by 1000:1000 reads
    // "file ino N mode 644 owner 1000:1000 holding: ...".
    if (lstat(path.c_str(), &st) != 0) return "nothing";
    std::ostringstream o;
    o << (S_ISREG(st.st_mode)    ? "file"
          : S_ISDIR(st.st_mode)  ? "folder"
          : S_ISLNK(st.st_mode)  ? "link"
          : S_ISFIFO(st.st_mode) ? "fifo"
          : S_ISSOCK(st.st_mode) ? "socket"
          : S_ISCHR(st.st_mode)  ? "char device"
                                 : "other")
      << " ino " << st.st_ino << " mode " << std::oct << (st.st_mode & 07777) << std::dec << " owner " << st.st_uid
      << ":" << st.st_gid;
    if (S_ISLNK(st.st_mode)) o << " -> " << link_text(path);
    if (S_ISCHR(st.st_mode)) o << " " << major(st.st_rdev) << "," << minor(st.st_rdev);
    // A folder's modification time changes when entries are added or removed, so such a change
    // shows up in its description.
    if (S_ISDIR(st.st_mode)) o << " changed " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode)) o << " holding: " << read_file(path);
    return o.str();
}

static void snapshot_into(const std::string& root, std::map<std::string, std::string>* out) {
    (*out)[root] = describe(root);
    for (const std::string& name : folder_names(root)) {
        struct stat st;
        std::string path = root + "/" + name;
        // Only real folders are entered; a link to a folder is described as a link and is not
        // followed.
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            snapshot_into(path, out);
        else
            (*out)[path] = describe(path);
    }
}

std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    snapshot_into(root, &out);
    return out;
}

testing::AssertionResult unchanged(const std::map<std::string, std::string>& before,
                                   const std::map<std::string, std::string>& after) {
    // Paths found in only one map are shown as "nothing" on the other side. Every path whose two
    // descriptions differ gets one line in the failure message.
    std::map<std::string, std::pair<std::string, std::string>> all;
    for (const auto& b : before) all[b.first] = {b.second, "nothing"};
    // emplace inserts ("nothing", "") for a path that is new, or finds the existing one; either
    // way the after side is then set.
    for (const auto& a : after) all.emplace(a.first, std::make_pair(std::string("nothing"), "")).first->second.second = a.second;
    std::string out;
    for (const auto& e : all)
        if (e.second.first != e.second.second) out += e.first + ": was " + e.second.first + ", now " + e.second.second + "\n";
    if (out.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << out;
}

// O_RDWR makes this end a writer too, so the open does not wait and reads see no end-of-file when
// the game closes its side. O_NONBLOCK lets the inner read loop stop once the pipe is empty.
FifoReader::FifoReader(const std::string& path) : fd(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
    reader = std::thread([this] {
        for (bool last = false; !last;) {
            // After stop is seen, one last pass with a zero timeout drains what is left, so text
            // written before finish is kept.
            last = stop;
            pollfd p = {fd, POLLIN, 0};
            // A timeout or a poll error just goes around again; the 100 ms bound limits how long
            // finish waits.
            if (poll(&p, 1, last ? 0 : 100) <= 0) continue;
            char buf[4096];
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        }
    });
}

std::string FifoReader::finish() {
    // The thread is joined only once. Later calls, including the destructor's, return the same
    // text, which nothing writes after the join.
    if (reader.joinable()) {
        stop = true;
        reader.join();
    }
    return text;
}

FifoReader::~FifoReader() {
    finish();
    // fd is closed only after finish, so the thread never polls a closed descriptor.
    if (fd >= 0) close(fd);
}
