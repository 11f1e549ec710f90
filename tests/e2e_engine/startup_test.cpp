// The real solvar binary, started in a temporary folder on its own virtual X server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "game_run.h"
#include "support/e2e.h"
#include "support/support.h"

TEST(Startup, BadSettingsAreResetAndTheCloseButtonEndsTheGame) {
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    GameRun r = run_game(dir,
                         "[Video]\nWidth = 320\nHeight = 200\nWindowed = 5\nDepth = 24\n[System]\nLogging = 1\n",
                         &x, true);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    expect_in_order(r.log, {
        "0: Launching Solvar..\n", "0: Core initialized.\n", "0: OpenGL initialized.\n",
        "0: Invalid screen width encountered, resetting to default.\n",
        "0: Invalid screen height encountered, resetting to default.\n",
        "0: Invalid screen colour depth encountered, resetting to default.\n",
        "0: Invalid screen mode encountered, resetting to default.\n",
        "0: Screen initialized.\n", "0: Timers initialized.\n", "0: Initializing controls..\n",
        "0: Keyboard initialized.\n", "0: Controls initialized.\n", "0: Engine launched.\n",
        "0: Initializing game..\n", "0: Game initialized.\n",
        "0: Cleaning game..\n", "0: Game cleaned.\n", "0: Exiting engine..\n", "0: Settings saved.\n",
        "0: Uninitializing controls..\n", "0: Keyboard uninitialized.\n", "0: Controls uninitialized.\n",
        "0: Timers uninitialized.\n", "0: OpenGL uninitialized.\n", "0: Core uninitialized.\n",
        "0: Solvar exited.\n"});
    EXPECT_EQ(r.log.find("Debug"), std::string::npos);  // verbose lines only at Logging 2
    auto cfg = cfg_values(r.cfg);
    EXPECT_EQ(cfg.size(), 40u) << r.cfg;
    EXPECT_EQ(cfg["Video.Width"], "640");
    EXPECT_EQ(cfg["Video.Height"], "480");
    EXPECT_EQ(cfg["Video.Windowed"], "1");
    EXPECT_EQ(cfg["Video.Depth"], "32");  // reset to the desktop's, then adopted windowed
    EXPECT_EQ(cfg["System.FirstRun"], "0");
    EXPECT_EQ(cfg["System.Logging"], "1");
}

TEST(Startup, VerboseLoggingAndASixteenBitDesktop) {
    E2eDisplay x(16);
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    GameRun r = run_game(dir, "[Video]\nDepth = 32\n[System]\nLogging = 2\n", &x, true);
    EXPECT_EQ(r.exit_code, 0) << r.output << r.log;
    expect_in_order(r.log, {"0: Expecting other desktop colour depth. Trying to adjust..\n",
                            "0: Setting up AGL settings..\n", "0: Setting video mode..\n", "0: Screen initialized.\n",
                            "0:    Debug I: 640, 480, 16, 1\n", "0: Switch B1 callback failure.\n",
                            "0: Engine launched.\n"});
    EXPECT_EQ(cfg_values(r.cfg)["Video.Depth"], "16");
}

TEST(Startup, NoDisplayIsFatalAndLeavesTheHighScoresAlone) {
    TempDir dir(false);
    mkdir(dir.file("resource").c_str(), 0755);
    std::string scores("slh!\x01\x02\x03 stored scores", 21);
    write_file(dir.file("resource/game.qar"), scores);
    GameRun r = run_game(dir, "[System]\nLogging = 1\n", nullptr, false);
    EXPECT_EQ(r.exit_code, 1) << r.output;
    expect_in_order(r.log, {"0: Launching Solvar..\n", "2: Fatal failure. OpenGL initialization failed.\n",
                            "0: Cleaning game..\n", "0: Game cleaned.\n", "0: Exiting engine..\n",
                            "0: Settings saved.\n", "0: Timers uninitialized.\n", "0: OpenGL uninitialized.\n",
                            "0: Core uninitialized.\n", "0: Solvar exited.\n"});
    EXPECT_EQ(read_file(dir.file("resource/game.qar")), scores);
    EXPECT_NE(r.output.find("OpenGL initialization failed"), std::string::npos);  // the box, on the console
}

TEST(Startup, EightBitDesktopRefusesAWindowedStart) {
    struct Case {
        const char* depth_setting;
        bool adjusts;
    } cases[] = {{"-1", false}, {"32", true}};
    for (const Case& c : cases) {
        E2eDisplay x(8);
        ASSERT_TRUE(x.ok());
        TempDir dir(false);
        GameRun r = run_game(dir, std::string("[Video]\nDepth = ") + c.depth_setting + "\n[System]\nLogging = 1\n",
                             &x, false);
        EXPECT_EQ(r.exit_code, 1) << r.output;
        const std::string fatal =
            "2: Failed. Your desktop colour depth must be either 16 or 32 bits in order to run this game windowed.\n";
        if (c.adjusts)
            expect_in_order(r.log, {"0: Expecting other desktop colour depth. Trying to adjust..\n", fatal, "0: Solvar exited.\n"});
        else
            expect_in_order(r.log, {fatal, "0: Solvar exited.\n"});
        EXPECT_NE(r.boxes.find("16 or 32 bits"), std::string::npos) << r.boxes;
        // The refused depth is not written back: the next start takes the desktop's again.
        EXPECT_EQ(cfg_values(r.cfg)["Video.Depth"], "-1");
    }
}

// run_game on a private 24-bit server of its own. Under heavy load a fresh server now and then
// refuses the OpenGL start-up; such a run, which never reached what is tested, is done again on
// a new server.
GameRun run_on_own_server(const std::string& cfg, bool close_window, RunExtras extras = {}) {
    GameRun r;
    for (int attempt = 0; attempt < 3; attempt++) {
        extras.retry_without_gl = attempt < 2;
        E2eDisplay x(24);
        EXPECT_TRUE(x.ok());
        if (!x.ok()) return r;
        TempDir dir(false);
        write_file(dir.file("empty.conf"), "");  // for runs that need an empty configuration file
        r = run_game(dir, cfg, &x, close_window, extras);
        if (r.output.find("OpenGL initialization failed") == std::string::npos) break;
    }
    return r;
}

// The shut-down lines of a normal end, from the game's cleaning to the last line.
const std::vector<std::string> kShutDown = {
    "0: Cleaning game..\n", "0: Game cleaned.\n", "0: Exiting engine..\n", "0: Settings saved.\n",
    "0: Timers uninitialized.\n", "0: OpenGL uninitialized.\n", "0: Core uninitialized.\n", "0: Solvar exited.\n"};

TEST(Startup, QuitSignalsEndTheGameAsTheCloseButtonDoes) {
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        RunExtras extras;
        extras.quit_signal = sig;
        GameRun r = run_on_own_server("[Audio]\nMusicVol = 77\n[System]\nLogging = 1\nSkipIntro = 1\n", false, extras);
        EXPECT_EQ(r.killed_by, 0);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        expect_in_order(r.log, kShutDown);
        auto cfg = cfg_values(r.cfg);
        EXPECT_EQ(cfg.size(), 40u) << r.cfg;
        EXPECT_EQ(cfg["Audio.MusicVol"], "77");
        EXPECT_EQ(cfg["System.FirstRun"], "0");  // written by this run's shut-down
    }
}

TEST(Startup, DamagedSettingsFilesStartAndAreWrittenBackSane) {
    const std::string hang("\xFD\x80\x80\x80\x80\x80", 6);
    struct Case {
        const char* name;
        std::string cfg;
        const char* music_vol;       // as written back
        const char* particle_limit;
    } cases[] = {
        {"the hang bytes alone", hang, "255", "80"},
        {"the hang bytes in a comment", "[Audio]\nMusicVol = 77\n# saved by \"" + hang + "\"\n[Video]\nParticleLimit = 800\n",
         "77", "800"},
        {"1 MB of random bytes", pseudo_random_bytes(1 << 20, 7), "255", "80"},
        {"a byte-order mark and CRLF line ends", "\xEF\xBB\xBF[Audio]\r\nMusicVol = 77\r\n[Video]\r\nParticleLimit = 800\r\n",
         "77", "800"},
        {"only NUL bytes", std::string(4096, '\0'), "255", "80"},
        // What a power loss can leave at a file's end: the lines before the NUL bytes are kept.
        {"settings ending in NUL bytes", "[Video]\nParticleLimit = 800\n[Audio]\nMusicVol = 17\n" + std::string(8, '\0'),
         "17", "800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun r = run_on_own_server(c.cfg, true);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_GE(r.window_after_s, 0);
        EXPECT_LT(r.window_after_s, 20);  // the parser never spins: the window shows within seconds
        auto cfg = cfg_values(r.cfg);
        EXPECT_EQ(cfg.size(), 40u) << r.cfg.substr(0, 2000);
        EXPECT_EQ(cfg["Audio.MusicVol"], c.music_vol);
        EXPECT_EQ(cfg["Video.ParticleLimit"], c.particle_limit);
        EXPECT_EQ(cfg["Video.Width"], "640");
        EXPECT_EQ(cfg["System.FirstRun"], "0");
        EXPECT_TRUE(plain_text(r.cfg));
        EXPECT_LT(r.cfg.size(), 4096u);
    }
}

TEST(Startup, ASilentGameReportsNoMusicAsMissing) {
    // No sound configuration at all (an empty file): the sound library finds no device.
    RunExtras extras;
    extras.env = {{"ALSA_CONFIG_PATH", "{dir}/empty.conf"}};
    // The intro asks for its music at the start; the run ends a moment later.
    extras.quit_signal = SIGTERM;
    GameRun r = run_on_own_server("[System]\nLogging = 1\n", false, extras);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    expect_in_order(r.log, {"0: No sound device found, the game runs silent.\n", "0: Game initialized.\n",
                            "0: Solvar exited.\n"});
    EXPECT_EQ(r.log.find("Unable to load music"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("loading failed"), std::string::npos) << r.log;
}

// One copy per folder: a second start in the same folder takes none of the player's files (a
// second copy's shut-down wrote its old high-score token over the first one's saved game), says
// so and ends with 1; a copy killed outright leaves nothing in the way of the next start. The lock
// is the folder's own: a lock file that leads nowhere, or a folder that takes no new file (as a
// normal user: root makes files anywhere), guarded nothing and both copies ran.
TEST(Startup, ASecondCopyInTheSameFolderTakesNoFile) {
    struct Case {
        const char* name;
        const char* lock_link;  // solvar.lock a link to this before the first start
        bool closed_folder;     // the folder mode 555, resource/ writable, both copies a normal user's
    } cases[] = {
        {"a folder as the game makes it", nullptr, false},
        {"solvar.lock a link into a folder that does not exist", "missing/solvar.lock", false},
        {"a folder that takes no new file", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            E2eDisplay x(24);
            ASSERT_TRUE(x.ok());
            TempDir dir(false);
            const std::string cfg = "[System]\nLogging = 1\nSkipIntro = 1\n";
            e2e_prepare_folder(dir, cfg);
            if (c.lock_link) {
                ASSERT_EQ(symlink(c.lock_link, dir.file("solvar.lock").c_str()), 0);
            }
            const E2eUser user = c.closed_folder ? E2eUser::normal : E2eUser::test;
            ModeBack folder_back{dir.path, 0700};
            if (c.closed_folder) {
                ASSERT_TRUE(e2e_give_closable_folder(dir));
                ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
            }
            E2eGame first(&x, dir, {}, user);
            ASSERT_TRUE(first.wait_window()) << first.output();
            const std::string log_before = first.log();
            ASSERT_NE(log_before.find("0: Launching Solvar..\n"), std::string::npos) << log_before;

            E2eGame second(&x, dir, {}, user);
            ASSERT_TRUE(second.wait_exit(60000)) << "the second copy runs beside the first";
            EXPECT_EQ(second.exit_code(), 1) << second.output();
            EXPECT_NE(second.boxes().find("Solvar is already running from this folder."), std::string::npos)
                << second.boxes();
            EXPECT_NE(second.output().find("Solvar is already running from this folder."), std::string::npos)
                << second.output();
            // Nothing written: the settings as given, the first copy's log only grown, no high-score file.
            EXPECT_EQ(read_file(dir.file("system.cfg")), cfg);
            std::string log_after = first.log();
            EXPECT_EQ(log_after.compare(0, log_before.size(), log_before), 0) << log_after;
            EXPECT_EQ(log_after.find("Launching Solvar"), log_after.rfind("Launching Solvar")) << log_after;
            EXPECT_FALSE(file_exists(dir.file("resource/game.qar")));
            EXPECT_FALSE(first.wait_exit(0)) << "the first copy ended";

            kill(first.pid, SIGKILL);
            ASSERT_TRUE(first.wait_exit(10000));
            E2eGame third(&x, dir, {}, user);
            ASSERT_TRUE(third.wait_window()) << third.output() << third.boxes();
            EXPECT_TRUE(third.close(60000));
            EXPECT_EQ(third.exit_code(), 0) << third.output();
            expect_in_order(third.log(), {"0: Launching Solvar..\n", "0: Game initialized.\n", "0: Solvar exited.\n"});
            EXPECT_EQ(cfg_values(read_file(dir.file("system.cfg"))).size(), 40u);
            EXPECT_TRUE(file_exists(dir.file("resource/game.qar")));
        }();
    }
}

// A window size the display or the OpenGL driver cannot give is cut to what they give and written
// back so: such a start used to crash inside the driver at its first picture (or never got its
// window), and so did every start after it.
TEST(Startup, AWindowSizeBeyondTheDriverIsCutToItsLimit) {
    struct Case {
        int width, height;
    } cases[] = {{32767, 32767}, {65536, 480}, {640, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        E2eDisplay x(24);
        ASSERT_TRUE(x.ok());
        TempDir dir(false);
        std::string cfg = "[Video]\nWidth = " + std::to_string(c.width) + "\nHeight = " + std::to_string(c.height) +
                          "\n[System]\nLogging = 1\nSkipIntro = 1\n";
        GameRun r = run_game(dir, cfg, &x, true);
        EXPECT_EQ(r.killed_by, 0);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const std::string line = "0: Screen size too large for the video driver, reducing to ";
        size_t at = r.log.find(line);
        ASSERT_NE(at, std::string::npos) << r.log;
        int w = 0, h = 0;
        ASSERT_EQ(sscanf(r.log.c_str() + at + line.size(), "%dx%d", &w, &h), 2);
        auto written = cfg_values(r.cfg);
        EXPECT_EQ(written["Video.Width"], std::to_string(w));
        EXPECT_EQ(written["Video.Height"], std::to_string(h));
        // Only the side beyond the limit is cut; X takes no window edge beyond 32767.
        EXPECT_LE(w, std::min(c.width, 32767));
        EXPECT_LE(h, std::min(c.height, 32767));
        EXPECT_TRUE(w < c.width || h < c.height);
        // A side within the test server's screen stays as it was.
        if (c.width <= 1024) {
            EXPECT_EQ(w, c.width);
        }
        if (c.height <= 768) {
            EXPECT_EQ(h, c.height);
        }
        // The start after it takes the written size as it is.
        GameRun again = run_game(dir, r.cfg, &x, true);
        EXPECT_EQ(again.exit_code, 0) << again.output;
        EXPECT_EQ(again.log.find(line), std::string::npos) << again.log;
        EXPECT_NE(again.log.find("0: Screen initialized.\n"), std::string::npos) << again.log;
        EXPECT_EQ(cfg_values(again.cfg)["Video.Width"], std::to_string(w));
        EXPECT_EQ(cfg_values(again.cfg)["Video.Height"], std::to_string(h));
    }
}
