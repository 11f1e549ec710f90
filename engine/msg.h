// The message log: every progress line, warning, error and fatal failure goes through msg_output.
#pragma once
#include <cstdint>
#include <cstdio>

enum MsgLevel : uint8_t { MSG_INFO = 0, MSG_ERROR = 1, MSG_FATAL = 2 };

extern FILE* g_log_file;

// Formats into 1024 bytes (longer texts are cut), logs "%d: %s" when logging is on, shows a box
// from MSG_ERROR up, and at MSG_FATAL cleans up the game and the engine and exits with code 1.
void msg_output(uint8_t level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A MSG_INFO line written only at verbose logging (Logging 2).
void msg_verbose(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
