// The real solvar binary on its own X server, driven with real key events: the music volume
// lowered and a key redefined through the settings screens and saved, the program left from
// its menus; system.cfg holds both, and a second start is driven with the redefined key.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/support.h"
#include "xinput.h"

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A private Xvfb, used once it answers with OpenGL; a display number taken by another server is
// replaced by the next one.
struct XServer {
    pid_t pid = -1;
    std::string display;
    XServer() {
        for (int attempt = 0; attempt < 3 && display.empty(); ++attempt) {
            int number = 300 + (static_cast<int>(getpid()) * 11 + 157 * attempt + 17) % 600;
            std::string name = ":" + std::to_string(number);
            pid = fork();
            if (pid == 0) {
                unsetenv("LD_PRELOAD");
                int devnull = open("/dev/null", O_WRONLY);
                dup2(devnull, 2);
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid > 0 && xi_wait_server(name, 10000)) {
                display = name;
            } else {
                stop();
            }
        }
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~XServer() { stop(); }
};

// Software OpenGL on a busy machine may take several ticks for a frame: a key is held long enough
// to be seen down on a tick (the menus act on the press, once), and a screen change (its fade out
// and in) is given two and a half seconds.
const int kScreenChange = 2500;

// The game in its own folder (binary and data copied beside it), running while the test drives it.
struct Game {
    const TempDir& dir;
    std::string display;
    pid_t pid = -1;
    Game(const TempDir& d, const std::string& disp) : dir(d), display(disp) {}
    void start() {
        std::string out = dir.file("output.txt");
        pid = fork();
        if (pid == 0) {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::string path = dir.file("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
            setenv("PATH", path.c_str(), 1);
            setenv("DISPLAY", display.c_str(), 1);
            if (chdir("/") != 0) _exit(126);
            std::string exe = dir.file("solvar");
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Focus the window once it shows, then let the start-up reach the main menu.
        bool focused = false;
        for (int i = 0; i < 150 && !focused; ++i) {
            focused = xi_focus(display, "Solvar");
            if (!focused) sleep_ms(100);
        }
        ASSERT_TRUE(focused) << "no window titled Solvar";
        sleep_ms(1500);
    }
    // Waits up to timeout_ms for the program to end by itself; -1000 when it had to be killed.
    int wait(int timeout_ms) {
        int status = 0;
        for (int waited = 0; waited < timeout_ms; waited += 100) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            sleep_ms(100);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
        return -1000;
    }
    ~Game() {
        if (pid > 0) wait(0);
    }
    // One key press, then time for the menu to take it (and for a screen change to fade through).
    void key(const char* keysym, int then_ms = 300, int hold_ms = 400) {
        xi_focus(display, "Solvar");
        EXPECT_TRUE(xi_key(display, keysym, hold_ms)) << keysym;
        sleep_ms(then_ms);
    }
    void keys(const char* keysym, int n) {
        for (int i = 0; i < n; ++i) key(keysym);
    }
    void enter() { key("Return", kScreenChange); }
    // The window as it shows now, kept as a picture.
    void shot(const std::string& name) {
        Image img;
        if (xi_grab(display, "Solvar", &img)) write_png(artifact_path("e2e_settings_" + name + ".png"), img);
    }
};

void prepare(const TempDir& dir) {
    std::string cmd = "cp '" SOLVAR_BINARY_DIR "/solvar' '" + dir.path + "/' && cp -r '" SOLVAR_BINARY_DIR "/resource' '" + dir.path + "/'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    // A message box would wait for a click: the boxes are written to a file instead.
    mkdir(dir.file("bin").c_str(), 0755);
    write_file(dir.file("bin/xmessage"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> \"" + dir.file("boxes.txt") + "\"\n");
    chmod(dir.file("bin/xmessage").c_str(), 0755);
    // Straight to the main menu, no sound card, no pointer in the way. The library's settings
    // format ends a section at a blank line: keys it adds go there.
    write_file(dir.file("system.cfg"),
               "[Audio]\nEnable = 0\n\n[Controls]\nUseMouse = 0\nUseJoystick = 0\n\n[System]\nSkipIntro = 1\nFirstRun = 0\nLogging = 1\n\n");
}

}  // namespace

TEST(SettingsEndToEnd, VolumeAndKeyChangedThroughTheMenusSurviveARestart) {
    XServer x;
    ASSERT_FALSE(x.display.empty());
    TempDir dir(false);
    prepare(dir);
    std::string down_before = cfg_values(read_file(dir.file("system.cfg")))["Controls.Down"];
    EXPECT_EQ(down_before, "");  // not in the file yet: the default

    Game g(dir, x.display);
    g.start();
    g.shot("0_main");
    // Main menu (no saved game): NEW GAME preselected; OPTIONS is next.
    g.key("Down");
    g.enter();
    // Options: MAIN MENU preselected; AUDIO is three up.
    g.keys("Up", 3);
    g.enter();
    // Audio: BACK preselected; MUSIC is next; Left held lowers it a step a tick.
    g.key("Down");
    g.shot("1_audio");
    g.key("Left", 300, 1000);
    g.shot("2_audio_lowered");
    g.keys("Up", 3);  // BACK, DEFAULTS, SAVE
    g.enter();
    // Options with AUDIO preselected: CONTROLS is next.
    g.key("Down");
    g.enter();
    // Controls: BACK preselected; the keyboard REDEFINE is three down (USE JOYSTICK, USE MOUSE).
    g.keys("Down", 3);
    g.enter();
    // Keyboard: BACK preselected; the DOWN row is two down. Redefine it as S.
    g.keys("Down", 2);
    g.key("Return", 1000);  // the capture listens after a third of a second
    g.key("s", 1000);
    g.shot("3_keyboard_redefined");
    g.keys("Up", 4);  // UP row, BACK, DEFAULTS, SAVE
    g.enter();
    // Controls again: Escape twice leads back to the main menu, a third time asks to leave.
    g.key("Escape", kScreenChange);
    g.shot("4_options");
    g.key("Escape", kScreenChange);
    g.key("Escape", kScreenChange);
    g.shot("5_leave_question");
    // The leave question: NO preselected, YES below it, reached now with S.
    g.key("s");
    g.shot("6_leave_yes");
    g.enter();
    int code = g.wait(15000);
    EXPECT_EQ(code, 0) << read_file(dir.file("output.txt")) << read_file(dir.file("system.log"));

    std::string cfg_text = read_file(dir.file("system.cfg"));
    auto cfg = cfg_values(cfg_text);
    int music = std::atoi(cfg["Audio.MusicVol"].c_str());
    EXPECT_LT(music, 255) << "music volume";
    EXPECT_GT(music, 100) << cfg_text;
    // The DOWN control: key S (scancode 19) over its default joystick part.
    EXPECT_EQ(cfg["Controls.Down"], std::to_string(0x31620000u | 19u));
    EXPECT_EQ(cfg["Controls.Up"], std::to_string(0x31610054u));
    EXPECT_EQ(read_file(dir.file("boxes.txt")), "");

    // Second start, on a fresh server: S moves down; Escape, S and Return leave the program from
    // its menus.
    x.stop();
    XServer x2;
    ASSERT_FALSE(x2.display.empty());
    Game g2(dir, x2.display);
    g2.start();
    g2.key("Escape", kScreenChange);
    g2.key("s");
    g2.shot("7_second_start_yes");
    g2.enter();
    code = g2.wait(15000);
    EXPECT_EQ(code, 0) << "the second start did not leave through YES\n" << read_file(dir.file("output.txt"));
    auto cfg2 = cfg_values(read_file(dir.file("system.cfg")));
    EXPECT_EQ(cfg2["Audio.MusicVol"], cfg["Audio.MusicVol"]);
    EXPECT_EQ(cfg2["Controls.Down"], cfg["Controls.Down"]);
}
