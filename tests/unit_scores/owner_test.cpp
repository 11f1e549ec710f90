// A file a save replaces keeps its owner, group and mode: a run as root over a player's high
// scores or saved game left them root's, and a normal user's save gave them the default mode.
#include <sys/stat.h>
#include <unistd.h>

#include "scores_fixture.h"

namespace scores {
namespace {

constexpr int kNobody = 65534;
constexpr int kRunner = -1;  // the user (or group) the save runs as
constexpr unsigned kFresh = 01000000;  // the mode a new file gets: 0666 less the umask

enum Before { MAIN_FILE, MAIN_LINK, NO_MAIN };

struct OwnerCase {
    const char* name;
    bool snapshot;     // the saved game's save (which saves the high scores too), else the high scores'
    bool normal_user;  // the save runs as nobody, in a folder of theirs
    Before before;
    int uid, gid;      // of the main files before the save (MAIN_LINK: of the file it leads to)
    unsigned mode;
    int want_uid, want_gid;
    unsigned want_mode;
    std::vector<Fault> faults;  // no links: the backup is a copy, kept by a failing removal for the test to read
    const char* backup = nullptr;  // that backup, which holds the previous file with its owner and mode
    bool backup_as_new = false;    // ... or, the copy of what a link led to, as a new file of the runner's
};
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

const OwnerCase* s_case;

void save_in_child() {
    if (s_case->normal_user && !become_normal_user()) _exit(4);
    install_faults(s_case->faults);
    _exit((s_case->snapshot ? snapshot_save() : hiscore_save()) ? 0 : 3);
}

struct KeepsOwner : ScoresTest, testing::WithParamInterface<OwnerCase> {
    TempDir outside{false};
};

TEST_P(KeepsOwner, AReplacedFileKeepsItsOwnerGroupAndMode) {
    const OwnerCase& c = GetParam();
    const bool root = geteuid() == 0;
    if (!root && (c.uid >= 0 || c.gid >= 0 || !c.normal_user)) GTEST_SKIP() << "giving files away needs root";
    mode_t mask = umask(0);
    umask(mask);
    const uid_t runner_uid = c.normal_user && root ? kNobody : geteuid();
    const gid_t runner_gid = c.normal_user && root ? kNobody : getegid();
    auto id = [](int v, unsigned self) { return v == kRunner ? self : static_cast<unsigned>(v); };

    ASSERT_EQ(c.snapshot ? snapshot_save() : hiscore_save(), 1);  // the player's files as a save left them
    std::vector<std::string> mains = {"resource/game.qar"};
    if (c.snapshot) mains.push_back("resource/snapshot.qar");
    if (c.normal_user && root) {
        for (const char* p : {".", "resource", "resource/game.qar", "resource/snapshot.qar"})
            if (file_exists(p)) {
                ASSERT_EQ(chown(p, kNobody, kNobody), 0) << p;
            }
    }
    const std::string target = outside.file("elsewhere.qar");
    std::string target_bytes;
    for (const std::string& m : mains) {
        if (c.before == NO_MAIN) {
            ASSERT_EQ(unlink(m.c_str()), 0);
            continue;
        }
        std::string file = m;
        if (c.before == MAIN_LINK) {
            ASSERT_EQ(std::rename(m.c_str(), target.c_str()), 0);
            ASSERT_EQ(symlink(target.c_str(), m.c_str()), 0);
            target_bytes = read_file(target);
            file = target;
        }
        ASSERT_EQ(chown(file.c_str(), id(c.uid, runner_uid), id(c.gid, runner_gid)), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        if (c.before == MAIN_LINK) break;  // one file outside is enough
    }

    s_case = &c;
    std::string out;
    EXPECT_EQ(run_in_child(save_in_child, &out), 0) << "not saved (3) or not switched (4): " << out;

    const unsigned want_mode = c.want_mode == kFresh ? 0666 & ~mask : c.want_mode;
    for (const std::string& m : mains) {
        SCOPED_TRACE(m);
        struct stat st;
        ASSERT_EQ(lstat(m.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, id(c.want_uid, runner_uid));
        EXPECT_EQ(st.st_gid, id(c.want_gid, runner_gid));
        EXPECT_EQ(st.st_mode & 07777, want_mode) << std::oct << (st.st_mode & 07777);
    }
    if (c.before == MAIN_LINK) {
        // What the link led to is neither written nor given away.
        struct stat st;
        ASSERT_EQ(lstat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, id(c.uid, runner_uid));
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(read_file(target), target_bytes);
    }
    if (c.backup) {
        struct stat st;
        ASSERT_EQ(lstat(c.backup, &st), 0) << c.backup;
        EXPECT_EQ(st.st_uid, c.backup_as_new ? runner_uid : id(c.uid, runner_uid));
        EXPECT_EQ(st.st_gid, c.backup_as_new ? runner_gid : id(c.gid, runner_gid));
        EXPECT_EQ(st.st_mode & 07777, c.backup_as_new ? 0666 & ~mask : c.mode) << std::oct << (st.st_mode & 07777);
    }
}

std::vector<Fault> copy_kept(const char* backup) { return {{OP_NO_LINKS, ""}, {OP_REMOVE, backup}}; }

const OwnerCase kOwnerCases[] = {
    // Root's save over a player's files.
    {"ScoresOfNobody0640", false, false, MAIN_FILE, kNobody, kNobody, 0640, kNobody, kNobody, 0640, {}},
    {"GameOfNobody0640", true, false, MAIN_FILE, kNobody, kNobody, 0640, kNobody, kNobody, 0640, {}},
    {"ScoresOfNobody0600WithoutLinks", false, false, MAIN_FILE, kNobody, kNobody, 0600, kNobody, kNobody, 0600,
     copy_kept("game.old"), "resource/game.old"},
    {"GameOfNobody0600WithoutLinks", true, false, MAIN_FILE, kNobody, kNobody, 0600, kNobody, kNobody, 0600,
     copy_kept("snapshot.old"), "resource/snapshot.old"},
    {"ScoresOfRootInNobodysGroup", false, false, MAIN_FILE, 0, kNobody, 0660, 0, kNobody, 0660, {}},
    // A change of owner clears the set-user-id bit: the mode comes after it.
    {"ScoresWithTheSetUserIdBit", false, false, MAIN_FILE, kNobody, kNobody, 04640, kNobody, kNobody, 04640, {}},
    {"ScoresWithoutAnEarlierFile", false, false, NO_MAIN, kRunner, kRunner, 0, kRunner, kRunner, kFresh, {}},
    {"GameWithoutAnEarlierFile", true, false, NO_MAIN, kRunner, kRunner, 0, kRunner, kRunner, kFresh, {}},
    // A link at the main name is replaced by a file of the runner's, as before.
    {"ScoresAtALinkToNobodysFile", false, false, MAIN_LINK, kNobody, kNobody, 0600, kRunner, kRunner, kFresh, {}},
    // Without links the backup is a copy of what the link leads to, but like the new file it keeps
    // nothing of that file's owner and mode: only a plain file at the name has them to keep.
    {"ScoresAtALinkToNobodysFileWithoutLinks", false, false, MAIN_LINK, kNobody, kNobody, 0600, kRunner, kRunner,
     kFresh, copy_kept("game.old"), "resource/game.old", true},
    // A normal user's save over their own files keeps the mode.
    {"NormalUsersOwnScores0600", false, true, MAIN_FILE, kRunner, kRunner, 0600, kRunner, kRunner, 0600, {}},
    {"NormalUsersOwnGame0640", true, true, MAIN_FILE, kRunner, kRunner, 0640, kRunner, kRunner, 0640, {}},
    {"NormalUsersOwnScores0600WithoutLinks", false, true, MAIN_FILE, kRunner, kRunner, 0600, kRunner, kRunner,
     0600, copy_kept("game.old"), "resource/game.old"},
    {"NormalUserWithoutAnEarlierFile", true, true, NO_MAIN, kRunner, kRunner, 0, kRunner, kRunner, kFresh, {}},
    // Root's file in the player's folder: the file cannot be given to root, the save goes on and
    // the group and mode stay.
    {"NormalUserOverRootsScores", false, true, MAIN_FILE, 0, kNobody, 0660, kRunner, kNobody, 0660, {}},
};

INSTANTIATE_TEST_SUITE_P(EachCase, KeepsOwner, testing::ValuesIn(kOwnerCases),
                         [](const testing::TestParamInfo<OwnerCase>& i) { return std::string(i.param.name); });

int32_t (*s_save)() = hiscore_save;
void save_as_root_in_child() { _exit(s_save() ? 0 : 3); }

// A run as root in a player's folder makes the player's files, and goes through the player's link
// at resource/ only into a folder of the player's: a first save made root's files there, from
// then on never replaced by the player, and a link to root's folder got root's folder a game.qar.
TEST_F(ScoresTest, ARootSaveInAPlayersFolderMakesThePlayersFilesAndReachesNothingOfRootsThroughTheirLinks) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of the player's";
    mode_t mask = umask(0);
    umask(mask);
    for (const char* p : {".", "resource"}) ASSERT_EQ(chown(p, kNobody, kNobody), 0);
    for (auto save : {hiscore_save, snapshot_save}) {
        s_save = save;
        EXPECT_EQ(run_in_child(save_as_root_in_child), 0);
        for (const char* m : {"resource/game.qar", "resource/snapshot.qar"}) {
            if (save == hiscore_save && std::string(m) == "resource/snapshot.qar") continue;
            SCOPED_TRACE(m);
            struct stat st;
            ASSERT_EQ(lstat(m, &st), 0);
            EXPECT_EQ(st.st_uid, static_cast<unsigned>(kNobody));
            EXPECT_EQ(st.st_gid, static_cast<unsigned>(kNobody));
            EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
        }
    }
    {
        // The player's link at game.qar to root's table: not read, as no file is (a first start),
        // and the save replaces the link, not root's file.
        SCOPED_TRACE("the player's link at game.qar to root's table");
        TempDir roots(false);
        hiscore_set_entry(0, "ROOTS", 99999, 5);
        ASSERT_EQ(hiscore_save(), 1);
        const std::string table = roots.file("table.qar");
        ASSERT_EQ(std::rename("resource/game.qar", table.c_str()), 0);
        ASSERT_EQ(chown(table.c_str(), 0, 0), 0);
        ASSERT_EQ(chmod(table.c_str(), 0600), 0);
        const std::string bytes = read_file(table);
        ASSERT_EQ(symlink(table.c_str(), "resource/game.qar"), 0);
        ASSERT_EQ(lchown("resource/game.qar", kNobody, kNobody), 0);
        hiscore_defaults();
        EXPECT_EQ(run_in_child([] {
                      hiscore_load();
                      bool read_roots = std::string(g_hiscores[0].name) == "ROOTS";
                      _exit(read_roots ? 1 : hiscore_save() ? 0 : 3);
                  }),
                  0);
        EXPECT_EQ(read_file(table), bytes);
        struct stat st;
        ASSERT_EQ(lstat("resource/game.qar", &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, static_cast<unsigned>(kNobody));
    }
    struct Case {
        const char* name;
        int folder_owner;  // of the folder resource/ leads to
        bool saved;
    } cases[] = {{"the player's link to root's folder", 0, false},
                 {"the player's link to a folder of the player's", kNobody, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir elsewhere(false);
        ASSERT_EQ(chown(elsewhere.path.c_str(), c.folder_owner, c.folder_owner), 0);
        ASSERT_EQ(system("rm -rf resource"), 0);
        ASSERT_EQ(symlink(elsewhere.path.c_str(), "resource"), 0);
        ASSERT_EQ(lchown("resource", kNobody, kNobody), 0);
        for (auto save : {hiscore_save, snapshot_save}) {
            s_save = save;
            EXPECT_EQ(run_in_child(save_as_root_in_child), c.saved ? 0 : 3);
        }
        std::vector<std::string> want;
        if (c.saved) want = {"game.qar", "snapshot.qar"};
        EXPECT_EQ(folder_names(elsewhere.path), want);
        ASSERT_EQ(unlink("resource"), 0);
        ASSERT_EQ(mkdir("resource", 0755), 0);
    }
    for (const char* p : {".", "resource"})
        if (chown(p, 0, 0) != 0) {}
}

}  // namespace
}  // namespace scores
