#include "support/xserver.h"

#include <X11/Xlib.h>
#include <fcntl.h>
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

static pid_t start_server(int depth, std::string* display) {
    // A display number of our own choosing, spread by process id so that test programs running
    // side by side do not reach for the same one (the end-to-end tests use 300..899 the same way).
    static int attempt = 0;
    int number = 1000 + (static_cast<int>(getpid()) * 7 + 131 * attempt++) % 900;
    std::string name = ":" + std::to_string(number);
    std::string screen = "1024x768x" + std::to_string(depth);
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("LD_PRELOAD");  // the server needs none of the test programs' preloads
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        // and its output too: a server left behind must not hold the test runner's pipe open
        dup2(devnull, 1);
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0) *display = name;
    return pid;
}

PrivateXServer::PrivateXServer(int depth) {
    for (int attempt = 0; attempt < 3 && display.empty(); attempt++) {
        pid = start_server(depth, &display);
        if (!display.empty() && !wait_ready(display, depth, depth >= 16, 10000)) {
            stop();
            display.clear();
        }
    }
}

void PrivateXServer::stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

PrivateXServer::~PrivateXServer() { stop(); }
