// The benchmarks that start the engine, on their own and beside another program of the game in
// their folder: none waits on a box.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform.h"
#include "support/e2e.h"
#include "support/support.h"

namespace {

// A process that holds the folder's lock, as a benchmark running there does (and the lock file
// that builds before the folder lock took).
pid_t hold_folder(const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        int file = open((folder + "/solvar.lock").c_str(), O_RDWR | O_CREAT, 0644);
        char c = plat_lock_folder(folder.c_str()) && file >= 0 && flock(file, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        if (write(fds[1], &c, 1) != 1) _exit(2);
        for (;;) pause();
    }
    close(fds[1]);
    char c = 0;
    bool got = read(fds[0], &c, 1) == 1 && c == 1;
    close(fds[0]);
    if (!got) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// A benchmark copied into <dir>/bench, with no data in or above it; message boxes are recorded in
// <dir>/boxes.txt by an xmessage that then waits, as the real one waits for a click.
std::string place_bench(const TempDir& dir, const char* name) {
    const std::string bench = dir.file("bench");
    mkdir(bench.c_str(), 0755);
    std::string cp = std::string("cp '" SOLVAR_BINARY_DIR "/bench/") + name + "' '" + bench + "/'";
    if (std::system(cp.c_str()) != 0) return "";
    mkdir(dir.file("bin").c_str(), 0755);
    write_file(dir.file("bin/xmessage"), "#!/bin/sh\necho \"$@\" >> '" + dir.file("boxes.txt") + "'\nsleep 3600\n");
    chmod(dir.file("bin/xmessage").c_str(), 0755);
    return bench;
}

struct BenchEnd {
    bool ended = false;  // within the minute given
    int status = 0;
    std::string output;  // stdout and stderr
};

// Runs the benchmark placed in `dir` on the display and waits a minute at most for its end.
BenchEnd run_bench(const E2eDisplay& x, const TempDir& dir, const char* name, const std::vector<const char*>& args) {
    BenchEnd r;
    const std::string out = dir.file("output.txt");
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);  // with the box it may start, ended as one group
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        std::string path = dir.file("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
        setenv("PATH", path.c_str(), 1);
        setenv("DISPLAY", x.name().c_str(), 1);
        std::string exe = dir.file("bench/") + name;
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0) return r;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(r.ended = waitpid(pid, &r.status, WNOHANG) == pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(-pid, SIGKILL);
    if (!r.ended) waitpid(pid, nullptr, 0);
    r.output = read_file(out);
    return r;
}

}  // namespace

// The game's refusal of a second copy is a box that waits for a click, which nobody gives in a
// run without a screen: a benchmark started while another runs from its folder says so on the
// console and ends, and leaves the running one's settings alone.
TEST(Benchmarks, ASecondOneInTheSameFolderSaysSoAndEnds) {
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    struct Bench {
        const char* name;
        std::vector<const char*> args;  // a short run, were it to start
    };
    // The copies stand in a folder with no data in or above it: the refusal comes first.
    const Bench benches[] = {{"frame_cost", {"1"}}, {"frame_pacing", {"1"}}, {"soak", {"attract", "1"}}};
    for (const Bench& b : benches) {
        const char* name = b.name;
        SCOPED_TRACE(name);
        TempDir dir(false);
        const std::string bench = place_bench(dir, name);
        ASSERT_FALSE(bench.empty());
        const std::string cfg = "# the running benchmark's\n[Audio]\nEnable = 0\n";
        write_file(bench + "/system.cfg", cfg);
        pid_t holder = hold_folder(bench);
        ASSERT_GT(holder, 0);

        BenchEnd end = run_bench(x, dir, name, b.args);
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        const std::string& said = end.output;
        ASSERT_TRUE(end.ended) << "it waits: " << read_file(dir.file("boxes.txt")) << said;
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 1) << said;
        EXPECT_NE(said.find("another program of the game runs from " + bench), std::string::npos) << said;
        EXPECT_FALSE(file_exists(dir.file("boxes.txt"))) << read_file(dir.file("boxes.txt"));
        EXPECT_EQ(read_file(bench + "/system.cfg"), cfg);
    }
}

// Its runs done, frame_pacing saved the high scores the game had loaded, found no resource/ beside
// it to save them in, and waited for ever on the box that said so. It plays nothing: it ends by
// itself, says any message on the console, and leaves no player's file.
TEST(Benchmarks, FramePacingEndsByItselfWithNoBox) {
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    const std::string bench = place_bench(dir, "frame_pacing");
    ASSERT_FALSE(bench.empty());
    write_file(bench + "/system.cfg", "[Audio]\nEnable = 0\n");
    BenchEnd end = run_bench(x, dir, "frame_pacing", {"0.3"});
    ASSERT_TRUE(end.ended) << "it waits: " << read_file(dir.file("boxes.txt")) << end.output;
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.output;
    EXPECT_FALSE(file_exists(dir.file("boxes.txt"))) << read_file(dir.file("boxes.txt"));
    for (const char* mode : {"BatteryConserver=1", "BatteryConserver=0 MultiFriendly=1", "BatteryConserver=0 MultiFriendly=0"})
        EXPECT_NE(end.output.find(std::string("mode=\"") + mode + "\" seconds="), std::string::npos) << mode << "\n" << end.output;
    EXPECT_EQ(end.output.find("frame_pacing: "), std::string::npos) << end.output;
    EXPECT_FALSE(file_exists(bench + "/resource")) << "it made resource/";
}
