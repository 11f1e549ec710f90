// A private virtual X server for a test program that opens a window.
#pragma once
#include <sys/types.h>

#include <string>

// A private Xvfb at the given depth (1024x768) on a display number it picks itself. It is used once
// it answers with a screen of that depth and, from 16 bits on, offers its OpenGL extension; a
// server that does not get there (no OpenGL extension, seen under load) is replaced, up to three
// times. `display` stays empty when none came up.
struct PrivateXServer {
    pid_t pid = -1;
    std::string display;
    explicit PrivateXServer(int depth);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    void stop();
};
