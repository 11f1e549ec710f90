/*
 * Checks msg_output and msg_verbose against the log file and the message box list. Each logged
 * line is prefixed with its level number and a colon, and errors also reach g_test_boxes. Verbose
 * lines reach the log only at the verbose setting, and a fatal message runs the engine's shutdown
 * and exits with 1. LogTest keeps g_log_file and g_cfg_logging in step: open_log sets both, and
 * close_log closes and resets both before reading the file, so output is flushed when checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/msg.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "support/support.h"

namespace {

struct LogTest : testing::Test {
    TempDir dir;
    void SetUp() override { g_test_boxes.clear(); }
    void open_log(uint8_t mode) {
        g_cfg_logging = mode;
        // plat_open_write takes a bare name, so system.log is opened relative to the working
        // directory, the same path read_file reads later.
        g_log_file = plat_open_write("system.log");
    }
    std::string close_log() {
        if (g_log_file) fclose(g_log_file);
        g_log_file = nullptr;
        g_cfg_logging = 0;
        return read_file("system.log");
    }
};

}  // namespace

TEST_F(LogTest, LevelsLinesAndBoxes) {
    open_log(LOGGING_ON);
    msg_output(MSG_INFO, "Settings saved.\n");
    msg_output(MSG_ERROR, "Bad %s %d.\n", "thing", 7);
    msg_verbose("hidden\n");
    // Info and error lines log as 0 and 1, and the verbose line is dropped at LOGGING_ON. Only the
    // error produced a box, and its text has no level prefix.
    EXPECT_EQ(close_log(), "0: Settings saved.\n1: Bad thing 7.\n");
    ASSERT_EQ(g_test_boxes.size(), 1u);
    EXPECT_EQ(g_test_boxes[0], "Bad thing 7.\n");
}

TEST_F(LogTest, VerboseLinesOnlyAtTwo) {
    open_log(LOGGING_VERBOSE);
    msg_verbose("   Debug I: (%s)\n", "x");
    EXPECT_EQ(close_log(), "0:    Debug I: (x)\n");
    EXPECT_TRUE(g_test_boxes.empty());
}

TEST_F(LogTest, LoggingOffWritesNothingButStillShowsBoxes) {
    g_cfg_logging = LOGGING_OFF;
    FILE* f = fopen("system.log", "w");
    // The handle is set directly rather than through open_log, so the file stays open while
    // logging is off.
    g_log_file = f;
    msg_output(MSG_ERROR, "Shown anyway.\n");
    fclose(f);
    g_log_file = nullptr;
    EXPECT_EQ(read_file("system.log"), "");
    ASSERT_EQ(g_test_boxes.size(), 1u);
}

TEST_F(LogTest, LongTextIsCutAt1023) {
    open_log(LOGGING_ON);
    std::string big(2000, 'x');
    msg_output(MSG_INFO, "%s", big.c_str());
    std::string log = close_log();
    // The formatted text is cut to 1023 characters and no line end is added, so the log holds the
    // prefix and 1023 x's with nothing after.
    EXPECT_EQ(log, "0: " + std::string(1023, 'x'));
}

TEST_F(LogTest, NullFormatReportsItself) {
    open_log(LOGGING_ON);
    const char* none = nullptr;
    // A null format is not printed; an error-level line naming the fault is logged and boxed
    // instead.
    msg_output(MSG_INFO, none);
    EXPECT_EQ(close_log(), "1: Invalid format string for message output.\n");
    ASSERT_EQ(g_test_boxes.size(), 1u);
    EXPECT_EQ(g_test_boxes[0], "Invalid format string for message output.\n");
}

static void fatal_child() {
    g_cfg_logging = LOGGING_ON;
    g_log_file = fopen("system.log", "w");
    msg_output(MSG_FATAL, "Fatal failure. OpenGL initialization failed.\n");
    _exit(99);  // not reached: the fatal level exits with 1
}

TEST_F(LogTest, FatalCleansUpAndExitsWithOne) {
    write_file("keep.bin", std::string("\x01\x02\x03", 3));
    std::string out;
    // The fatal message is raised in a child so its exit does not end the test run; out carries
    // the child's output for the failure message.
    EXPECT_EQ(run_in_child(fatal_child, &out), 1) << out;
    std::string log = read_file("system.log");
    EXPECT_EQ(log.rfind("2: Fatal failure. OpenGL initialization failed.\n", 0), 0u) << log;
    const char* order[] = {"0: Cleaning game..\n", "0: Game cleaned.\n", "0: Exiting engine..\n",
                           "0: Timers uninitialized.\n", "0: OpenGL uninitialized.\n",
                           "0: Core uninitialized.\n", "0: Solvar exited.\n"};
    size_t at = 0;
    for (const char* line : order) {
        // Each cleanup line must come at or after the previous match; starting the search there
        // works because no two expected lines are equal.
        size_t p = log.find(line, at);
        ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << log;
        at = p;
    }
}

namespace {

void open_fifo_log() {
    alarm(30);  // an open that waits ends the child by SIGALRM
    // Exit code 3 means the open succeeded and 0 that it failed at once; an open that blocks is
    // ended by the alarm instead.
    _exit(plat_open_write("system.log") ? 3 : 0);
}

}  // namespace

// The log is cut, or the file a link of the runner's leads to written; a FIFO at its name with
// nobody reading it fails the open instead of holding up the start for ever (find_test.cpp: no
// FIFO, read or not, device or folder is ever the log).
TEST_F(LogTest, TheLogOpensAsBeforeButNeverWaitsOnAFifo) {
    // An existing log is truncated, not appended to.
    write_file("system.log", "an earlier run's log\n");
    FILE* f = plat_open_write("system.log");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    std::fclose(f);
    EXPECT_EQ(read_file("system.log"), "new\n");
    unlink("system.log");
    TempDir elsewhere(false);
    // A symbolic link at the log's name is followed, and its target is the file written.
    ASSERT_EQ(symlink(elsewhere.file("kept.log").c_str(), "system.log"), 0);
    f = plat_open_write("system.log");
    ASSERT_NE(f, nullptr);
    std::fputs("through the link\n", f);
    std::fclose(f);
    EXPECT_EQ(read_file(elsewhere.file("kept.log")), "through the link\n");
    unlink("system.log");
    // A FIFO with no reader must make plat_open_write fail rather than block.
    ASSERT_EQ(mkfifo("system.log", 0644), 0);
    EXPECT_EQ(run_in_child(open_fifo_log), 0) << "opened (3) or waited (-14)";
    unlink("system.log");
}
