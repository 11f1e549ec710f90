#include "support/xserver.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// Ready once the display accepts a connection with a screen of our depth and, when asked, GLX.
static bool wait_ready(const std::string& display, int depth, bool need_glx, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        Display* d = XOpenDisplay(display.c_str());
        if (d) {
            int op, ev, err;
            bool glx = XQueryExtension(d, "GLX", &op, &ev, &err);
            bool ours = DefaultDepth(d, DefaultScreen(d)) == depth;
            XCloseDisplay(d);
            if (!ours) return false;
            if (glx || !need_glx) return true;
        }
        usleep(50 * 1000);
    }
    return false;
}

// The server picks a free display number itself and writes it to a pipe (-displayfd): two
// servers started side by side never end up on one number, and no test talks to another's.
static pid_t start_server(int depth, std::string* display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::string screen = "1024x768x" + std::to_string(depth);
    std::string fd = std::to_string(fds[1]);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        unsetenv("LD_PRELOAD");  // the server needs none of the test programs' preloads
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        // and its output too: a server left behind must not hold the test runner's pipe open
        dup2(devnull, 1);
        // -noreset: by default the server resets whenever its last client leaves, and refuses
        // connections meanwhile; the readiness probe, or a game that just ended, would then make
        // the next connection (the test's, the next game's OpenGL start-up) fail now and then.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    // A loaded machine may take a while to start a server; one that never answers is given up.
    struct pollfd p = {fds[0], POLLIN, 0};
    char c;
    while (pid > 0 && poll(&p, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (pid > 0 && !number.empty()) *display = ":" + number;
    return pid;
}

PrivateXServer::PrivateXServer(int depth) {
    for (int attempt = 0; attempt < 3 && display.empty(); attempt++) {
        pid = start_server(depth, &display);
        if (display.empty() || !wait_ready(display, depth, depth >= 16, 30000)) {
            stop();
            display.clear();
        }
    }
}

void PrivateXServer::stop() {
    if (pid > 0) {
        // Xvfb can miss a SIGTERM that lands just before it goes back to waiting for clients (it
        // then sleeps until something wakes it, seen here once in a few hundred stops): ask again
        // every half second, and after ten seconds end it.
        bool ended = false;
        for (int i = 0; i < 20 && !ended; ++i) {
            kill(pid, SIGTERM);
            for (int j = 0; j < 50 && !ended; ++j) {
                ended = waitpid(pid, nullptr, WNOHANG) != 0;
                if (!ended) usleep(10000);
            }
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    pid = -1;
}

PrivateXServer::~PrivateXServer() { stop(); }
