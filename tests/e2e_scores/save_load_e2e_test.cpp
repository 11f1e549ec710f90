// The real solvar binary on its own X server, played with real key events (XTest through
// xdotool): a new game from the menus, the run saved with SAVE/EXIT from the map, the program
// closed; a second start shows LOAD GAME, which loads the run onto the map and removes the saved
// game; the high-score table the first run wrote is read back unchanged by the second.
#include <allegro.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../e2e_engine/xhelper.h"
#include "../e2e_worldmap/map_xwindow.h"
#include "game/store.h"
#include "support/support.h"

void scores_x_ignore_errors();

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A private Xvfb, used once it answers with its depth and OpenGL.
struct XServer {
    pid_t pid = -1;
    std::string display;
    XServer() {
        for (int attempt = 0; attempt < 3 && display.empty(); ++attempt) {
            int number = 100 + (static_cast<int>(getpid()) * 13 + 89 * attempt) % 800;
            std::string name = ":" + std::to_string(number);
            pid = fork();
            if (pid == 0) {
                unsetenv("LD_PRELOAD");
                int devnull = open("/dev/null", O_WRONLY);
                dup2(devnull, 2);
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid > 0 && x_wait_ready(name, 24, true, 10000))
                display = name;
            else
                stop();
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

// Waits until the file is there (or gone).
bool wait_file(const std::string& path, bool there, int ms) {
    for (int t = 0; t < ms; t += 100) {
        if (file_exists(path) == there) return true;
        pause_ms(100);
    }
    return file_exists(path) == there;
}

// Waits until the game's log names the world map's music: the map screen has been entered.
bool wait_map(const TempDir& dir, int ms) {
    for (int t = 0; t < ms; t += 200) {
        if (read_file(dir.file("system.log")).find("worldmap.qar") != std::string::npos) return true;
        pause_ms(200);
    }
    return false;
}

struct Game {
    const XServer& x;
    const TempDir& dir;
    pid_t pid = -1;
    int status = 0;
    bool ended = false;

    Game(const XServer& server, const TempDir& d) : x(server), dir(d) {
        pid = fork();
        if (pid == 0) {
            int fd = open(dir.file("output.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::string path = dir.file("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
            setenv("PATH", path.c_str(), 1);
            setenv("DISPLAY", x.display.c_str(), 1);
            if (chdir("/") != 0) _exit(126);  // the game finds its folder itself
            std::string exe = dir.file("solvar");
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Game() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string run(const std::string& args) const {
        std::string cmd = "DISPLAY=" + x.display + " xdotool " + args + " 2>/dev/null";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        return out;
    }
    // Waits for the window and gives it the keyboard focus.
    bool focus(int ms) {
        for (int t = 0; t < ms; t += 200) {
            std::string id = run("search --name '^Solvar$'");
            if (!id.empty()) {
                id = id.substr(0, id.find('\n'));
                run("windowfocus --sync " + id);
                return true;
            }
            pause_ms(200);
        }
        return false;
    }
    // The window as shown, kept as a picture.
    void capture(const std::string& name) const {
        Image img;
        unsigned long w = map_x_find(x.display, "Solvar");
        if (w && map_x_capture(x.display, w, &img.w, &img.h, &img.rgba)) write_png(artifact_path(name), img);
    }
    // Until the menu panel on the right stands still with a selected (bright) button in it: the
    // menu is built and faded in, so the next key reaches it. The game may run slowly on a busy
    // machine, so this waits on what is shown rather than for a fixed time.
    bool settled(int ms = 10000) const {
        std::vector<uint8_t> last;
        for (int t = 0; t < ms; t += 250) {
            Image img;
            unsigned long w = map_x_find(x.display, "Solvar");
            if (w && map_x_capture(x.display, w, &img.w, &img.h, &img.rgba) && img.w == 640 && img.h == 480) {
                std::vector<uint8_t> panel;
                int run = 0, longest = 0;
                for (int y = 40; y < 360; ++y) {
                    for (int px = 480; px < 632; ++px) {
                        const uint8_t* p = img.at(px, y);
                        panel.push_back(static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3));
                    }
                    const uint8_t* b = img.at(490, y);
                    run = b[0] > 150 && b[1] > 150 && b[2] > 150 ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
                // Stars may twinkle behind the panel: a few changed pixels still count as still.
                int changed = 0;
                if (last.size() == panel.size())
                    for (size_t i = 0; i < panel.size(); ++i) changed += std::abs(panel[i] - last[i]) > 30;
                else
                    changed = 1 << 30;
                if (longest >= 20 && changed < 2000) return true;
                last = panel;
            }
            pause_ms(250);
        }
        return false;
    }
    // A key held long enough for the 60 Hz polling to see it, then released.
    void key(const char* name, int settle_ms = 500) const {
        settled();
        run(std::string("keydown ") + name);
        pause_ms(120);
        run(std::string("keyup ") + name);
        pause_ms(settle_ms);
    }
    // Return on the selected element until the file is there (or gone): a key the game missed
    // while it was busy is given again; once it has acted, nothing more is pressed.
    bool activate_until(const std::string& path, bool there) const {
        for (int attempt = 0; attempt < 3; ++attempt) {
            key("Return");
            if (wait_file(path, there, 10000)) return true;
        }
        return false;
    }
    // The close button, as the window manager would send it; then the game's clean-up runs.
    bool close(int ms) {
        for (int t = 0; t < ms; t += 200) {
            if (waitpid(pid, &status, WNOHANG) == pid) return ended = true;
            x_close_window(x.display, "Solvar");
            pause_ms(200);
        }
        return false;
    }
};

std::string unpacked(const std::string& path) {
    std::vector<uint8_t> b;
    if (!store_read(path.c_str(), 1 << 16, &b)) return "";
    return std::string(b.begin(), b.end());
}

// A table of ten pilots of our own, as the unpacked content of a high-score file.
std::string table_of_pilots() {
    std::string t;
    for (int i = 0; i < 10; ++i) {
        std::string name = "PILOT " + std::to_string(i);
        name.resize(11, '\0');
        uint32_t score = 90000 - 7000 * i;
        t += name + std::string(1, static_cast<char>(5 - i / 2));
        for (int s = 24; s >= 0; s -= 8) t += static_cast<char>(score >> s);
    }
    t += std::string(10, '\0') + "0123456789ABCDEF";
    return t;
}

}  // namespace

TEST(SavedGameEndToEnd, SaveExitFromTheMapThenLoadGameInASecondStart) {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, nullptr), 0);  // to read the packed files
    scores_x_ignore_errors();
    XServer x;
    ASSERT_FALSE(x.display.empty());
    TempDir dir(false);
    std::string cmd = "cp '" SOLVAR_BINARY_DIR "/solvar' '" + dir.path + "/' && cp -r '" SOLVAR_BINARY_DIR
                      "/resource' '" + dir.path + "/'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    const std::string game_qar = dir.file("resource/game.qar"), snapshot = dir.file("resource/snapshot.qar");
    std::remove(game_qar.c_str());
    std::remove(snapshot.c_str());
    write_file(game_qar, "slh." + table_of_pilots());
    // The first run's difficulty menu starts on TUTORIAL with EASY below it; no mouse, no sound.
    write_file(dir.file("system.cfg"),
               "[System]\nSkipIntro = 1\nFirstRun = 1\nLogging = 1\n[Audio]\nEnable = 0\n[Controls]\nUseMouse = 0\n");
    mkdir(dir.file("bin").c_str(), 0755);
    write_file(dir.file("bin/xmessage"),
               "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> \"" + dir.file("boxes.txt") + "\"\n");
    chmod(dir.file("bin/xmessage").c_str(), 0755);

    std::string first_run, first_table;
    {
        Game g(x, dir);
        ASSERT_TRUE(g.focus(30000)) << read_file(dir.file("output.txt"));
        g.key("Return");  // NEW GAME
        g.key("Down");    // TUTORIAL -> EASY
        g.key("Return", 1500);
        EXPECT_TRUE(wait_map(dir, 30000));
        pause_ms(1500);
        g.settled();
        g.capture("e2e_scores_map.png");
        g.key("Escape");  // the map's back element: the give-up question, NO preselected
        g.key("Down");    // SAVE/EXIT
        g.settled();
        g.capture("e2e_scores_save_exit.png");
        ASSERT_TRUE(g.activate_until(snapshot, true)) << read_file(dir.file("system.log"));
        ASSERT_TRUE(g.close(20000));
        EXPECT_TRUE(WIFEXITED(g.status));
        first_run = unpacked(snapshot);
        first_table = unpacked(game_qar);
    }
    std::string log = read_file(dir.file("system.log"));
    EXPECT_NE(log.find("Game saved successfully."), std::string::npos) << log;
    ASSERT_EQ(first_run.size(), 78u);
    ASSERT_EQ(first_table.size(), 186u);
    // The run as a new game on EASY leaves it: rank 0, score 0, difficulty 1, 3 lives, world 1,
    // two continues, the single shot.
    EXPECT_EQ(first_run.substr(0, 9), std::string("\0\0\0\0\0\0\0\0\x01", 9));
    EXPECT_EQ(first_run.substr(9, 4), std::string("\0\0\0\x03", 4));
    EXPECT_EQ(first_run[39], 0);
    EXPECT_EQ(first_run.substr(40, 4), std::string("\0\0\0\x02", 4));
    EXPECT_EQ(first_run[56], 1);
    // The table came through the first run unchanged, and carries the saved game's token.
    EXPECT_EQ(first_table.substr(0, 160), table_of_pilots().substr(0, 160));
    EXPECT_EQ(first_table.substr(170), first_run.substr(62));

    std::string second_run, second_table;
    {
        Game g(x, dir);
        ASSERT_TRUE(g.focus(30000)) << read_file(dir.file("output.txt"));
        g.key("Down");  // NEW GAME -> LOAD GAME, there while a saved game exists
        g.settled();
        g.capture("e2e_scores_load_game.png");
        EXPECT_TRUE(g.activate_until(snapshot, false)) << "the loaded saved game is still there";
        EXPECT_TRUE(wait_map(dir, 30000));
        pause_ms(1500);
        g.settled();
        g.capture("e2e_scores_loaded_map.png");
        // Saved again from the map it was loaded onto: the same run.
        g.key("Escape");
        g.key("Down");
        ASSERT_TRUE(g.activate_until(snapshot, true)) << read_file(dir.file("system.log"));
        ASSERT_TRUE(g.close(20000));
        second_run = unpacked(snapshot);
        second_table = unpacked(game_qar);
    }
    log = read_file(dir.file("system.log"));
    for (const char* bad : {"Unable to load saved game", "Unable to proceed", "Unable to save", "removal"})
        EXPECT_EQ(log.find(bad), std::string::npos) << log;
    EXPECT_EQ(log.find("Game saved successfully."), log.rfind("Game saved successfully.")) << "one save a run";
    ASSERT_EQ(second_run.size(), 78u);
    EXPECT_EQ(second_run.substr(0, 62), first_run.substr(0, 62)) << "score, lives, world ... as saved";
    EXPECT_NE(second_run.substr(62), first_run.substr(62)) << "a new token";
    EXPECT_EQ(second_table.substr(0, 160), first_table.substr(0, 160));
    EXPECT_EQ(read_file(dir.file("boxes.txt")), "");
}
