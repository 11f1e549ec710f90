// The one-copy-per-folder lock: held for the life of the process that took it, never by a
// process that has ended, whatever ended it, nor by a program that process started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform.h"
#include "support/support.h"

namespace {

struct FolderLockTest : testing::Test {
    TempDir dir;
    std::string lock = dir.file("solvar.lock");
    void TearDown() override { plat_unlock_folder(); }
};

// A child that takes the lock, reports whether it got it, and then waits to be killed.
pid_t child_holding(const std::string& path, bool* got) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        char c = plat_lock_folder(path.c_str()) ? 1 : 0;
        if (write(fds[1], &c, 1) != 1) _exit(2);
        for (;;) pause();
    }
    close(fds[1]);
    char c = 0;
    *got = read(fds[0], &c, 1) == 1 && c == 1;
    close(fds[0]);
    return pid;
}

}  // namespace

TEST_F(FolderLockTest, ASecondHolderInTheSameFolderIsRefusedUntilTheFirstLetsGo) {
    ASSERT_TRUE(plat_lock_folder(lock.c_str()));
    EXPECT_TRUE(file_exists(lock));
    EXPECT_FALSE(plat_lock_folder(lock.c_str()));
    bool child_got = true;
    pid_t child = child_holding(lock, &child_got);
    ASSERT_GT(child, 0);
    EXPECT_FALSE(child_got);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    plat_unlock_folder();
    EXPECT_TRUE(plat_lock_folder(lock.c_str()));
    // Another folder has a lock of its own.
    TempDir other;
    pid_t elsewhere = child_holding(other.file("solvar.lock"), &child_got);
    ASSERT_GT(elsewhere, 0);
    EXPECT_TRUE(child_got);
    kill(elsewhere, SIGKILL);
    waitpid(elsewhere, nullptr, 0);
}

TEST_F(FolderLockTest, AKilledHolderBlocksNothing) {
    bool child_got = false;
    pid_t child = child_holding(lock, &child_got);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(child_got);
    EXPECT_FALSE(plat_lock_folder(lock.c_str()));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(plat_lock_folder(lock.c_str()));
}

// The message box runs xmessage: a program started while the lock is held must not keep it after
// the game has ended.
TEST_F(FolderLockTest, AProgramStartedByTheHolderDoesNotHoldIt) {
    pid_t holder = fork();
    if (holder == 0) {
        if (!plat_lock_folder(lock.c_str())) _exit(2);
        execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        _exit(3);
    }
    ASSERT_GT(holder, 0);
    // The holder has become sleep once its name reads so.
    std::string comm;
    for (int i = 0; i < 500 && comm != "sleep\n"; i++) {
        usleep(10000);
        comm = read_file("/proc/" + std::to_string(holder) + "/comm");
    }
    ASSERT_EQ(comm, "sleep\n");
    // The kernel names the program a moment before it closes the files that do not pass on.
    bool got = false;
    for (int i = 0; i < 300 && !got; i++) {
        got = plat_lock_folder(lock.c_str());
        if (!got) usleep(10000);
    }
    EXPECT_TRUE(got);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

TEST_F(FolderLockTest, AFolderWhereNoLockFileCanBeMadeDoesNotStopTheGame) {
    EXPECT_TRUE(plat_lock_folder(dir.file("missing/solvar.lock").c_str()));
    EXPECT_FALSE(file_exists(dir.file("missing/solvar.lock")));
}
