// The settings' save at shut-down on the real binary: where links at system.cfg may lead it, whose
// file a replaced system.cfg stays, and what a kill or a file-size limit in the middle of a save in
// place leaves of the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game_run.h"
#include "support/e2e.h"
#include "support/support.h"

namespace {

// The player's settings before the run; a save keeps these values and adds the rest.
const char* const kOld = "[Controls]\nQuickturnDelay = 7\n[System]\nLogging = 1\nSkipIntro = 1\n";

// The names in the game folder that start with system.cfg: a save's own files show here.
std::map<std::string, std::string> beside_cfg(const TempDir& dir) {
    std::map<std::string, std::string> out;
    for (const std::string& name : folder_names(dir.path, "system.cfg")) out[name] = describe(dir.file(name));
    return out;
}

bool make_socket(const std::string& path) {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    bool ok = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (s >= 0) close(s);
    return ok;
}

// A chain of `links` links from system.cfg to `last` in `out` (system.cfg is the first of them).
bool make_chain(const TempDir& dir, const TempDir& out, int links, const std::string& last) {
    bool ok = symlink(out.file("l1").c_str(), dir.file("system.cfg").c_str()) == 0;
    for (int i = 1; i < links; ++i) {
        std::string to = i + 1 < links ? "l" + std::to_string(i + 1) : last;
        ok = ok && symlink(to.c_str(), out.file("l" + std::to_string(i)).c_str()) == 0;
    }
    return ok;
}

enum Lead { DEVICE, FIFO, SOCKET, FOLDER, LOOP, CHAIN_45, MISSING_FOLDER, CHAIN_5, MISSING_NAME };

// Puts what the link at system.cfg leads to in `out`, and the link.
bool make_lead(Lead lead, const TempDir& dir, const TempDir& out) {
    const std::string cfg = dir.file("system.cfg");
    auto link_to = [&](const std::string& name) { return symlink(out.file(name).c_str(), cfg.c_str()) == 0; };
    switch (lead) {
        // Not the system's own null device: a save that replaces the node must find nothing of
        // the system's to replace.
        case DEVICE: return mknod(out.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 && link_to("null");
        case FIFO: return mkfifo(out.file("pipe").c_str(), 0666) == 0 && link_to("pipe");
        case SOCKET: return make_socket(out.file("sock")) && link_to("sock");
        case FOLDER:
            // A player's file at the name a save would make beside the folder.
            write_file(out.file("saves.tmp"), "the player's notes\n");
            if (mkdir(out.file("saves").c_str(), 0755) != 0) return false;
            write_file(out.file("saves/kept.cfg"), kOld);
            return link_to("saves");
        case LOOP:
            return symlink("b", out.file("a").c_str()) == 0 && symlink("a", out.file("b").c_str()) == 0 && link_to("a");
        case CHAIN_45: write_file(out.file("real.cfg"), kOld); return make_chain(dir, out, 45, "real.cfg");
        case MISSING_FOLDER: return link_to("gone/my.cfg");
        case CHAIN_5: write_file(out.file("real.cfg"), kOld); return make_chain(dir, out, 5, "real.cfg");
        case MISSING_NAME: return link_to("my.cfg");
    }
    return false;
}

const char* user_name(E2eUser user) { return user == E2eUser::test ? "as the test's user" : "as the normal user"; }

}  // namespace

// Links at system.cfg are followed to a plain file, or to a new name in a folder that exists.
// Anything else at their end (a device, a FIFO, a socket, a folder, a loop, more links than the
// system follows, a missing folder) leaves every name as it was: the save replaced the device, the
// FIFO and the 40th link of the chain with a file, removed the player's file beside the folder,
// and replaced a link of the loop.
TEST(SettingsFile, LinksAtSystemCfgAreSavedThroughOnlyToAPlainFileOrANewNameInAFolder) {
    struct Case {
        const char* name;
        Lead lead;
        const char* saved_to;  // in the outside folder; null: nothing may change
    } cases[] = {
        {"a char device", DEVICE, nullptr},
        {"a FIFO", FIFO, nullptr},
        {"a socket", SOCKET, nullptr},
        {"a folder with a player's file at its name .tmp", FOLDER, nullptr},
        {"a loop of two links", LOOP, nullptr},
        {"a chain of 45 links to a settings file", CHAIN_45, nullptr},
        {"a name in a missing folder", MISSING_FOLDER, nullptr},
        {"a chain of 5 links to a settings file", CHAIN_5, "real.cfg"},
        {"a missing name in a folder", MISSING_NAME, "my.cfg"},
    };
    for (E2eUser user : {E2eUser::test, E2eUser::normal}) {
        for (const Case& c : cases) {
            if (c.lead == DEVICE && geteuid() != 0) continue;  // only root makes a device node
            SCOPED_TRACE(std::string(c.name) + ", " + user_name(user));
            [&] {
                E2eDisplay x(24);
                ASSERT_TRUE(x.ok());
                TempDir dir(false), out(false);
                e2e_prepare_folder(dir, "");
                ASSERT_TRUE(make_lead(c.lead, dir, out));
                if (user == E2eUser::normal) {
                    ASSERT_TRUE(e2e_give_closable_folder(dir));
                    ASSERT_TRUE(e2e_give_to_normal_user(out.path));
                }
                const auto out_before = snapshot(out.path), beside_before = beside_cfg(dir);

                GameRun r = run_prepared(dir, &x, true, as(user));
                EXPECT_EQ(r.killed_by, 0);
                EXPECT_EQ(r.exit_code, 0) << r.output << r.log;
                EXPECT_TRUE(unchanged(beside_before, beside_cfg(dir)));
                if (!c.saved_to) {
                    EXPECT_TRUE(unchanged(out_before, snapshot(out.path)));
                    // The settings could not be read from there either: no log says more.
                    EXPECT_EQ(r.log.find("Settings saved."), std::string::npos) << r.log;
                    return;
                }
                // The links stay as they were, the file at their end has every setting.
                const std::string target = out.file(c.saved_to);
                auto out_after = snapshot(out.path), links_before = out_before;
                for (auto* m : {&out_after, &links_before}) {
                    m->erase(out.path);
                    m->erase(target);
                }
                EXPECT_TRUE(unchanged(links_before, out_after));
                EXPECT_EQ(describe(target).compare(0, 5, "file "), 0) << describe(target);
                auto cfg = cfg_values(read_file(target));
                EXPECT_EQ(cfg.size(), 40u) << read_file(target);
                EXPECT_EQ(cfg["System.FirstRun"], "0");  // written by this run
                if (c.lead == CHAIN_5) {
                    EXPECT_EQ(cfg["Controls.QuickturnDelay"], "7");
                    EXPECT_NE(r.log.find("0: Settings saved.\n"), std::string::npos) << r.log;
                }
            }();
        }
    }
}

// The file that replaces a player's system.cfg is theirs as the old one was: a run as root made it
// root's, and the player's next run could not save.
TEST(SettingsFile, AReplacedSystemCfgKeepsItsOwnerGroupAndMode) {
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    e2e_prepare_folder(dir, kOld);
    ASSERT_TRUE(e2e_give_closable_folder(dir));
    const std::string cfg = dir.file("system.cfg");
    ASSERT_EQ(chmod(cfg.c_str(), 0640), 0);
    for (E2eUser user : {E2eUser::test, E2eUser::normal}) {
        SCOPED_TRACE(user_name(user));
        // What this run writes shows against these.
        write_file(cfg, kOld);
        write_file(dir.file("system.log"), "");
        GameRun r = run_prepared(dir, &x, true, as(user));
        EXPECT_EQ(r.exit_code, 0) << r.output << r.log;
        EXPECT_NE(r.log.find("0: Settings saved.\n"), std::string::npos) << r.log;
        auto values = cfg_values(read_file(cfg));
        EXPECT_EQ(values.size(), 40u) << read_file(cfg);
        EXPECT_EQ(values["Controls.QuickturnDelay"], "7");
        struct stat st;
        ASSERT_EQ(lstat(cfg.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, e2e_normal_uid());
        EXPECT_EQ(st.st_gid, e2e_normal_gid());
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}

namespace {

// A game folder that takes no new file, a system.cfg of the normal user's that takes the save in
// place, and the binary behind a wrapper; the folder's mode is put back at the end.
struct InPlaceFolder {
    TempDir dir{false};
    bool ready = false;
    std::unique_ptr<ModeBack> back;
    // `before_closing`: what the test puts in the folder before it takes no new file.
    explicit InPlaceFolder(const std::function<void(const TempDir&)>& before_closing = {}) {
        e2e_prepare_folder(dir, kOld);
        if (!wrap_binary(dir) || !e2e_give_closable_folder(dir)) return;
        if (before_closing) before_closing(dir);
        if (!e2e_give_to_normal_user(dir.path)) return;
        back.reset(new ModeBack{dir.path, 0700});
        ready = chmod(dir.path.c_str(), 0555) == 0;
    }
    std::string cfg() const { return dir.file("system.cfg"); }
};

// The settings file holds the old settings or the whole new set, as the game would read them.
void expect_old_or_new(const std::string& text, const std::string& old_text, const std::string& when) {
    auto v = cfg_values(text);
    bool old = v == cfg_values(old_text);
    bool whole = v.size() == 40 && v["Controls.QuickturnDelay"] == "7" && v["System.SkipIntro"] == "1" &&
                 v["System.FirstRun"] == "0";
    EXPECT_TRUE(old || whole) << when << ": system.cfg holds " << text.size() << " bytes:\n" << text;
}

// The calls strace listed, by name, with their lines: "1234 write(5, ...) = 70".
std::vector<std::pair<std::string, std::string>> traced_calls(const std::string& trace) {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find_first_not_of("0123456789 ");
        if (at == std::string::npos || line.compare(at, 3, "<..") == 0 || line.compare(at, 3, "+++") == 0 ||
            line.compare(at, 3, "---") == 0)
            continue;
        size_t paren = line.find('(', at);
        if (paren != std::string::npos) out.emplace_back(line.substr(at, paren - at), line);
    }
    return out;
}

}  // namespace

// A save in place (a folder that takes no new file, as a normal user) killed before any call that
// changes system.cfg leaves a file that holds the old settings or the new ones, never nothing:
// the file was cut to nothing before its new text was written. strace lists the calls on the file
// in a whole run, and the game is killed before each one that changes it in a run of its own (a
// signal at a call's entry ends the process before the call is made).
TEST(SettingsFile, AKillAtAnyChangeOfAnInPlaceSaveLeavesTheOldOrTheNewSettings) {
    struct Case {
        const char* name;
        std::string old;
    } cases[] = {
        {"a few settings", kOld},
        // Its new text is shorter than it (the NUL line is left out): the old bytes past the new
        // text's end must not stand after it, holding an older FirstRun, once it is written.
        {"a file that starts with a line of NUL bytes", std::string(1000, '\0') + "\n" + kOld + "FirstRun = 1\n"},
    };
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    InPlaceFolder f([](const TempDir& dir) { write_file(dir.file("strace.txt"), ""); });
    ASSERT_TRUE(f.ready);
    const std::string trace_path = f.dir.file("strace.txt");
    // The file by its full name (calls on a descriptor are matched by where it leads) and by the
    // name the game, in its folder, opens it under.
    const std::string strace = "exec strace -f -o '" + trace_path +
                               "' -e trace=open,openat,creat,write,pwrite64,writev,pwritev,pwritev2,ftruncate,truncate,"
                               "fallocate,rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync -P '" +
                               f.cfg() + "' -P system.cfg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&](const std::string& inject) {
            write_file(f.cfg(), c.old);
            RunExtras e = as(E2eUser::normal);
            e.wrapper = strace + inject + " --";
            // The leak check stops the process's threads through ptrace, which strace holds already.
            const char* asan = getenv("ASAN_OPTIONS");
            e.env.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0");
            return run_prepared(f.dir, &x, true, e);
        };

        GameRun whole = run("");
        const std::string trace = read_file(trace_path);
        ASSERT_EQ(whole.exit_code, 0) << whole.output << trace;
        EXPECT_NE(whole.log.find("0: Settings saved.\n"), std::string::npos) << whole.log;
        expect_old_or_new(read_file(f.cfg()), c.old, "after the whole save");
        EXPECT_EQ(cfg_values(read_file(f.cfg())).size(), 40u);

        // Each call that changes the file, as strace's count of that call names it.
        std::vector<std::pair<std::string, int>> kills;
        std::map<std::string, int> seen;
        for (const auto& call : traced_calls(trace)) {
            int nth = ++seen[call.first];
            bool opens = call.first == "open" || call.first == "openat";
            bool changes = opens ? call.second.find("O_TRUNC") != std::string::npos
                                 : call.first != "fsync" && call.first != "fdatasync";
            if (changes) kills.emplace_back(call.first, nth);
        }
        ASSERT_FALSE(kills.empty()) << trace;
        for (const auto& k : kills) {
            const std::string when = "killed at " + k.first + " #" + std::to_string(k.second);
            SCOPED_TRACE(when);
            GameRun r = run(" -e inject=" + k.first + ":signal=KILL:when=" + std::to_string(k.second));
            EXPECT_EQ(r.killed_by, SIGKILL) << read_file(trace_path);
            expect_old_or_new(read_file(f.cfg()), c.old, when);
        }
    }
}

namespace {

// The writes strace listed (-y: each descriptor with the file it is open on) into the file whose
// name ends in `name`: what each asked to write and what it did (-1 for a failure).
struct TracedWrite {
    long asked, done;
    std::string line;
};
std::vector<TracedWrite> writes_into(const std::string& trace, const std::string& name) {
    std::vector<TracedWrite> out;
    for (const auto& call : traced_calls(trace)) {
        if (call.first != "write" && call.first != "pwrite64") continue;
        const std::string& l = call.second;
        if (l.find(name + ">,") == std::string::npos) continue;
        size_t eq = l.rfind(") = ");
        if (eq == std::string::npos) continue;
        // write(fd, "...", n) and pwrite64(fd, "...", n, offset): the numbers stand after the string.
        size_t cut = l.rfind(", ", eq);
        if (call.first == "pwrite64" && cut != std::string::npos) cut = l.rfind(", ", cut - 1);
        if (cut == std::string::npos) continue;
        out.push_back({std::strtol(l.c_str() + cut + 2, nullptr, 10), std::strtol(l.c_str() + eq + 4, nullptr, 10), l});
    }
    return out;
}

// A wrapper that lists the writes into system.cfg and system.log (the game opens them by these
// names in its folder) into `trace`, the strings up to 200 bytes; `then` starts the binary.
RunExtras traced(const std::string& trace, const TempDir& dir, const std::string& then = "") {
    RunExtras e = as(E2eUser::normal);
    e.wrapper = "exec strace -f -y -s 200 -o '" + trace + "' -e trace=write,pwrite64 -P '" + dir.file("system.cfg") +
                "' -P system.cfg -P '" + dir.file("system.log") + "' -P system.log -- " + then;
    // The leak check stops the process's threads through ptrace, which strace holds already.
    const char* asan = getenv("ASAN_OPTIONS");
    e.env.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0");
    return e;
}

bool logged(const std::vector<TracedWrite>& log_writes, const std::string& text) {
    for (const TracedWrite& w : log_writes)
        if (w.line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

// A save in place that cannot write its file whole (a file-size limit, its signal ignored) leaves
// the old bytes and says the settings could not be saved: the file was left cut at the limit.
// strace shows the write into system.cfg refused or cut short (a scratch file the save wrote
// first met the limit before system.cfg did), and the log's lines, which the limit refuses too.
TEST(SettingsFile, AFileSizeLimitLeavesAnInPlaceSaveTheOldBytes) {
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    for (int limit : {0, 10, 60}) {
        SCOPED_TRACE("a limit of " + std::to_string(limit) + " bytes");
        [&] {
            InPlaceFolder f([](const TempDir& dir) { write_file(dir.file("strace.txt"), ""); });
            ASSERT_TRUE(f.ready);
            ASSERT_GT(std::string(kOld).size(), 60u);
            const std::string trace_path = f.dir.file("strace.txt");
            RunExtras e = traced(trace_path, f.dir, "prlimit --fsize=" + std::to_string(limit) + " --");
            e.wrapper = "trap '' XFSZ; " + e.wrapper;
            GameRun r = run_prepared(f.dir, &x, true, e);
            const std::string trace = read_file(trace_path);
            EXPECT_EQ(r.killed_by, 0);
            EXPECT_EQ(read_file(f.cfg()), kOld);
            auto cfg_writes = writes_into(trace, "/system.cfg");
            EXPECT_FALSE(cfg_writes.empty()) << "no write into system.cfg\n" << trace;
            for (const TracedWrite& w : cfg_writes) {
                EXPECT_LT(w.done, w.asked) << w.line;
                EXPECT_LE(w.done, limit) << w.line;
            }
            auto log_writes = writes_into(trace, "/system.log");
            EXPECT_TRUE(logged(log_writes, "0: Settings could not be saved.\\n")) << trace;
            EXPECT_TRUE(logged(log_writes, "0: Exiting engine..\\n")) << trace;
        }();
    }
}

// A large system.cfg is saved with the player's settings, and no more of it is written than is
// read (4 MB): one of a little under 4 MB was never saved (the new text was larger than what is
// read back), one of 6 MB saved in place got 6 MB written, and a sparse one of 64 GB in place
// ended the shut-down (its whole was read into memory).
TEST(SettingsFile, ALargeSystemCfgIsSavedWithThePlayersSettingsAndNoMoreThanIsRead) {
    const long kRead = 4L << 20;
    const std::string settings =
        "[Video]\nWidth = 800\n[Controls]\nQuickturnDelay = 7\n[System]\nLogging = 1\nSkipIntro = 1\n";
    struct Case {
        const char* name;
        long size;
        bool comments;  // the rest comment lines; else a hole
        bool in_place;  // a folder that takes no new file, as the normal user; else as the test's user
    } cases[] = {
        {"4,194,004 bytes of settings and comments", 4194004, true, false},
        {"4,194,004 bytes of settings and comments, in place", 4194004, true, true},
        {"6 MB of settings and comments, in place", 6L << 20, true, true},
        {"settings and a hole up to 64 GB, in place", 64L << 30, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            E2eDisplay x(24);
            ASSERT_TRUE(x.ok());
            InPlaceFolder f([](const TempDir& dir) { write_file(dir.file("strace.txt"), ""); });
            ASSERT_TRUE(f.ready);
            if (!c.in_place) {
                ASSERT_EQ(chmod(f.dir.path.c_str(), 0755), 0);
            }
            std::string text = settings;
            if (c.comments) {
                const std::string line = "# " + std::string(77, 'x') + "\n";
                while (text.size() + line.size() <= static_cast<size_t>(c.size)) text += line;
                text += "#" + std::string(c.size - text.size() - 2, 'y') + "\n";
                ASSERT_EQ(text.size(), static_cast<size_t>(c.size));
            }
            write_file(f.cfg(), text);
            if (!c.comments && truncate(f.cfg().c_str(), c.size) != 0) GTEST_SKIP() << "no file of 64 GB here";
            const std::string trace_path = f.dir.file("strace.txt");
            // A save that reads the whole of a file of 64 GB fails at once instead of taking the
            // machine's memory (the sanitizer's allocator reserves without a limit of its own).
            RunExtras e = traced(trace_path, f.dir, !c.comments && !kSanitized ? "prlimit --as=4294967296 --" : "");
            if (!c.comments && kSanitized) e.env.back().second += ":max_allocation_size_mb=1024:hard_rss_limit_mb=3072";
            if (!c.in_place) e.user = E2eUser::test;

            GameRun r = run_prepared(f.dir, &x, true, e);
            const std::string trace = read_file(trace_path);
            EXPECT_EQ(r.killed_by, 0);
            EXPECT_EQ(r.exit_code, 0) << r.output;
            EXPECT_NE(r.log.find("0: Settings saved.\n"), std::string::npos) << r.log;
            struct stat st;
            ASSERT_EQ(lstat(f.cfg().c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_LE(st.st_size, kRead);
            auto v = cfg_values(r.cfg);
            EXPECT_EQ(v.size(), 40u);
            EXPECT_EQ(v["Video.Width"], "800");
            EXPECT_EQ(v["Controls.QuickturnDelay"], "7");
            EXPECT_EQ(v["System.FirstRun"], "0");  // written by this run
            long written = 0;
            for (const TracedWrite& w : writes_into(trace, "/system.cfg")) written += w.asked;
            if (c.in_place) {
                EXPECT_GT(written, 0) << "not saved in place";
            }
            EXPECT_LE(written, kRead);
        }();
    }
}
