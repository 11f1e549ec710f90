// The one-copy-per-folder lock: held for the life of the process that took it, never by a
// process that has ended, whatever ended it, nor by a program that process started; wherever the
// game can write a file in the folder, a second holder is refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform.h"
#include "support/support.h"

namespace {

struct FolderLockTest : testing::Test {
    TempDir dir;
    void TearDown() override {
        plat_unlock_folder();
        chmod(dir.path.c_str(), 0755);
    }
};

// A child that takes the lock, reports whether it got it, and then waits to be killed; as a
// normal user (root ignores file modes) when asked.
pid_t child_holding(const std::string& folder, bool* got, bool normal_user = false) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        if (normal_user && !become_normal_user()) _exit(2);
        char c = plat_lock_folder(folder.c_str()) ? 1 : 0;
        if (write(fds[1], &c, 1) != 1) _exit(2);
        for (;;) pause();
    }
    close(fds[1]);
    char c = 0;
    *got = read(fds[0], &c, 1) == 1 && c == 1;
    close(fds[0]);
    return pid;
}

void end(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

TEST_F(FolderLockTest, ASecondHolderInTheSameFolderIsRefusedUntilTheFirstLetsGo) {
    ASSERT_TRUE(plat_lock_folder(dir.path.c_str()));
    // The folder itself is locked: no file is made for it.
    EXPECT_FALSE(file_exists(dir.file("solvar.lock")));
    // The holder itself asking again is no second copy.
    EXPECT_TRUE(plat_lock_folder(dir.path.c_str()));
    bool child_got = true;
    pid_t child = child_holding(dir.path, &child_got);
    ASSERT_GT(child, 0);
    EXPECT_FALSE(child_got);
    end(child);
    plat_unlock_folder();
    child = child_holding(dir.path, &child_got);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(child_got);
    end(child);
    EXPECT_TRUE(plat_lock_folder(dir.path.c_str()));
    // Another folder has a lock of its own.
    TempDir other;
    pid_t elsewhere = child_holding(other.path, &child_got);
    ASSERT_GT(elsewhere, 0);
    EXPECT_TRUE(child_got);
    end(elsewhere);
}

TEST_F(FolderLockTest, AKilledHolderBlocksNothing) {
    bool child_got = false;
    pid_t child = child_holding(dir.path, &child_got);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(child_got);
    EXPECT_FALSE(plat_lock_folder(dir.path.c_str()));
    end(child);
    EXPECT_TRUE(plat_lock_folder(dir.path.c_str()));
}

// The message box runs xmessage: a program started while the lock is held must not keep it after
// the game has ended.
TEST_F(FolderLockTest, AProgramStartedByTheHolderDoesNotHoldIt) {
    pid_t holder = fork();
    if (holder == 0) {
        if (!plat_lock_folder(dir.path.c_str())) _exit(2);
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
        got = plat_lock_folder(dir.path.c_str());
        if (!got) usleep(10000);
    }
    EXPECT_TRUE(got);
    end(holder);
}

// The folders a second copy used to slip through: a lock file that could not be opened let it
// run beside the first. As a normal user where file modes matter.
TEST_F(FolderLockTest, NoFolderTheGameCanWriteInLetsASecondHolderThrough) {
    struct Case {
        const char* name;
        mode_t mode;       // the folder's
        bool link_to_nowhere;  // solvar.lock a link into a folder that does not exist
    } cases[] = {
        {"solvar.lock a link into a missing folder", 0755, true},
        {"a folder that takes no new file", 0555, false},
        {"a folder that cannot be listed, only written", 0333, false},
    };
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.path.c_str(), 65534, 65534), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chmod(dir.path.c_str(), 0755);
        unlink(dir.file("solvar.lock").c_str());
        if (c.link_to_nowhere) {
            ASSERT_EQ(symlink("missing/solvar.lock", dir.file("solvar.lock").c_str()), 0);
        }
        chmod(dir.path.c_str(), c.mode);
        bool first_got = false, second_got = true;
        pid_t first = child_holding(dir.path, &first_got, true);
        ASSERT_GT(first, 0);
        pid_t second = child_holding(dir.path, &second_got, true);
        ASSERT_GT(second, 0);
        EXPECT_TRUE(first_got);
        EXPECT_FALSE(second_got);
        end(second);
        end(first);
    }
    chmod(dir.path.c_str(), 0755);
    unlink(dir.file("solvar.lock").c_str());
    if (geteuid() == 0 && chown(dir.path.c_str(), 0, 0) != 0) {}
}

// Where nothing at all can be written (no such folder), the game runs without a lock.
TEST_F(FolderLockTest, AFolderThatIsNotThereDoesNotStopTheGame) {
    EXPECT_TRUE(plat_lock_folder(dir.file("missing").c_str()));
    EXPECT_FALSE(file_exists(dir.file("missing")));
}
