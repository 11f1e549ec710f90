#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <sstream>

#include "engine/ctl.h"
#include "engine/msg.h"
#include "engine/settings.h"
#include "support/support.h"

namespace {

struct SettingsTest : testing::Test {
    TempDir dir;
    void TearDown() override {
        settings_set_replace(nullptr);
        set_config_file("/nonexistent/none.cfg");
    }
};

}  // namespace

TEST_F(SettingsTest, MissingFileGivesDefaultsAndSaveWritesEveryKey) {
    settings_load();
    EXPECT_EQ(g_cfg_music_vol, 255);
    EXPECT_EQ(g_cfg_width, 640);
    EXPECT_EQ(g_cfg_height, 480);
    EXPECT_EQ(g_cfg_depth, -1);
    EXPECT_EQ(g_cfg_windowed, 1);
    EXPECT_EQ(g_cfg_particle_limit, 80);
    EXPECT_EQ(g_cfg_quickturn_delay, 42);
    EXPECT_EQ(g_cfg_first_run, 1);
    EXPECT_EQ(g_cfg_logging, 0);
    EXPECT_EQ(g_cfg_multi_friendly, 1);
    EXPECT_EQ(g_controls[CTL_UP].code, 0x31610054u);
    EXPECT_EQ(g_controls[CTL_CANCEL].code, 0x1000003bu);
    EXPECT_EQ(g_controls[CTL_PAUSE_CANCEL].code, 0x31040110u);
    settings_save();

    auto cfg = cfg_values(read_file("system.cfg"));
    EXPECT_EQ(cfg.size(), 40u);
    std::map<std::string, int> per_section;
    for (auto& kv : cfg) per_section[kv.first.substr(0, kv.first.find('.'))]++;
    EXPECT_EQ(per_section["Audio"], 5);
    EXPECT_EQ(per_section["Video"], 8);
    EXPECT_EQ(per_section["Controls"], 17);
    EXPECT_EQ(per_section["System"], 10);
    EXPECT_EQ(cfg["System.FirstRun"], "0");
    EXPECT_EQ(cfg["Controls.Up"], std::to_string(0x31610054));
    EXPECT_EQ(cfg.count("Controls.Cancel"), 0u);
}

TEST_F(SettingsTest, RoundTripKeepsEveryValue) {
    settings_load();
    g_cfg_music_vol = 17;
    g_cfg_sound_vol = 0;
    g_cfg_player_weapon_sfx = 0;
    g_cfg_width = 1024;
    g_cfg_height = 768;
    g_cfg_depth = 16;
    g_cfg_windowed = 0;
    g_cfg_particle_limit = 800;
    g_cfg_health_indicator = 0;
    g_controls[CTL_WEAPON_PREV].code = 0x1000001a;
    g_controls[CTL_WEAPON_NEXT].code = 0x3104051b;
    g_cfg_quickturn_delay = 7;
    g_cfg_battery_conserver = 1;
    g_cfg_logging = 2;
    g_cfg_multi_friendly = 0;
    settings_save();
    // Scramble, then read back.
    g_cfg_music_vol = g_cfg_width = g_cfg_particle_limit = 1;
    g_controls[CTL_WEAPON_PREV].code = g_controls[CTL_WEAPON_NEXT].code = 0;
    settings_load();
    EXPECT_EQ(g_cfg_music_vol, 17);
    EXPECT_EQ(g_cfg_sound_vol, 0);
    EXPECT_EQ(g_cfg_player_weapon_sfx, 0);
    EXPECT_EQ(g_cfg_width, 1024);
    EXPECT_EQ(g_cfg_height, 768);
    EXPECT_EQ(g_cfg_depth, 16);
    EXPECT_EQ(g_cfg_windowed, 0);
    EXPECT_EQ(g_cfg_particle_limit, 800);
    EXPECT_EQ(g_cfg_health_indicator, 0);
    EXPECT_EQ(g_controls[CTL_WEAPON_PREV].code, 0x1000001au);
    EXPECT_EQ(g_controls[CTL_WEAPON_NEXT].code, 0x3104051bu);
    EXPECT_EQ(g_cfg_quickturn_delay, 7);
    EXPECT_EQ(g_cfg_battery_conserver, 1);
    EXPECT_EQ(g_cfg_logging, 2);
    EXPECT_EQ(g_cfg_multi_friendly, 0);
    EXPECT_EQ(g_cfg_first_run, 0);
}

TEST_F(SettingsTest, ValuesAsTheFileHoldsThem) {
    write_file("system.cfg",
               "[System]\nLogging = 258\nMultiFriendly = 2\n"
               "[Controls]\nCancel = 5\nUp = 0x10000011\nQuickturnDelay = 200\n"
               "[Video]\nWidth = abc\nFlashes = -1\n");
    settings_load();
    EXPECT_EQ(g_cfg_logging, 2);                            // cut to the low byte
    EXPECT_EQ(g_controls[CTL_CANCEL].code, 0x1000003bu);   // the cancel key is always Escape
    EXPECT_EQ(g_controls[CTL_UP].code, 0x10000011u);       // hexadecimal is read
    EXPECT_EQ(g_cfg_quickturn_delay, 200);                  // clamped later, by the start-up
    EXPECT_EQ(g_cfg_width, 0);                              // the library's conversion of a non-number
    EXPECT_EQ(g_cfg_flashes, 255);
    EXPECT_EQ(g_cfg_multi_friendly, 2);
    settings_save();
    auto cfg = cfg_values(read_file("system.cfg"));
    EXPECT_EQ(cfg["System.MultiFriendly"], "0");  // the focus mode is never stored
    EXPECT_EQ(cfg["Video.Flashes"], "255");        // unsigned byte widened as unsigned
    EXPECT_EQ(cfg.count("Controls.Cancel"), 1u);   // a hand-written key stays in the file, unused
}

TEST_F(SettingsTest, ArcadeModeForcesSixSettingsOff) {
    write_file("system.cfg",
               "[System]\nArcadeMode = 1\nDynamicResources = 1\nFirstRun = 1\nMultiFriendly = 1\n"
               "SkipIntro = 1\nHiscoreTyping = 1\n[Controls]\nUseMouse = 1\n");
    settings_load();
    EXPECT_EQ(g_cfg_use_mouse, 0);
    EXPECT_EQ(g_cfg_dynamic_resources, 0);
    EXPECT_EQ(g_cfg_first_run, 0);
    EXPECT_EQ(g_cfg_multi_friendly, 0);
    EXPECT_EQ(g_cfg_skip_intro, 0);
    EXPECT_EQ(g_cfg_hiscore_typing, 0);
    settings_save();
    auto cfg = cfg_values(read_file("system.cfg"));
    EXPECT_EQ(cfg["Controls.UseMouse"], "0");
    EXPECT_EQ(cfg["System.ArcadeMode"], "1");
}

namespace {

// A settings file whose 4 MB limit falls `into` bytes into its last line.
std::string cut_at_the_limit(const std::string& last_line, size_t into) {
    std::string text = "[Video]\nWidth = 800\n";
    const size_t fill_to = (4u << 20) - into;
    while (text.size() + 100 <= fill_to) text += "#" + std::string(98, '-') + "\n";
    if (text.size() < fill_to) text += std::string(fill_to - text.size() - 1, '#') + "\n";
    return text + last_line;
}

}  // namespace

// Files that are not clean text: the library's parser spins for ever on some of these bytes and
// loses the sections after others. What can still be read is kept, the rest is default, and the
// file written back is plain text with every key.
TEST_F(SettingsTest, DamagedFilesKeepWhatIsReadableAndAreWrittenBackClean) {
    const std::string hang("\xFD\x80\x80\x80\x80\x80", 6);
    struct Case {
        const char* name;
        std::string text;
        int music_vol, particle_limit, width;
    } cases[] = {
        {"hang bytes alone", hang, 255, 80, 640},
        {"hang bytes in a comment", "[Audio]\nMusicVol = 77\n# " + hang + "\n[Video]\nParticleLimit = 800\nWidth = 800\n",
         77, 800, 800},
        {"hang bytes on a value line", "[Audio]\nMusicVol = 77 " + hang + "\n[Video]\nWidth = 800\n", 255, 80, 800},
        {"bytes that are not UTF-8 in a comment", "[Audio]\nMusicVol = 77\n# \xFF\xFE\n[Video]\nWidth = 800\n", 77, 80, 800},
        {"a byte-order mark", "\xEF\xBB\xBF[Audio]\nMusicVol = 77\n[Video]\nWidth = 800\n", 77, 80, 800},
        {"a byte-order mark and CRLF", "\xEF\xBB\xBF[Audio]\r\nMusicVol = 77\r\n[Video]\r\nWidth = 800\r\n", 77, 80, 800},
        {"no line end at the end", "[Video]\nWidth = 800", 255, 80, 800},
        {"a section with no setting", "[Audio]\n# none yet\n[Video]\nWidth = 800\n", 255, 80, 800},
        {"1 MB of random bytes", pseudo_random_bytes(1 << 20, 7), 255, 80, 640},
        {"only NUL bytes", std::string(4096, '\0'), 255, 80, 640},
        // What a power loss leaves: the NULs are left out with their line, the rest is read.
        {"a NUL byte at the end", std::string("[Video]\nWidth = 800\n\0", 21), 255, 80, 800},
        {"a run of NUL bytes at the end", "[Audio]\nMusicVol = 17\n[Video]\nWidth = 800\n" + std::string(512, '\0'), 17,
         80, 800},
        {"NUL bytes on a line of their own", "[Audio]\nMusicVol = 17\n" + std::string(8, '\0') + "\n[Video]\nWidth = 800\n",
         17, 80, 800},
        {"a NUL byte on a value line", std::string("[Audio]\nMusicVol = 17\0\n[Video]\nWidth = 800\n", 43), 255, 80, 800},
        // Past 4 MB nothing is read, and the line the limit cuts is left out with it.
        {"a settings file with 5 MB after its settings", "[Video]\nWidth = 800\n" + std::string(5 << 20, '#'), 255,
         80, 800},
        {"the limit cutting a setting's value", cut_at_the_limit("Height = 600\n", 10), 255, 80, 800},
        {"a single line of 5 MB", std::string(5 << 20, 'x'), 255, 80, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("system.cfg", c.text);
        settings_load();
        EXPECT_EQ(g_cfg_music_vol, c.music_vol);
        EXPECT_EQ(g_cfg_particle_limit, c.particle_limit);
        EXPECT_EQ(g_cfg_width, c.width);
        EXPECT_EQ(g_cfg_height, 480);
        EXPECT_EQ(g_controls[CTL_UP].code, 0x31610054u);
        settings_save();
        std::string written = read_file("system.cfg");
        EXPECT_TRUE(plain_text(written));
        auto cfg = cfg_values(written);
        EXPECT_EQ(cfg.size(), 40u) << written.substr(0, 400);
        EXPECT_EQ(cfg["Audio.MusicVol"], std::to_string(c.music_vol));
        EXPECT_EQ(cfg["Video.Width"], std::to_string(c.width));
        // And it loads as it was written.
        settings_load();
        EXPECT_EQ(g_cfg_width, c.width);
        EXPECT_EQ(g_cfg_first_run, 0);
    }
}

// The library's writer puts the keys it adds to a section before the section's first blank line
// and, after a last key with no value, adds sections without one: in these files (found by the
// fuzzer) keys it wrote landed under another section's header and read back as defaults.
TEST_F(SettingsTest, EveryChangedValueReadsBackWhereverTheFileHadItsSections) {
    const char* texts[] = {
        "[System]\nLogging = 1\n[Video]\nWidth = 800\n",
        "[System]\nLogging = 0\n# c\n[Video]\nWidth = 800\n",
        "[System]\nLogging = 1\n2\n[Video]\nWidth = 800\n",
        "[Audio]\nMusicVol = 77\n[System]\nLogging = 0\n2\n",
        "Musicl = 77\n[Video]\nWidth? = \n8",
        "# c\n[Video]\nNote =\t \n",
        "[Audio[Video]\nWidth = 600\n[System]\nLog= 4io]\n2\n",
        "[Audio]= usicVol = utf8Video]\nWidth = 800\n[System]\nLogging = 1\n",
        "[Audio]\nMusicV\x10l = 77\n[Vide0\n[System]\nLogging =  =",
        "[A=======udio]\nMusicVsl = 77\nMusicVol = >2 = [Au80",
        "[Au dio]\nMusicVol = 3\n[Audio]\nMusic Vol = 4\nMus#icVol = 5\n = 6\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        write_file("system.cfg", text);
        settings_load();
        g_cfg_music_vol = 17;
        g_cfg_height = 600;
        g_cfg_quickturn_delay = 9;
        g_controls[CTL_UP].code = 0x31610055u;
        g_cfg_battery_conserver = 5;
        settings_save();
        settings_load();
        EXPECT_EQ(g_cfg_first_run, 0);
        EXPECT_EQ(g_cfg_music_vol, 17);
        EXPECT_EQ(g_cfg_height, 600);
        EXPECT_EQ(g_cfg_quickturn_delay, 9);
        EXPECT_EQ(g_controls[CTL_UP].code, 0x31610055u);
        EXPECT_EQ(g_cfg_battery_conserver, 5);
        EXPECT_TRUE(plain_text(read_file("system.cfg")));
    }
}

TEST_F(SettingsTest, CommentsAndOtherLinesOfACleanFileStay) {
    const std::string text = "# my settings\n[Audio]\nMusicVol = 12\n\n[Extra]\nNote = kept\n";
    write_file("system.cfg", text);
    EXPECT_EQ(settings_clean_text(text), text);
    settings_load();
    settings_save();
    std::string written = read_file("system.cfg");
    EXPECT_NE(written.find("# my settings"), std::string::npos) << written;
    EXPECT_EQ(cfg_values(written)["Extra.Note"], "kept");
    EXPECT_EQ(cfg_values(written)["Audio.MusicVol"], "12");
}

namespace {

enum SaveFault { NO_FAULT, WRITE_FAILS_AT, KILLED_AT_BYTE, KILLED_BEFORE_MOVE, MOVE_FAILS };

struct SaveFaultCase {
    const char* name;
    SaveFault fault;
    long bytes;  // where a write stops: the largest file the process may write
};
SaveFaultCase g_fault;

int kill_before_move(int, const char*, const char*) {
    raise(SIGKILL);
    return -1;
}
int move_fails(int, const char*, const char*) { return -1; }

// Runs in a child: the settings read, two changed, and saved under the case's fault.
void save_under_fault() {
    settings_load();
    g_cfg_music_vol = 12;
    g_cfg_width = 1024;
    if (g_fault.fault == WRITE_FAILS_AT || g_fault.fault == KILLED_AT_BYTE) {
        // Beyond the limit a write fails (signal ignored) or the system kills the process.
        signal(SIGXFSZ, g_fault.fault == WRITE_FAILS_AT ? SIG_IGN : SIG_DFL);
        rlimit limit = {static_cast<rlim_t>(g_fault.bytes), static_cast<rlim_t>(g_fault.bytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (g_fault.fault == KILLED_BEFORE_MOVE) settings_set_replace(kill_before_move);
    if (g_fault.fault == MOVE_FAILS) settings_set_replace(move_fails);
    settings_save();
}

}  // namespace

// A save that fails or is killed at any step leaves the settings file as it was, whole; the next
// save after it works.
TEST_F(SettingsTest, ASaveCutShortOrKilledLeavesTheOldFileWhole) {
    write_file("system.cfg", "# mine\n[Audio]\nMusicVol = 77\n\n[Video]\nWidth = 800\n");
    settings_load();
    settings_save();
    const std::string old = read_file("system.cfg");
    ASSERT_EQ(cfg_values(old).size(), 40u) << old;
    const long size = static_cast<long>(old.size());
    const SaveFaultCase cases[] = {
        {"the first write fails", WRITE_FAILS_AT, 0},
        {"a write fails after one byte", WRITE_FAILS_AT, 1},
        {"a write fails half-way", WRITE_FAILS_AT, size / 2},
        {"a write fails at the last byte", WRITE_FAILS_AT, size - 1},
        {"killed at the first write", KILLED_AT_BYTE, 0},
        {"killed half-way", KILLED_AT_BYTE, size / 2},
        {"the move fails", MOVE_FAILS, 0},
        {"killed once written, before the move", KILLED_BEFORE_MOVE, 0},
    };
    for (const SaveFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("system.cfg", old);
        g_fault = c;
        int status = run_in_child(save_under_fault);
        int killed_by = c.fault == KILLED_AT_BYTE ? SIGXFSZ : c.fault == KILLED_BEFORE_MOVE ? SIGKILL : 0;
        EXPECT_EQ(status, -killed_by);
        EXPECT_EQ(read_file("system.cfg"), old);
        // A failed save tidies up after itself; a killed one leaves its temporary file behind.
        if (!killed_by) {
            EXPECT_FALSE(file_exists("system.cfg.tmp"));
        }
    }
    // A write cut short a few dozen bytes into the new file, past the old text it starts with:
    // the short file stays, and the new one is removed.
    {
        SCOPED_TRACE("a write cut short past the old text");
        const std::string short_file = "[Audio]\nMusicVol = 77\n";
        write_file("system.cfg", short_file);
        g_fault = {"a write cut short past the old text", WRITE_FAILS_AT, static_cast<long>(short_file.size()) + 40};
        EXPECT_EQ(run_in_child(save_under_fault), 0);
        EXPECT_EQ(read_file("system.cfg"), short_file);
        EXPECT_FALSE(file_exists("system.cfg.tmp"));
    }
    // With the temporary file the last killed save left, the next save works.
    write_file("system.cfg", old);
    g_fault = {"killed once written, before the move", KILLED_BEFORE_MOVE, 0};
    ASSERT_EQ(run_in_child(save_under_fault), -SIGKILL);
    ASSERT_TRUE(file_exists("system.cfg.tmp"));
    g_fault = {"no fault", NO_FAULT, 0};
    EXPECT_EQ(run_in_child(save_under_fault), 0);
    auto cfg = cfg_values(read_file("system.cfg"));
    EXPECT_EQ(cfg.size(), 40u);
    EXPECT_EQ(cfg["Audio.MusicVol"], "12");
    EXPECT_EQ(cfg["Video.Width"], "1024");
    EXPECT_NE(read_file("system.cfg").find("# mine"), std::string::npos);
    EXPECT_FALSE(file_exists("system.cfg.tmp"));
}

namespace {

enum CfgLeftover { CFG_FILE, CFG_LINK_OUT, CFG_LINK_NOWHERE, CFG_FIFO, CFG_FOLDER, CFG_EMPTY_FOLDER };

void save_with_alarm() {
    alarm(30);  // a save that hangs ends the child by SIGALRM
    settings_load();
    g_cfg_music_vol = 12;
    settings_save();
    _exit(read_file("system.cfg").find("MusicVol = 12") == std::string::npos ? 3 : 0);
}

bool is_link(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

// Whatever a killed save, or anything else, left at system.cfg.tmp is never written through,
// never hangs the save and never stops it; a folder there stays as it is.
TEST_F(SettingsTest, ALeftoverAtTheTemporaryNameIsNeitherWrittenThroughNorInTheWay) {
    TempDir outside(false);
    const std::string target = outside.file("elsewhere.cfg");
    struct Case {
        const char* name;
        CfgLeftover what;
    } cases[] = {
        {"a file a killed save left", CFG_FILE},  {"a link to a file outside", CFG_LINK_OUT},
        {"a link to nothing", CFG_LINK_NOWHERE},  {"a FIFO", CFG_FIFO},
        {"a folder with a file in it", CFG_FOLDER}, {"an empty folder", CFG_EMPTY_FOLDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("system.cfg", "# mine\n[Audio]\nMusicVol = 77\n");
        write_file(target, "the player's own file");
        switch (c.what) {
            case CFG_FILE: write_file("system.cfg.tmp", "[Audio]\nMusicV"); break;
            case CFG_LINK_OUT: ASSERT_EQ(symlink(target.c_str(), "system.cfg.tmp"), 0); break;
            case CFG_LINK_NOWHERE: ASSERT_EQ(symlink(outside.file("missing/none").c_str(), "system.cfg.tmp"), 0); break;
            case CFG_FIFO: ASSERT_EQ(mkfifo("system.cfg.tmp", 0644), 0); break;
            case CFG_FOLDER:
                ASSERT_EQ(mkdir("system.cfg.tmp", 0755), 0);
                write_file("system.cfg.tmp/keep", "x");
                break;
            case CFG_EMPTY_FOLDER: ASSERT_EQ(mkdir("system.cfg.tmp", 0755), 0); break;
        }
        EXPECT_EQ(run_in_child(save_with_alarm), 0) << "not saved (3) or hung (-14)";
        EXPECT_EQ(read_file(target), "the player's own file");
        EXPECT_FALSE(is_link("system.cfg"));
        auto cfg = cfg_values(read_file("system.cfg"));
        EXPECT_EQ(cfg.size(), 40u);
        EXPECT_EQ(cfg["Audio.MusicVol"], "12");
        struct stat st;
        if (c.what == CFG_FOLDER || c.what == CFG_EMPTY_FOLDER) {
            EXPECT_TRUE(lstat("system.cfg.tmp", &st) == 0 && S_ISDIR(st.st_mode)) << "the folder was removed";
            if (c.what == CFG_FOLDER) {
                EXPECT_EQ(read_file("system.cfg.tmp/keep"), "x");
            }
            unlink("system.cfg.tmp/keep");
            rmdir("system.cfg.tmp");
        } else {
            EXPECT_NE(lstat("system.cfg.tmp", &st), 0) << "system.cfg.tmp is still there";
        }
        for (const std::string& f : folder_names(dir.path))
            EXPECT_TRUE(f.find("system.cfg.tmp.") == std::string::npos) << f << " left behind";
    }
}

// A player who keeps the settings elsewhere keeps the link: the file it leads to (through any
// number of links, relative or not, there or still to be made) gets the settings, and keeps
// what it held.
TEST_F(SettingsTest, ALinkedSettingsFileStaysALinkAndItsFileGetsTheSettings) {
    TempDir outside(false);
    struct Case {
        const char* name;
        std::string link;    // what system.cfg leads to
        std::string target;  // the file at the end
        std::string hop;     // a second link on the way ("": none)
        bool exists;
    } cases[] = {
        {"relative, inside the folder", "settings/my.cfg", dir.file("settings/my.cfg"), "", true},
        {"absolute, outside the folder", outside.file("my.cfg"), outside.file("my.cfg"), "", true},
        {"through a second link", "settings/hop.cfg", outside.file("my.cfg"), "settings/hop.cfg", true},
        {"to a file still to be made", outside.file("new.cfg"), outside.file("new.cfg"), "", false},
    };
    mkdir("settings", 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink("system.cfg");
        unlink(c.target.c_str());
        if (c.exists) write_file(c.target, "# kept elsewhere\n[Audio]\nMusicVol = 17\n");
        if (!c.hop.empty()) {
            unlink(c.hop.c_str());
            ASSERT_EQ(symlink(c.target.c_str(), c.hop.c_str()), 0);
        }
        ASSERT_EQ(symlink(c.link.c_str(), "system.cfg"), 0);
        chmod(c.target.c_str(), 0640);
        settings_load();
        EXPECT_EQ(g_cfg_music_vol, c.exists ? 17 : 255);
        g_cfg_width = 1024;
        settings_save();
        EXPECT_TRUE(is_link("system.cfg"));
        if (!c.hop.empty()) {
            EXPECT_TRUE(is_link(c.hop));
        }
        EXPECT_FALSE(is_link(c.target));
        std::string written = read_file(c.target);
        auto cfg = cfg_values(written);
        EXPECT_EQ(cfg.size(), 40u) << written;
        EXPECT_EQ(cfg["Audio.MusicVol"], c.exists ? "17" : "255");
        EXPECT_EQ(cfg["Video.Width"], "1024");
        EXPECT_EQ(cfg["System.FirstRun"], "0");
        if (c.exists) {
            EXPECT_NE(written.find("# kept elsewhere"), std::string::npos);
            struct stat st;
            ASSERT_EQ(stat(c.target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file's mode changed";
        }
        EXPECT_FALSE(file_exists(c.target + ".tmp"));
    }
}

namespace {

// Root writes any file whatever its mode: a child that runs as a normal user (nobody) sees the
// modes as a player does.
bool g_child_as_normal_user = true;

// Runs in a child, as a normal user unless a case says otherwise: the settings read (their music
// volume printed), one changed and saved. Prints the log.
void save_as_normal_user() {
    alarm(30);  // a save that waits ends the child by SIGALRM
    if (g_child_as_normal_user && !become_normal_user()) _exit(4);
    settings_load();
    std::printf("read MusicVol %d\n", static_cast<int>(g_cfg_music_vol));
    g_cfg_music_vol = 12;
    g_cfg_logging = 1;
    g_log_file = stdout;
    settings_save();
    g_log_file = nullptr;
}

}  // namespace

TEST_F(SettingsTest, AsANormalUserAReadOnlyFileStaysAndAFolderThatTakesNoFileIsWrittenInPlace) {
    const std::string text = "# mine\n[Audio]\nMusicVol = 77\n";
    struct Case {
        const char* name;
        mode_t folder_mode, file_mode;
        bool saved;
    } cases[] = {
        {"a read-only file", 0755, 0444, false},
        {"a read-only file in a folder that takes no file", 0555, 0444, false},
        {"a folder that takes no new file", 0555, 0644, true},
        {"a plain folder and file", 0755, 0644, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chmod(dir.path.c_str(), 0755);
        unlink("system.cfg");
        write_file("system.cfg", text);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(dir.path.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown("system.cfg", 65534, 65534), 0);
        }
        chmod("system.cfg", c.file_mode);
        chmod(dir.path.c_str(), c.folder_mode);
        std::string out;
        EXPECT_EQ(run_in_child(save_as_normal_user, &out), 0) << out;
        chmod(dir.path.c_str(), 0755);
        std::string now = read_file("system.cfg");
        if (c.saved) {
            EXPECT_NE(out.find("Settings saved."), std::string::npos) << out;
            EXPECT_EQ(cfg_values(now).size(), 40u) << now;
            EXPECT_EQ(cfg_values(now)["Audio.MusicVol"], "12");
            EXPECT_NE(now.find("# mine"), std::string::npos);
        } else {
            EXPECT_NE(out.find("Settings could not be saved."), std::string::npos) << out;
            EXPECT_EQ(now, text);
        }
        struct stat st;
        ASSERT_EQ(stat("system.cfg", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.file_mode);
        EXPECT_FALSE(file_exists("system.cfg.tmp"));
    }
    if (geteuid() == 0 && chown(dir.path.c_str(), 0, 0) != 0) {}
}

namespace {

void load_and_save_over_a_fifo() {
    alarm(30);  // a read or write that waits ends the child by SIGALRM
    settings_load();
    g_cfg_music_vol = 12;
    settings_save();
    _exit(0);
}

}  // namespace

// A FIFO standing as system.cfg is no settings file: the start reads the defaults instead of
// waiting for a writer for ever, and the save puts a plain file in its place.
TEST_F(SettingsTest, AFifoAtTheSettingsNameHoldsUpNeitherTheStartNorTheSave) {
    ASSERT_EQ(mkfifo("system.cfg", 0644), 0);
    EXPECT_EQ(run_in_child(load_and_save_over_a_fifo), 0) << "waited (-14)";
    struct stat st;
    ASSERT_EQ(lstat("system.cfg", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    auto cfg = cfg_values(read_file("system.cfg"));
    EXPECT_EQ(cfg.size(), 40u);
    EXPECT_EQ(cfg["Audio.MusicVol"], "12");
}

namespace {

enum LinkEnd { TO_DEVICE, TO_FIFO, TO_SOCKET, TO_FOLDER, INTO_A_LOOP, CHAIN_TOO_LONG, INTO_NO_FOLDER, CHAIN_AS_LONG_AS_MAY_BE };

// Every name under `folder` with what stands there: its kind, a link's text, a file's bytes, a
// device's number.
std::map<std::string, std::string> tree(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const std::string& name : folder_names(folder)) {
        std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        std::ostringstream what;
        what << std::oct << st.st_mode << std::dec << " " << st.st_uid << ":" << st.st_gid << " ";
        char to[4096];
        ssize_t n = S_ISLNK(st.st_mode) ? readlink(path.c_str(), to, sizeof to) : 0;
        if (n > 0) what << std::string(to, static_cast<size_t>(n));
        if (S_ISREG(st.st_mode)) what << read_file(path);
        if (S_ISCHR(st.st_mode)) what << st.st_rdev;
        out[name] = what.str();
        if (S_ISDIR(st.st_mode))
            for (auto& kv : tree(path)) out[name + "/" + kv.first] = kv.second;
    }
    return out;
}

}  // namespace

// The links at system.cfg are followed only to a plain file: a device, a FIFO, a socket or a
// folder at their end, a loop, or more links than the system follows, and nothing anywhere is
// written, made, removed or replaced (a device node and a FIFO were replaced by a plain file, a
// file beside a folder was removed, a link of a chain or a loop became a file). As root and as a
// normal user in folders of that user's.
TEST_F(SettingsTest, LinksThatLeadToNoPlainFileAreLeftAsTheyAre) {
    struct Case {
        const char* name;
        LinkEnd end;
        bool saved;
    } cases[] = {
        {"a character device", TO_DEVICE, false},
        {"a FIFO", TO_FIFO, false},
        {"a socket", TO_SOCKET, false},
        {"a folder, with a file named after it beside it", TO_FOLDER, false},
        {"a loop of two links", INTO_A_LOOP, false},
        {"a chain of 41 links to a settings file", CHAIN_TOO_LONG, false},
        {"a name in a folder that is not there", INTO_NO_FOLDER, false},
        {"a chain of 40 links to a settings file", CHAIN_AS_LONG_AS_MAY_BE, true},
    };
    const std::string mine = "# mine\n[Audio]\nMusicVol = 77\n";
    for (bool normal_user : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (normal_user ? ", as a normal user" : ", as root"));
            TempDir outside(false);
            const std::string o = outside.path + "/";
            int sock = -1;
            std::string to;  // where system.cfg leads
            switch (c.end) {
                case TO_DEVICE:
                    // Never the system's own /dev/null: a save that replaced this one replaced it.
                    ASSERT_EQ(mknod((o + "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "no device nodes here";
                    to = o + "null";
                    break;
                case TO_FIFO:
                    ASSERT_EQ(mkfifo((o + "fifo").c_str(), 0666), 0);
                    to = o + "fifo";
                    break;
                case TO_SOCKET: {
                    sock = socket(AF_UNIX, SOCK_STREAM, 0);
                    sockaddr_un addr = {};
                    addr.sun_family = AF_UNIX;
                    snprintf(addr.sun_path, sizeof addr.sun_path, "%ssock", o.c_str());
                    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
                    to = o + "sock";
                    break;
                }
                case TO_FOLDER:
                    ASSERT_EQ(mkdir((o + "box").c_str(), 0777), 0);
                    write_file(o + "box.tmp", "the player's own file\n");
                    to = o + "box";
                    break;
                case INTO_A_LOOP:
                    ASSERT_EQ(symlink((o + "b").c_str(), (o + "a").c_str()), 0);
                    ASSERT_EQ(symlink((o + "a").c_str(), (o + "b").c_str()), 0);
                    to = o + "a";
                    break;
                case CHAIN_TOO_LONG:
                case CHAIN_AS_LONG_AS_MAY_BE: {
                    // system.cfg is the first link of the chain.
                    const int links = c.end == CHAIN_TOO_LONG ? 41 : 40;
                    write_file(o + "real.cfg", mine);
                    for (int i = links - 1; i >= 1; --i) {
                        std::string next = i == links - 1 ? "real.cfg" : "l" + std::to_string(i + 1);
                        ASSERT_EQ(symlink(next.c_str(), (o + "l" + std::to_string(i)).c_str()), 0);
                    }
                    to = o + "l1";
                    break;
                }
                case INTO_NO_FOLDER: to = o + "gone/my.cfg"; break;
            }
            ASSERT_EQ(symlink(to.c_str(), "system.cfg"), 0);
            g_child_as_normal_user = normal_user;
            if (normal_user && geteuid() == 0) {
                ASSERT_EQ(lchown(dir.path.c_str(), 65534, 65534), 0);
                for (auto& kv : tree(outside.path)) ASSERT_EQ(lchown((o + kv.first).c_str(), 65534, 65534), 0);
                ASSERT_EQ(lchown(outside.path.c_str(), 65534, 65534), 0);
                ASSERT_EQ(lchown("system.cfg", 65534, 65534), 0);
            }
            const auto outside_before = tree(outside.path), folder_before = tree(dir.path);
            std::string out;
            EXPECT_EQ(run_in_child(save_as_normal_user, &out), 0) << out;
            if (c.saved) {
                EXPECT_NE(out.find("Settings saved."), std::string::npos) << out;
                std::string written = read_file(o + "real.cfg");
                EXPECT_EQ(cfg_values(written).size(), 40u) << written;
                EXPECT_EQ(cfg_values(written)["Audio.MusicVol"], "12");
                EXPECT_NE(written.find("# mine"), std::string::npos) << "the file was not read";
                EXPECT_EQ(tree(dir.path), folder_before);
                for (auto& kv : tree(outside.path)) {
                    if (kv.first != "real.cfg") {
                        EXPECT_EQ(kv.second, outside_before.at(kv.first)) << kv.first;
                    }
                }
                EXPECT_EQ(tree(outside.path).size(), outside_before.size());
            } else {
                EXPECT_NE(out.find("Settings could not be saved."), std::string::npos) << out;
                EXPECT_EQ(tree(outside.path), outside_before);
                EXPECT_EQ(tree(dir.path), folder_before);
            }
            if (sock >= 0) close(sock);
            unlink("system.cfg");
            if (geteuid() == 0 && lchown(dir.path.c_str(), 0, 0) != 0) {}
        }
    }
    g_child_as_normal_user = true;
}

// A file the game replaces keeps its owner and group, as it keeps its mode: a run as root (with
// sudo, say) in a player's folder left system.cfg root's, and every later run of the player's
// lost its settings ("Settings could not be saved.").
TEST_F(SettingsTest, AReplacedFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a file another user's";
    TempDir elsewhere(false);
    const std::string kept = elsewhere.file("my.cfg");
    struct Case {
        const char* name;
        std::string file;  // the player's settings file
        bool linked;       // system.cfg a link to it
    } cases[] = {{"system.cfg", dir.file("system.cfg"), false}, {"the file a link leads to", kept, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink("system.cfg");
        write_file(c.file, "# mine\n[Audio]\nMusicVol = 77\n");
        if (c.linked) {
            ASSERT_EQ(symlink(c.file.c_str(), "system.cfg"), 0);
        }
        for (const std::string& p : {dir.path, elsewhere.path, c.file}) ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(c.file.c_str(), 0640), 0);
        g_child_as_normal_user = false;
        std::string out;
        EXPECT_EQ(run_in_child(save_as_normal_user, &out), 0) << out;
        EXPECT_NE(out.find("Settings saved."), std::string::npos) << out;
        struct stat st;
        ASSERT_EQ(lstat(c.file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(cfg_values(read_file(c.file))["Audio.MusicVol"], "12");
        // And the player's next run saves.
        g_child_as_normal_user = true;
        EXPECT_EQ(run_in_child(save_as_normal_user, &out), 0) << out;
        EXPECT_NE(out.find("Settings saved."), std::string::npos) << out;
    }
    for (const std::string& p : {dir.path, elsewhere.path})
        if (chown(p.c_str(), 0, 0) != 0) {}
}

namespace {

long g_size_limit = -1;  // -1: none

// As save_as_normal_user, every file write limited to g_size_limit bytes; the log is kept in
// memory and printed once the limit is lifted.
void save_in_place_with_a_limit() {
    if (!become_normal_user()) _exit(4);
    settings_load();
    g_cfg_music_vol = 12;
    g_cfg_logging = 1;
    char* log = nullptr;
    size_t log_size = 0;
    g_log_file = open_memstream(&log, &log_size);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    rlimit limit = {RLIM_INFINITY, RLIM_INFINITY};
    if (g_size_limit >= 0) limit.rlim_cur = static_cast<rlim_t>(g_size_limit);
    setrlimit(RLIMIT_FSIZE, &limit);
    settings_save();
    limit.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &limit);
    fclose(g_log_file);
    g_log_file = nullptr;
    fwrite(log, 1, log_size, stdout);
    free(log);
}

}  // namespace

// In a folder that takes no new file the settings go into the file in place, only once the new
// text is whole: a write cut short there leaves the old bytes (it left the file empty or cut,
// and the next start took every default). As a normal user: root would get the new file.
TEST_F(SettingsTest, AnInPlaceSaveCutShortLeavesTheOldBytes) {
    // The file holds damaged lines that the save leaves out: its new text is shorter than it.
    std::string damaged;
    for (int i = 0; i < 30; ++i) damaged += "\x01" + std::string(98, 'z') + "\n";
    const std::string old = "# mine\n[Audio]\nMusicVol = 77\n[Controls]\nQuickturnDelay = 7\n" + damaged;
    struct Case {
        const char* name;
        long limit;
        bool saved;
    } cases[] = {
        {"no write at all", 0, false},
        {"a write of 10 bytes", 10, false},
        {"a write of 60 bytes", 60, false},
        {"the new text written whole, the old bytes past it not", 1500, false},
        {"no limit", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chmod(dir.path.c_str(), 0755);
        unlink("system.cfg");
        write_file("system.cfg", old);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(dir.path.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown("system.cfg", 65534, 65534), 0);
        }
        chmod(dir.path.c_str(), 0555);
        struct stat before, after;
        ASSERT_EQ(stat("system.cfg", &before), 0);
        g_size_limit = c.limit;
        std::string out;
        EXPECT_EQ(run_in_child(save_in_place_with_a_limit, &out), 0) << out;
        g_size_limit = -1;
        chmod(dir.path.c_str(), 0755);
        const std::string now = read_file("system.cfg");
        ASSERT_EQ(stat("system.cfg", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "not written in place";
        if (c.saved) {
            EXPECT_NE(out.find("Settings saved."), std::string::npos) << out;
            EXPECT_EQ(cfg_values(now).size(), 40u) << now;
            EXPECT_EQ(cfg_values(now)["Audio.MusicVol"], "12");
            EXPECT_EQ(cfg_values(now)["Controls.QuickturnDelay"], "7");
            EXPECT_TRUE(plain_text(now));
        } else {
            EXPECT_NE(out.find("Settings could not be saved."), std::string::npos) << out;
            EXPECT_EQ(now, old);
        }
    }
    if (geteuid() == 0 && chown(dir.path.c_str(), 0, 0) != 0) {}
}


// A run as root in a player's folder (with sudo, say) goes through the player's links only to the
// player's own files, reads the file it would write, leaves a read-only file alone and makes a new
// file the player's: root's file behind the player's link was replaced, a new name in root's
// folder made, a read-only file replaced, and a new system.cfg was root's, never saved again by
// the player.
TEST_F(SettingsTest, ARunAsRootInAPlayersFolderTouchesOnlyThePlayersFiles) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make files another user's";
    enum Where { PLAIN_READ_ONLY, NONE_YET, LINK_TO_ROOTS_FILE, LINK_TO_A_NEW_NAME_IN_ROOTS_FOLDER, LINK_TO_OWN_FILE };
    struct Case {
        const char* name;
        Where where;
        bool saved;
    } cases[] = {
        {"the player's read-only system.cfg", PLAIN_READ_ONLY, false},
        {"no system.cfg yet", NONE_YET, true},
        {"the player's link to root's file", LINK_TO_ROOTS_FILE, false},
        {"the player's link to a new name in root's folder", LINK_TO_A_NEW_NAME_IN_ROOTS_FOLDER, false},
        {"the player's link to the player's own file", LINK_TO_OWN_FILE, true},
    };
    const std::string mine = "# mine\n[Audio]\nMusicVol = 77\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir roots(false), players(false);
        ASSERT_EQ(chmod(players.path.c_str(), 0755), 0);
        ASSERT_EQ(chown(players.path.c_str(), 65534, 65534), 0);
        unlink("system.cfg");
        ASSERT_EQ(chown(dir.path.c_str(), 65534, 65534), 0);
        std::string file;  // where the settings are, or would be
        switch (c.where) {
            case PLAIN_READ_ONLY:
                file = dir.file("system.cfg");
                write_file(file, mine);
                ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
                ASSERT_EQ(chmod(file.c_str(), 0444), 0);
                break;
            case NONE_YET: file = dir.file("system.cfg"); break;
            case LINK_TO_ROOTS_FILE:
                file = roots.file("secret");
                write_file(file, "[Audio]\nMusicVol = 5\n");
                ASSERT_EQ(chmod(file.c_str(), 0600), 0);
                break;
            case LINK_TO_A_NEW_NAME_IN_ROOTS_FOLDER: file = roots.file("new.cfg"); break;
            case LINK_TO_OWN_FILE:
                file = players.file("my.cfg");
                write_file(file, mine);
                ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
                ASSERT_EQ(chmod(file.c_str(), 0640), 0);
                break;
        }
        if (file != dir.file("system.cfg")) {
            ASSERT_EQ(symlink(file.c_str(), "system.cfg"), 0);
            ASSERT_EQ(lchown("system.cfg", 65534, 65534), 0);
        }
        struct stat before = {};
        bool existed = stat(file.c_str(), &before) == 0;
        const std::string old = existed ? read_file(file) : std::string();
        std::string out;
        g_child_as_normal_user = false;
        EXPECT_EQ(run_in_child(save_as_normal_user, &out), 0) << out;
        g_child_as_normal_user = true;
        // What it read is what it would have written: root's file is not read either.
        EXPECT_NE(out.find(c.where == LINK_TO_ROOTS_FILE ? "read MusicVol 255" : existed ? "read MusicVol 77"
                                                                                           : "read MusicVol 255"),
                  std::string::npos)
            << out;
        struct stat after = {};
        bool exists = stat(file.c_str(), &after) == 0;
        if (c.saved) {
            EXPECT_NE(out.find("Settings saved."), std::string::npos) << out;
            ASSERT_TRUE(exists);
            EXPECT_EQ(cfg_values(read_file(file))["Audio.MusicVol"], "12");
            EXPECT_EQ(after.st_uid, 65534u);
            EXPECT_EQ(after.st_gid, 65534u);
            if (existed) {
                EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            }
        } else {
            EXPECT_NE(out.find("Settings could not be saved."), std::string::npos) << out;
            EXPECT_EQ(exists, existed);
            if (existed) {
                EXPECT_EQ(read_file(file), old);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_mode, before.st_mode);
            }
        }
        EXPECT_EQ(folder_names(roots.path), (existed && c.where == LINK_TO_ROOTS_FILE
                                                 ? std::vector<std::string>{"secret"}
                                                 : std::vector<std::string>{}));
        if (c.where != NONE_YET && c.where != PLAIN_READ_ONLY) {
            struct stat link;
            ASSERT_EQ(lstat("system.cfg", &link), 0);
            EXPECT_TRUE(S_ISLNK(link.st_mode));
        }
        chmod("system.cfg", 0644);
    }
    if (chown(dir.path.c_str(), 0, 0) != 0) {}
}
