// Sound containers: music tracks and effects loaded by name from their archives, kept in two named
// lists, fed and faded once per logic tick.
#include "engine/snd.h"

#include <allegro.h>
#include <alsa/asoundlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/msg.h"
#include "engine/qar.h"
#include "engine/settings.h"

ListNode* g_snd_music = nullptr;
ListNode* g_snd_sfx = nullptr;
char* g_snd_current_music = nullptr;
uint8_t g_snd_music_off = 0;
uint8_t g_snd_installed = 0;

namespace {

// The volume rule: the setting's share of the level, truncated, and never outside what the
// library takes (a hand-edited setting may hold anything).
int32_t scaled_volume(int32_t setting, int32_t level) {
    int32_t v = static_cast<int32_t>(setting / 255.0f * level);
    return std::clamp<int32_t>(v, 0, 255);
}

int32_t music_volume(const SoundContainer* c) { return scaled_volume(g_cfg_music_vol, c->volume); }
int32_t sfx_volume(const SoundContainer* c) { return scaled_volume(g_cfg_sound_vol, c->volume); }

bool is_playing(const SoundContainer* c) { return c->flags & SND_PLAYING; }

SoundContainer* container_of(ListNode* n) { return static_cast<SoundContainer*>(n->data); }

uint32_t read_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The archive reader ends the program on a damaged archive, which suits pictures but not sounds:
// a sound archive is checked in full first (table, and every item inflating within its declared
// size), so a bad one only loses its sound.
bool sound_archive_intact(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    std::vector<uint8_t> file;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) file.insert(file.end(), chunk, chunk + n);
    bool read_error = ferror(f);
    fclose(f);
    if (read_error || file.size() < 12 || memcmp(file.data(), "QAR0", 4) != 0) return false;
    int64_t count = static_cast<int32_t>(read_le32(&file[4]));
    if (count <= 0 || 8 + 8 * count + 4 > static_cast<int64_t>(file.size())) return false;
    std::vector<uint8_t> out;
    for (int64_t i = 0; i < count; i++) {
        int64_t start = static_cast<int32_t>(read_le32(&file[8 + 8 * i]));
        int64_t size = static_cast<int32_t>(read_le32(&file[12 + 8 * i]));
        int64_t end = static_cast<int32_t>(read_le32(&file[16 + 8 * i]));
        if (start < 0 || end < start || end > static_cast<int64_t>(file.size())) return false;
        if (size < 0 || size > QAR_MAX_ITEM_SIZE || size > (end - start) * 1032 + 64) return false;
        out.resize(static_cast<size_t>(std::max<int64_t>(size, 1)));
        uLongf out_len = static_cast<uLongf>(size);
        if (uncompress(out.data(), &out_len, &file[start], static_cast<uLong>(end - start)) != Z_OK) return false;
    }
    return true;
}

// ALSA prints its own errors on the console while the library's driver looks for a device: on a
// machine without a sound card a page of them at every start, though the game runs silent as it
// should. They go to the log at the verbose level instead, in ALSA's own words.
void alsa_error_to_log(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (err)
        msg_verbose("ALSA lib %s:%d:(%s) %s: %s\n", file, line, function, text, snd_strerror(err));
    else
        msg_verbose("ALSA lib %s:%d:(%s) %s\n", file, line, function, text);
}

}  // namespace

int32_t snd_init() {
    snd_clear_all();
    g_snd_music = nullptr;
    g_snd_sfx = nullptr;
    if (!g_cfg_audio_enable) return 1;
    // Every clip is a stream with a voice of its own: tracks fading out, one stream per effect
    // name, and every track asked for while the music volume is 0. With the driver's default of
    // 8 voices the library takes a voice from a playing stream (the music first), which then
    // stalls for good; a voice for each possible stream avoids that. A driver that cannot mix
    // that many gets its own default.
    reserve_voices(64, -1);
    snd_lib_error_set_handler(alsa_error_to_log);
    int installed = install_sound(DIGI_AUTODETECT, MIDI_NONE, "");
    if (installed == -1) {
        reserve_voices(-1, -1);
        installed = install_sound(DIGI_AUTODETECT, MIDI_NONE, "");
    }
    if (installed == -1) {
        msg_output(MSG_ERROR, "Unable to initialize sounds.\n");
        return 0;
    }
    if (!digi_driver || digi_driver->id == DIGI_NONE) {
        // Without a sound device the library falls back to its silent driver, whose streams are
        // never drained: run silent instead of feeding them.
        remove_sound();
        msg_output(MSG_INFO, "No sound device found, the game runs silent.\n");
        return 1;
    }
    g_snd_installed = 1;
    msg_output(MSG_INFO, "Sounds initialized.\n");
    return 1;
}

void snd_exit() {
    msg_verbose("Sounds: exit triggered.\n");
    snd_set_current_music(nullptr);
    msg_verbose("Clearing sound memory..\n");
    snd_clear_all();
    msg_verbose("Removing sounds..\n");
    if (g_snd_installed) remove_sound();
    g_snd_installed = 0;
    msg_output(MSG_INFO, "Sounds uninitialized.\n");
}

void snd_clear_all() {
    for (ListNode** list : {&g_snd_music, &g_snd_sfx}) {
        while (*list) {
            SoundContainer* c = container_of(*list);
            if (!c) {  // never stored so, but never loop on it either
                *list = list_remove(*list, *list);
                continue;
            }
            if (is_playing(c)) snd_halt(c);
            snd_container_free(c);
        }
    }
    snd_set_current_music(nullptr);
}

SoundContainer* snd_container_new(const char* name, int sfx) {
    SoundContainer* c = new (std::nothrow) SoundContainer;
    ListNode* node = c ? list_node_new(name, c) : nullptr;
    if (!node) {
        delete c;
        msg_verbose("Unable to allocate a sound container.\n");
        return nullptr;
    }
    if (sfx)
        g_snd_sfx = list_push_front(g_snd_sfx, node);
    else
        g_snd_music = list_push_front(g_snd_music, node);
    return c;
}

void snd_container_free(SoundContainer* c) {
    if (!c) {
        msg_verbose("Invalid sound container given for destruction.\n");
        return;
    }
    // Removing a node frees it.
    if (ListNode* n = list_find_data(g_snd_music, c))
        g_snd_music = list_remove(g_snd_music, n);
    else if (ListNode* m = list_find_data(g_snd_sfx, c))
        g_snd_sfx = list_remove(g_snd_sfx, m);
    if (c->clip) {
        snd_halt(c);
        ogg_destroy(c->clip);
    }
    free(c->data);
    delete c;
}

SoundContainer* snd_load(const char* name, int sfx) {
    SoundContainer* c = snd_container_new(name, sfx);
    if (!c) {
        msg_output(MSG_INFO, "Could not create a sound structure!\n");
        return nullptr;
    }
    packfile_password(nullptr);
    char path[256];
    snprintf(path, sizeof path, sfx ? "resource/sfx/%s.qar" : "resource/music/%s.qar", name ? name : "");
    if (!res_verify_file(path) || !sound_archive_intact(path)) {
        msg_output(MSG_INFO, "Sound file missing or damaged (%s).\n", path);
        snd_container_free(c);
        return nullptr;
    }
    if (QarArchive* archive = qar_open(path)) {
        if (archive[0].kind == QAR_ITEM_RAW && archive[0].data) {
            c->data = static_cast<uint8_t*>(archive[0].data);
            archive[0].data = nullptr;
            c->clip = ogg_open_mem(c->data, archive[0].unpacked_size);
        }
        qar_close(archive);
    }
    if (!c->data || !c->clip) {
        msg_output(MSG_INFO, "OGG data loading failed!\n");
        snd_container_free(c);
        return nullptr;
    }
    return c;
}

static void (*s_play_observer)(const char*, int) = nullptr;
void snd_set_play_observer(void (*fn)(const char*, int)) { s_play_observer = fn; }

SoundContainer* snd_play(const char* name, int sfx) {
    if (s_play_observer) s_play_observer(name, sfx);
    if (!g_snd_installed) return nullptr;
    ListNode* found = list_find_name(sfx ? g_snd_sfx : g_snd_music, name);
    if (!sfx) {
        for (ListNode* n = g_snd_music; n; n = n->next) snd_stop(container_of(n), 0);
    }
    SoundContainer* c = found ? container_of(found) : snd_load(name, sfx);
    if (!c) return nullptr;
    if (!sfx) snd_set_current_music(name);
    snd_start(c, sfx);
    return c;
}

void snd_start(SoundContainer* c, int sfx) {
    if (!c) {
        msg_verbose("Unable sound container given for playback.\n");
        return;
    }
    if (sfx) {
        if (is_playing(c)) {
            ogg_stop(c->clip);
            ogg_rewind(c->clip);
        }
        ogg_play_ex(c->clip, SND_BUFFER_BYTES, scaled_volume(g_cfg_sound_vol, 255), SND_PAN, SND_SPEED, 0);
        c->flags = SND_PLAYING;
        return;
    }
    if (!is_playing(c)) {
        ogg_play_ex(c->clip, SND_BUFFER_BYTES, 0, SND_PAN, SND_SPEED, 1);
    } else {
        ogg_stop(c->clip);
        ogg_rewind(c->clip);
        ogg_play_ex(c->clip, SND_BUFFER_BYTES, music_volume(c), SND_PAN, SND_SPEED, 1);
    }
    c->flags = SND_PLAYING | SND_FADE_IN;
}

void snd_stop(SoundContainer* c, int halt) {
    if (!c) {
        msg_verbose("Unable sound container given for stop.\n");
        return;
    }
    if (!is_playing(c)) return;
    if (halt)
        snd_halt(c);
    else
        c->flags = SND_PLAYING | SND_FADE_OUT_FAST;
}

void snd_halt(SoundContainer* c) {
    if (!c) {
        msg_verbose("Unable sound container given for halt.\n");
        return;
    }
    if (!is_playing(c)) return;
    ogg_stop(c->clip);
    c->flags = 0;
    c->volume = 0;
}

void snd_halt_list(int sfx) {
    for (ListNode* n = sfx ? g_snd_sfx : g_snd_music; n; n = n->next) snd_halt(container_of(n));
}

void snd_set_current_music(const char* name) {
    free(g_snd_current_music);
    g_snd_current_music = name ? string_dup(name) : nullptr;
}

void snd_resume_music() {
    if (!g_snd_current_music) return;
    for (ListNode* n = g_snd_music; n; n = n->next) snd_stop(container_of(n), 0);
    ListNode* found = list_find_name(g_snd_music, g_snd_current_music);
    SoundContainer* c = found ? container_of(found) : snd_load(g_snd_current_music, 0);
    if (c) snd_start(c, 0);
}

void snd_fade_music() {
    for (ListNode* n = g_snd_music; n; n = n->next) {
        SoundContainer* c = container_of(n);
        if (is_playing(c)) c->flags = SND_PLAYING | SND_FADE_OUT_SLOW;
    }
}

void snd_update() {
    if (g_cfg_music_vol != 0) {
        for (ListNode* n = g_snd_music, *next; n; n = next) {
            next = n->next;
            SoundContainer* c = container_of(n);
            if (is_playing(c)) ogg_poll(c->clip);
            if (c->flags & SND_FADE_IN) {
                c->volume += 10;
                if (c->volume > 255) {
                    c->volume = 255;
                    c->flags = SND_PLAYING;
                }
                ogg_adjust(c->clip, music_volume(c), SND_PAN, SND_SPEED, 1);
            } else if (c->flags & (SND_FADE_OUT_FAST | SND_FADE_OUT_SLOW)) {
                c->volume -= (c->flags & SND_FADE_OUT_FAST) ? 10 : 2;
                if (c->volume < 0) {
                    snd_halt(c);
                    snd_container_free(c);
                } else {
                    ogg_adjust(c->clip, music_volume(c), SND_PAN, SND_SPEED, 1);
                }
            }
        }
    }
    if (g_cfg_sound_vol != 0) {
        for (ListNode* n = g_snd_sfx; n; n = n->next) {
            SoundContainer* c = container_of(n);
            if (is_playing(c) && ogg_poll(c->clip) != 0) snd_stop(c, 1);
            if (c->flags & SND_FADE_IN) {
                c->volume += 10;
                if (c->volume > 255) {
                    c->volume = 255;
                    c->flags = SND_PLAYING;
                }
                ogg_adjust(c->clip, sfx_volume(c), SND_PAN, SND_SPEED, 0);
            } else if (c->flags & (SND_FADE_OUT_FAST | SND_FADE_OUT_SLOW)) {
                c->volume -= (c->flags & SND_FADE_OUT_FAST) ? 10 : 2;
                if (c->volume < 0)
                    snd_halt(c);
                else
                    ogg_adjust(c->clip, sfx_volume(c), SND_PAN, SND_SPEED, 0);
            }
        }
    }
}

void snd_apply_volumes() {
    if (g_cfg_music_vol != 0) {
        if (g_snd_music_off) {
            snd_resume_music();
            g_snd_music_off = 0;
        }
        for (ListNode* n = g_snd_music; n; n = n->next) {
            SoundContainer* c = container_of(n);
            if (is_playing(c)) ogg_adjust(c->clip, music_volume(c), SND_PAN, SND_SPEED, 1);
        }
    } else {
        snd_halt_list(0);
        g_snd_music_off = 1;
    }
    if (g_cfg_sound_vol != 0) {
        // An effect plays at the full level it started with; its container level stays 0.
        for (ListNode* n = g_snd_sfx; n; n = n->next) {
            SoundContainer* c = container_of(n);
            if (is_playing(c)) ogg_adjust(c->clip, scaled_volume(g_cfg_sound_vol, 255), SND_PAN, SND_SPEED, 0);
        }
    } else {
        snd_halt_list(1);
    }
}
