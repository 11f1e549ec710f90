// Where the names the game opens lead: links are followed only to what belongs to the link's
// owner, unless the link is the runner's or root's; and what the game makes in a folder of
// someone else's is that someone's.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/platform.h"
#include "support/support.h"

namespace {

constexpr uid_t kRoot = 0;
constexpr uid_t kPlayer = 65534;  // nobody: the normal user of the tests
constexpr uid_t kOther = 65533;   // a third user, neither the runner nor root

// What the link at "name" leads to.
enum End {
    A_FILE,             // a file `outside/f`
    A_NEW_NAME,         // `outside/new`, still to be made
    A_LINK_TO_A_FILE,   // `outside/l`, a second link (owned by `second`) to `outside/f`
    A_FOLDER_ON_THE_WAY // the link is the folder in "name/f"
};

struct FindCase {
    const char* what;
    bool as_player;  // the runner: root, or the player
    uid_t link;      // owner of the link at the name
    End end;
    uid_t target;    // owner of what it leads to (the folder, for a new name or a folder)
    uid_t second;    // owner of the second link
    bool found;
};

const FindCase kFindCases[] = {
    {"root: the player's link to the player's file", false, kPlayer, A_FILE, kPlayer, 0, true},
    {"root: the player's link to root's file", false, kPlayer, A_FILE, kRoot, 0, false},
    {"root: the player's link to a new name in the player's folder", false, kPlayer, A_NEW_NAME, kPlayer, 0, true},
    {"root: the player's link to a new name in root's folder", false, kPlayer, A_NEW_NAME, kRoot, 0, false},
    {"root: root's link to the player's file", false, kRoot, A_FILE, kPlayer, 0, true},
    {"root: the player's link through the player's link to root's file", false, kPlayer, A_LINK_TO_A_FILE, kRoot,
     kPlayer, false},
    {"root: the player's link through root's link to the player's file", false, kPlayer, A_LINK_TO_A_FILE, kPlayer,
     kRoot, true},
    {"root: the player's link through root's link to root's file", false, kPlayer, A_LINK_TO_A_FILE, kRoot, kRoot,
     false},
    {"root: the player's link as a folder of the player's on the way", false, kPlayer, A_FOLDER_ON_THE_WAY, kPlayer,
     0, true},
    {"root: the player's link as a folder of root's on the way", false, kPlayer, A_FOLDER_ON_THE_WAY, kRoot, 0, false},
    {"player: root's link to root's file", true, kRoot, A_FILE, kRoot, 0, true},
    {"player: the player's own link to root's file", true, kPlayer, A_FILE, kRoot, 0, true},
    {"player: another user's link to the player's file", true, kOther, A_FILE, kPlayer, 0, false},
    {"player: another user's link to that user's file", true, kOther, A_FILE, kOther, 0, true},
    {"player: another user's link to a new name in the player's folder", true, kOther, A_NEW_NAME, kPlayer, 0,
     false},
};

// The folder the names stand in, `outside` where links lead, as the case owns them.
struct Layout {
    TempDir top{false};
    std::string game = top.path + "/game", outside = top.path + "/outside";

    bool build(const FindCase& c) {
        chmod(top.path.c_str(), 0755);
        if (mkdir(game.c_str(), 0755) != 0 || mkdir(outside.c_str(), 0755) != 0) return false;
        // A new name is made in `outside` and a folder on the way is `outside`: its owner counts.
        uid_t outside_owner = c.end == A_NEW_NAME || c.end == A_FOLDER_ON_THE_WAY ? c.target : kRoot;
        if (chown(outside.c_str(), outside_owner, outside_owner) != 0 || chown(game.c_str(), kPlayer, kPlayer) != 0)
            return false;
        if (c.end != A_NEW_NAME) {
            write_file(outside + "/f", "the file\n");
            if (chown((outside + "/f").c_str(), c.target, c.target) != 0) return false;
        }
        std::string to = c.end == A_FILE ? outside + "/f"
                         : c.end == A_NEW_NAME ? outside + "/new"
                         : c.end == A_LINK_TO_A_FILE ? outside + "/l"
                                                   : outside;
        if (c.end == A_LINK_TO_A_FILE &&
            (symlink("f", (outside + "/l").c_str()) != 0 || lchown((outside + "/l").c_str(), c.second, c.second) != 0))
            return false;
        return symlink(to.c_str(), (game + "/name").c_str()) == 0 &&
               lchown((game + "/name").c_str(), c.link, c.link) == 0;
    }
    std::string path(const FindCase& c) const { return game + (c.end == A_FOLDER_ON_THE_WAY ? "/name/f" : "/name"); }
};

const FindCase* g_case;
Layout* g_layout;

// In a child, as the case's runner: 1 found, 0 refused by the rule (EACCES), else 2.
void find_as_runner() {
    if (g_case->as_player && !become_normal_user()) _exit(3);
    PlatPlace at;
    if (plat_find(g_layout->path(*g_case).c_str(), &at)) _exit(1);
    _exit(errno == EACCES ? 0 : 2);
}

}  // namespace

TEST(Find, LinksAreFollowedOnlyToWhatBelongsToTheLinksOwnerUnlessTheLinkIsTheRunnersOrRoots) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give links to other users";
    for (const FindCase& c : kFindCases) {
        SCOPED_TRACE(c.what);
        Layout layout;
        ASSERT_TRUE(layout.build(c));
        g_case = &c;
        g_layout = &layout;
        EXPECT_EQ(run_in_child(find_as_runner), c.found ? 1 : 0);
    }
}

TEST(Find, TheFolderIsTheOneTheLinksLeadToAndAMissingOrLoopingWayIsNoPlace) {
    TempDir dir;
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(symlink("data", "res"), 0);
    ASSERT_EQ(symlink("loop2", "loop1"), 0);
    ASSERT_EQ(symlink("loop1", "loop2"), 0);
    write_file("data/game.qar", "x");
    PlatPlace at;
    // A link at the last name is left as it stands where asked; the folder on the way is followed.
    ASSERT_TRUE(plat_find("res/game.qar", &at, false));
    EXPECT_EQ(at.name, "game.qar");
    EXPECT_TRUE(at.exists);
    struct stat data;
    ASSERT_EQ(stat("data", &data), 0);
    EXPECT_EQ(at.folder.st_ino, data.st_ino);
    EXPECT_EQ(at.links, 1);
    ASSERT_TRUE(plat_find("res", &at, false));
    EXPECT_TRUE(S_ISLNK(at.st.st_mode));
    ASSERT_TRUE(plat_find("res/../res/new.tmp", &at, false));
    EXPECT_FALSE(at.exists);
    EXPECT_FALSE(plat_find("missing/new.tmp", &at, false));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(plat_find("loop1", &at));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(plat_find("data/game.qar/x", &at));
    EXPECT_EQ(errno, ENOTDIR);
}

namespace {

std::string g_folder;

// In a child as the player: the log's open and a new file made in a folder of root's that the
// player may write in. 0 when both are the player's.
void make_as_player() {
    if (!become_normal_user()) _exit(3);
    FILE* f = plat_open_write((g_folder + "/system.log").c_str());
    int fd = plat_create_new((g_folder + "/game.tmp").c_str());
    struct stat a, b;
    bool mine = f && fd >= 0 && fstat(fileno(f), &a) == 0 && fstat(fd, &b) == 0 && a.st_uid == kPlayer &&
                b.st_uid == kPlayer;
    _exit(mine ? 0 : 1);
}

}  // namespace

// A run as root in the player's folder makes the player's files; the player in root's folder makes
// their own (the system lets no one give a file away).
TEST(Find, AFileMadeInAFolderOfSomeoneElsesIsTheirs) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of the player's";
    TempDir top(false);
    chmod(top.path.c_str(), 0755);
    const std::string players = top.path + "/players";
    ASSERT_EQ(mkdir(players.c_str(), 0755), 0);
    ASSERT_EQ(chown(players.c_str(), kPlayer, kPlayer), 0);
    FILE* log = plat_open_write((players + "/system.log").c_str());
    ASSERT_NE(log, nullptr);
    std::fclose(log);
    std::string made;
    ASSERT_EQ(mkdir((players + "/game.tmp").c_str(), 0755), 0);  // so the file gets a name of its own
    int fd = plat_create_new((players + "/game.tmp").c_str(), &made);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(made.rfind(players + "/game.tmp.", 0), 0u) << made;
    for (const std::string& name : {players + "/system.log", made}) {
        SCOPED_TRACE(name);
        struct stat st;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kPlayer);
        EXPECT_EQ(st.st_gid, kPlayer);
    }
    // Root's own folder: root's files, as ever.
    FILE* own = plat_open_write(top.file("system.log").c_str());
    ASSERT_NE(own, nullptr);
    struct stat st;
    ASSERT_EQ(fstat(fileno(own), &st), 0);
    EXPECT_EQ(st.st_uid, kRoot);
    std::fclose(own);
    g_folder = top.path + "/roots";
    ASSERT_EQ(mkdir(g_folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(g_folder.c_str(), 0777), 0);
    EXPECT_EQ(run_in_child(make_as_player), 0);
}

// The log is only ever a plain file: a FIFO (read or not), a device or a folder is not opened,
// nor is root's file behind the player's link, which stays as it was.
TEST(Find, TheLogOpensOnlyAPlainFileTheRuleLetsItReach) {
    TempDir dir;
    ASSERT_EQ(mkfifo("fifo", 0666), 0);
    int reader = open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(mkdir("folder", 0755), 0);
    for (const char* to : {"fifo", "/dev/null", "folder"}) {
        SCOPED_TRACE(to);
        unlink("system.log");
        ASSERT_EQ(symlink(to, "system.log"), 0);
        EXPECT_EQ(plat_open_write("system.log"), nullptr);
    }
    char c;
    EXPECT_LE(read(reader, &c, 1), 0);
    close(reader);
    if (geteuid() != 0) return;
    write_file(dir.file("roots.txt"), "root's lines\n");
    chmod(dir.file("roots.txt").c_str(), 0600);
    unlink("system.log");
    ASSERT_EQ(symlink(dir.file("roots.txt").c_str(), "system.log"), 0);
    ASSERT_EQ(lchown("system.log", kPlayer, kPlayer), 0);
    EXPECT_EQ(plat_open_write("system.log"), nullptr);
    EXPECT_EQ(read_file(dir.file("roots.txt")), "root's lines\n");
}
