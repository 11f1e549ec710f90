/*
 * Every message is formatted once, then logged when logging is on. Messages above MSG_INFO are
 * also shown in a box, and a fatal one ends the process after cleaning up.
 */
#include "engine/msg.h"

#include <allegro.h>
#include <cstdarg>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "game/game.h"

FILE* g_log_file = nullptr;

static void msg_vout(uint8_t level, const char* fmt, va_list ap) {
    char text[1024];
    vsnprintf(text, sizeof text, fmt, ap);
    if (g_cfg_logging != LOGGING_OFF && g_log_file) {
        // The level number is written before each line, so the log tells info, error and fatal
        // lines apart.
        fprintf(g_log_file, "%u: %s", static_cast<unsigned>(level), text);
        fflush(g_log_file);
    }
    if (level != MSG_INFO) plat_message_box(text);
    if (level == MSG_FATAL) {
        // A second fatal message while the clean-up runs ends the process at once,
        // instead of cleaning up twice.
        static bool s_in_fatal = false;
        if (!s_in_fatal) {
            s_in_fatal = true;
            game_cleanup();
            engine_exit();
        }
        // Even the nested fatal case ends with exit(1), so a fatal message never returns to its
        // caller.
        exit(1);
    }
}

void msg_output(uint8_t level, const char* fmt, ...) {
    if (!fmt) {
        // A null format is reported as an error of its own rather than handed to vsnprintf.
        msg_output(MSG_ERROR, "Invalid format string for message output.\n");
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    msg_vout(level, fmt, ap);
    va_end(ap);
}

void msg_verbose(const char* fmt, ...) {
    // The check comes before va_start, so verbose calls cost almost nothing when verbose logging
    // is off.
    if (g_cfg_logging != LOGGING_VERBOSE) return;
    va_list ap;
    va_start(ap, fmt);
    msg_vout(MSG_INFO, fmt, ap);
    va_end(ap);
}
