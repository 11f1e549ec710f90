// Ogg Vorbis clips: decoded from memory by libvorbisfile into the free buffers of a library audio
// stream, one buffer at a time, whenever the owner polls.
#include "engine/ogg.h"

#include <allegro.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

AUDIOSTREAM* lib_play(int samples, int bits, int stereo, int freq, int vol, int pan) {
    return play_audio_stream(samples, bits, stereo, freq, vol, pan);
}
void* lib_get_buffer(AUDIOSTREAM* s) { return get_audio_stream_buffer(s); }
void lib_free_buffer(AUDIOSTREAM* s) { free_audio_stream_buffer(s); }
void lib_stop(AUDIOSTREAM* s) { stop_audio_stream(s); }
void lib_adjust(AUDIOSTREAM* s, int vol, int pan, int speed, int loop) {
    adjust_sample(s->samp, vol, pan, speed, loop);
}

// The entries are in OggBackend's order: play, get_buffer, free_buffer, stop, adjust.
const OggBackend k_library_backend = {lib_play, lib_get_buffer, lib_free_buffer, lib_stop, lib_adjust};
// Every audio-stream call in this file goes through this copy; ogg_set_backend replaces it.
OggBackend g_backend = k_library_backend;

// Volumes and pans reach the library only within its range, whatever a settings file holds.
int clamp_byte(int32_t v) { return std::clamp<int32_t>(v, 0, 255); }

void fill_silence(void* buf, int32_t bytes) {
    uint16_t* w = static_cast<uint16_t*>(buf);
    // The buffer is prefilled with the unsigned midpoint, so any part the decoder leaves unwritten
    // plays as silence.
    for (int32_t i = 0; i < bytes / 2; i++) w[i] = OGG_SILENCE;
}

void halt_stream(OggClip* c) {
    if (c->autopoll) {
        // A block-fed stream starts with its clip, so either callback may be the one installed.
        remove_param_int(ogg_autopoll_cb, c);
        remove_param_int(oggstream_autopoll_cb, c);
    }
    // Clearing the stream is what makes the clip count as stopped, so ogg_play_ex can start it
    // again.
    g_backend.stop(c->stream);
    c->stream = nullptr;
}

// Opens the decoder state of a clip whose fields are set; channels above two are refused, since
// the stream would take every extra channel for a further sample.
bool read_info(OggClip* c) {
    vorbis_info* vi = ov_info(&c->vf, -1);
    if (!vi || vi->channels < 1 || vi->channels > 2) return false;
    // Only whether stereo is nonzero matters below; -1 is the value reported to callers.
    c->stereo = vi->channels > 1 ? -1 : 0;
    c->frequency = static_cast<int32_t>(vi->rate);
    return true;
}

int32_t start_stream(OggClip* c, int32_t len, int32_t vol, int32_t pan, int32_t speed, void (*autopoll_cb)(void*)) {
    if (len < OGG_MIN_BUFFER) return -1;
    // A frame takes 4 bytes in stereo and 2 in mono. For 8190 bytes in stereo that gives 2047
    // samples, and buffer_bytes becomes 8188, cut down to whole frames.
    int32_t samples = c->stereo ? len / 4 : len / 2;
    AUDIOSTREAM* s = g_backend.play(samples, 16, c->stereo ? 1 : 0, c->frequency, clamp_byte(vol), clamp_byte(pan));
    if (!s) return -1;
    c->stream = s;
    c->buffer_bytes = c->stereo ? samples * 4 : samples * 2;
    // 1000 is normal speed, which play_audio_stream already gives; any other speed needs a second
    // call.
    if (speed != 1000) g_backend.adjust(s, clamp_byte(vol), clamp_byte(pan), speed, 1);
    // This clears a countdown left over from an earlier play that was stopped midway.
    c->end_countdown = 0;
    // The timer callback is installed only once a stream exists; before that, ogg_start_autopoll
    // just records the rate.
    if (c->autopoll) install_param_int(autopoll_cb, c, c->autopoll_rate);
    return 0;
}

// One poll of a playing clip; rewind chooses whether the decoder goes back to the start at the end
// of the data (clips) or stays there (block-fed streams).
int32_t poll_clip(OggClip* c, bool rewind) {
    if (!c->stream) return -1;
    void* buf = g_backend.get_buffer(c->stream);
    // A null buffer means the stream wants no data yet.
    if (!buf) return 0;
    fill_silence(buf, c->buffer_bytes);
    // After the data ends, two more polls each queue a silent buffer before the stream stops: the
    // countdown goes 2, then 1 (returns 0), then 0 (halts and returns 1). This lets the last
    // decoded audio play out.
    if (!c->loop && c->end_countdown > 0) {
        g_backend.free_buffer(c->stream);
        if (--c->end_countdown > 0) return 0;
        halt_stream(c);
        return 1;
    }
    char* out = static_cast<char*>(buf);
    int32_t filled = 0;
    bool empty_pass = false;  // reached the end with nothing decoded since the last time
    while (filled < c->buffer_bytes) {
        int section = c->section;
        // The decoder is asked for little-endian, 16-bit unsigned words, matching OGG_SILENCE. The
        // section goes through a local int because the field is int32_t.
        long n = ov_read(&c->vf, out + filled, c->buffer_bytes - filled, 0, 2, 0, &section);
        c->section = section;
        // OV_HOLE reports a gap in the data; decoding carries on past it.
        if (n == OV_HOLE) continue;
        if (n < 0) {
            // The buffer is handed back first, holding what was decoded plus silence, and only
            // then is the stream stopped.
            g_backend.free_buffer(c->stream);
            halt_stream(c);
            if (rewind) ov_raw_seek(&c->vf, 0);
            return -2;
        }
        if (n == 0) {
            // Block-fed streams cannot seek, so only clips go back to the start.
            if (rewind) ov_raw_seek(&c->vf, 0);
            // A looping clip keeps filling the same buffer from the start of its data.
            if (c->loop && rewind) {
                // A looping stream without a single sample would go round for ever.
                if (empty_pass) {
                    g_backend.free_buffer(c->stream);
                    halt_stream(c);
                    return -2;
                }
                empty_pass = true;
                continue;
            }
            // This partial buffer is queued with silence after the decoded part, and the countdown
            // begins.
            g_backend.free_buffer(c->stream);
            c->end_countdown = 2;
            return 0;
        }
        // Any decoded data clears the flag, so only two ends in a row with nothing in between stop
        // the clip.
        empty_pass = false;
        filled += static_cast<int32_t>(n);
    }
    g_backend.free_buffer(c->stream);
    return 0;
}

}  // namespace

void ogg_set_backend(const OggBackend* backend) { g_backend = backend ? *backend : k_library_backend; }

size_t ogg_mem_read_cb(void* dst, size_t size, size_t count, void* source) {
    OggClip* c = static_cast<OggClip*>(source);
    if (size == 0 || count == 0) return 0;
    // avail is the bytes left after read_pos. Whole items only are copied: with 100 bytes,
    // read_pos at 90 and a request for 5 items of 4, avail is 10, count drops to 2 and 8 bytes are
    // copied.
    size_t avail = static_cast<size_t>(c->data_size - (c->read_pos - c->data_start));
    if (size * count > avail) count = avail / size;
    if (count == 0) return 0;
    memcpy(dst, c->read_pos, size * count);
    c->read_pos += size * count;
    return count;
}

int ogg_mem_seek_cb(void* source, ogg_int64_t offset, int origin) {
    OggClip* c = static_cast<OggClip*>(source);
    int64_t off = static_cast<int32_t>(offset);  // the low 32 bits
    int64_t target;
    switch (origin) {
        case SEEK_SET: target = off; break;
        case SEEK_CUR: target = (c->read_pos - c->data_start) + off; break;
        case SEEK_END: target = c->data_size + off; break;
        default: return -1;
    }
    // A target outside 0 to data_size is refused and leaves the position unchanged; the end itself
    // is allowed.
    if (target < 0 || target > c->data_size) return -1;
    c->read_pos = c->data_start + target;
    return 0;
}

int ogg_mem_close_cb(void* source) {
    OggClip* c = static_cast<OggClip*>(source);
    // The data is not owned, so closing only resets the position.
    c->read_pos = c->data_start;
    return 0;
}

long ogg_mem_tell_cb(void* source) {
    OggClip* c = static_cast<OggClip*>(source);
    return static_cast<long>(c->read_pos - c->data_start);
}

OggClip* ogg_open_mem(uint8_t* data, int32_t size) {
    // The data is read in place, not copied, so it must outlive the clip. A size of 0 passes here
    // and is left to the decoder to refuse.
    if (!data || size < 0) return nullptr;
    OggClip* c = new (std::nothrow) OggClip;
    if (!c) return nullptr;
    c->data_start = c->read_pos = data;
    c->data_size = size;
    ov_callbacks cb = {ogg_mem_read_cb, ogg_mem_seek_cb, ogg_mem_close_cb, ogg_mem_tell_cb};
    if (ov_open_callbacks(c, &c->vf, nullptr, 0, cb) < 0) {
        delete c;
        return nullptr;
    }
    // Streams with too many channels are refused here, after the decoder state exists, so that
    // state is cleared first.
    if (!read_info(c)) {
        ov_clear(&c->vf);
        delete c;
        return nullptr;
    }
    return c;
}

void ogg_destroy(OggClip* clip) {
    if (!clip) return;
    // Stopping first removes the timer callback and the stream, so nothing polls the decoder once
    // it is cleared.
    ogg_stop(clip);
    ov_clear(&clip->vf);
    delete clip;
}

int32_t ogg_play_ex(OggClip* clip, int32_t len, int32_t vol, int32_t pan, int32_t speed, int32_t loop) {
    if (!clip) return -1;
    // A clip that is already playing is not restarted, and its loop flag is not changed.
    if (clip->stream) return 0;
    if (start_stream(clip, len, vol, pan, speed, ogg_autopoll_cb) != 0) return -1;
    clip->loop = loop;
    return 0;
}

void ogg_stop(OggClip* clip) {
    if (clip && clip->stream) halt_stream(clip);
}

// The result is vorbisfile's: 0 on success, negative on failure.
int32_t ogg_rewind(OggClip* clip) { return clip ? ov_raw_seek(&clip->vf, 0) : -1; }

void ogg_adjust(OggClip* clip, int32_t vol, int32_t pan, int32_t speed, int32_t loop) {
    if (!clip || !clip->stream) return;
    // The settings only apply to a clip that is playing; a stopped clip ignores them.
    g_backend.adjust(clip->stream, clamp_byte(vol), clamp_byte(pan), speed, 1);
    clip->loop = loop;
}

int32_t ogg_poll(OggClip* clip) { return clip ? poll_clip(clip, true) : -1; }

// -1 means playing, 0 means not.
int32_t ogg_is_playing(OggClip* clip) { return clip && clip->stream ? -1 : 0; }

// ---- Operations the game does not use ----

OggClip* ogg_open_file(FILE* f) {
    if (!f) return nullptr;
    // The size is measured from the current position, which is then restored. If ftell fails, the
    // size stays 0 and byte seeks are refused.
    long here = ftell(f);
    long size = 0;
    if (here >= 0 && fseek(f, 0, SEEK_END) == 0) {
        size = ftell(f);
        fseek(f, here, SEEK_SET);
    }
    OggClip* c = new (std::nothrow) OggClip;
    if (!c) return nullptr;
    c->data_size = static_cast<int32_t>(size);
    // The decoder reads the FILE itself; data_start stays null, as the memory callbacks are not
    // used.
    if (ov_open(f, &c->vf, nullptr, 0) < 0) {
        delete c;
        return nullptr;
    }
    if (!read_info(c)) {
        ov_clear(&c->vf);  // closes the file, as a successful open hands it over
        delete c;
        return nullptr;
    }
    return c;
}

int32_t ogg_play(OggClip* clip, int32_t len, int32_t vol, int32_t pan) { return ogg_play_ex(clip, len, vol, pan, 1000, 0); }

SAMPLE* ogg_create_sample(OggClip* clip) {
    if (!clip) return nullptr;
    ogg_stop(clip);
    ogg_rewind(clip);
    ogg_int64_t total = ov_pcm_total(&clip->vf, -1);
    // Totals beyond the range of an int are refused, since create_sample takes an int length.
    if (total < 0 || total > 0x7fffffff) return nullptr;
    SAMPLE* spl = create_sample(16, clip->stereo ? 1 : 0, clip->frequency, static_cast<int>(total));
    if (!spl) return nullptr;
    long bytes = static_cast<long>(total) * (clip->stereo ? 4 : 2);
    // The sample is prefilled, so data that ends before the reported total leaves silence behind.
    fill_silence(spl->data, static_cast<int32_t>(bytes));
    long pos = 0;
    while (pos < bytes) {
        int section = clip->section;
        long n = ov_read(&clip->vf, static_cast<char*>(spl->data) + pos, static_cast<int>(bytes - pos), 0, 2, 0, &section);
        clip->section = section;
        if (n == OV_HOLE) continue;
        if (n < 0) {
            ogg_rewind(clip);
            destroy_sample(spl);
            return nullptr;
        }
        if (n == 0) break;
        pos += n;
    }
    // The clip is rewound on success too, so a later play starts from the beginning.
    ogg_rewind(clip);
    return spl;
}

// Milliseconds become a double number of seconds for ov_time_seek: 1500 gives 1.5.
int32_t ogg_seek_abs_msecs(OggClip* clip, int32_t msecs) { return clip ? ov_time_seek(&clip->vf, msecs / 1000.0) : -1; }
int32_t ogg_seek_abs_secs(OggClip* clip, int32_t secs) { return clip ? ov_time_seek(&clip->vf, secs) : -1; }
int32_t ogg_seek_abs_bytes(OggClip* clip, int32_t bytes) {
    // Byte seeks must land in 0 to data_size - 1.
    if (!clip || bytes < 0 || bytes >= clip->data_size) return -1;
    return ov_raw_seek(&clip->vf, bytes);
}
int32_t ogg_seek_rel_msecs(OggClip* clip, int32_t msecs) {
    return clip ? ov_time_seek(&clip->vf, ov_time_tell(&clip->vf) + msecs / 1000.0) : -1;
}
int32_t ogg_seek_rel_secs(OggClip* clip, int32_t secs) {
    return clip ? ov_time_seek(&clip->vf, ov_time_tell(&clip->vf) + secs) : -1;
}
int32_t ogg_seek_rel_bytes(OggClip* clip, int32_t bytes) {
    if (!clip) return -1;
    ogg_int64_t target = ov_raw_tell(&clip->vf) + bytes;
    if (target < 0 || target >= clip->data_size) return -1;
    return ov_raw_seek(&clip->vf, target);
}
// The seconds are multiplied by 1000 and truncated: 1.2345 s gives 1234.
int32_t ogg_pos_msecs(OggClip* clip) { return clip ? static_cast<int32_t>(ov_time_tell(&clip->vf) * 1000) : 0; }
int32_t ogg_pos_secs(OggClip* clip) { return clip ? static_cast<int32_t>(ov_time_tell(&clip->vf)) : 0; }
int32_t ogg_pos_bytes(OggClip* clip) { return clip ? static_cast<int32_t>(ov_raw_tell(&clip->vf)) : 0; }
int32_t ogg_length_msecs(OggClip* clip) { return clip ? static_cast<int32_t>(ov_time_total(&clip->vf, -1) * 1000) : 0; }
int32_t ogg_length_secs(OggClip* clip) { return clip ? static_cast<int32_t>(ov_time_total(&clip->vf, -1)) : 0; }
int32_t ogg_length_bytes(OggClip* clip) { return clip ? static_cast<int32_t>(ov_raw_total(&clip->vf, -1)) : 0; }
int32_t ogg_bitrate(OggClip* clip) { return clip ? static_cast<int32_t>(ov_bitrate(&clip->vf, -1)) : 0; }
// Always 16, since ov_read is asked for 2-byte words.
int32_t ogg_bits(OggClip*) { return 16; }
int32_t ogg_is_stereo(OggClip* clip) { return clip ? clip->stereo : 0; }
int32_t ogg_frequency(OggClip* clip) { return clip ? clip->frequency : 0; }

void* ogg_stream_buffer(OggClip* clip, int32_t* bytes) {
    if (!clip || !clip->stream) return nullptr;
    if (bytes) *bytes = clip->buffer_bytes;
    // This is the data of the stream's sample, not the buffer get_buffer hands out.
    return clip->stream->samp ? clip->stream->samp->data : nullptr;
}

int32_t ogg_get_loop(OggClip* clip) { return clip && clip->stream ? clip->loop : 0; }
void ogg_set_loop(OggClip* clip, int32_t loop) {
    if (clip && clip->stream) clip->loop = loop;
}
AUDIOSTREAM* ogg_audio_stream(OggClip* clip) { return clip ? clip->stream : nullptr; }

void ogg_start_autopoll(OggClip* clip, int32_t rate_ms) {
    if (!clip || clip->autopoll) return;
    clip->autopoll = 1;
    clip->autopoll_rate = rate_ms;
    // rate_ms is the timer period in milliseconds; the callback gets the clip as its parameter.
    if (clip->stream) install_param_int(ogg_autopoll_cb, clip, rate_ms);
}

void ogg_stop_autopoll(OggClip* clip) {
    if (!clip || !clip->autopoll) return;
    clip->autopoll = 0;
    if (clip->stream) remove_param_int(ogg_autopoll_cb, clip);
}

void ogg_autopoll_cb(void* clip) { ogg_poll(static_cast<OggClip*>(clip)); }

// ---- Block-fed streams ----

size_t oggstream_read_cb(void* dst, size_t size, size_t count, void* source) {
    OggStream* s = static_cast<OggStream*>(source);
    if (size == 0 || count == 0) return 0;
    size_t want = size * count, got = 0;
    uint8_t* out = static_cast<uint8_t*>(dst);
    while (got < want) {
        int32_t b = s->read_block;
        // left is what remains unread in the current block; 0 or less means that block has nothing
        // more to give.
        int32_t left = s->block_len[b] - s->read_off;
        if (left <= 0) {
            if (s->block_len[b] > 0) {  // used up: hand it back to the caller
                s->block_len[b] = 0;
                s->read_off = 0;
                // The used block gets length 0, which tells oggstream_get_block_buffer it may be
                // refilled. With 4096-byte blocks and 6000 bytes wanted, block 0 gives 4096 and
                // block 1 the other 1904, if it is full.
                s->read_block = b ^ 1;
                continue;
            }
            // An empty block with more data still to come is a shortage, not the end;
            // oggstream_poll checks this flag.
            if (!s->last) s->starved = 1;
            break;
        }
        size_t n = std::min<size_t>(static_cast<size_t>(left), want - got);
        memcpy(out + got, s->blocks[b] + s->read_off, n);
        s->read_off += static_cast<int32_t>(n);
        got += n;
    }
    s->total_read += static_cast<long>(got);
    // Only whole items are counted, as fread counts them.
    return got / size;
}

// A failed seek makes the decoder treat the data as unseekable, so poll_clip never rewinds it.
int oggstream_seek_cb(void*, ogg_int64_t, int) { return -1; }
int oggstream_close_cb(void*) { return 0; }
long oggstream_tell_cb(void*) { return 0; }

OggStream* oggstream_create(const uint8_t* first_block, int32_t block_size, int32_t last) {
    if (!first_block || block_size <= 0) return nullptr;
    OggStream* s = new (std::nothrow) OggStream;
    if (!s) return nullptr;
    s->blocks[0] = static_cast<uint8_t*>(malloc(block_size));
    s->blocks[1] = static_cast<uint8_t*>(malloc(block_size));
    if (!s->blocks[0] || !s->blocks[1]) {
        free(s->blocks[0]);
        free(s->blocks[1]);
        delete s;
        return nullptr;
    }
    s->block_size = block_size;
    // Block 0 starts full with the caller's first block; block 1 starts empty, waiting for the
    // caller.
    memcpy(s->blocks[0], first_block, block_size);
    s->block_len[0] = block_size;
    s->last = last;
    ov_callbacks cb = {oggstream_read_cb, oggstream_seek_cb, oggstream_close_cb, oggstream_tell_cb};
    // Opening reads the stream headers through oggstream_read_cb, so at first only the first block
    // is there to read.
    if (ov_open_callbacks(s, &s->clip.vf, nullptr, 0, cb) < 0 || !read_info(&s->clip)) {
        if (s->clip.vf.datasource) ov_clear(&s->clip.vf);
        free(s->blocks[0]);
        free(s->blocks[1]);
        delete s;
        return nullptr;
    }
    // Opening may have read to the end of the first block and set the flag; playback starts
    // without it.
    s->starved = 0;
    return s;
}

uint8_t* oggstream_get_block_buffer(OggStream* s) {
    if (!s || s->last) return nullptr;
    int32_t other = s->read_block ^ 1;
    // Null means the block still holds unread bytes, or the final block is already in. Fill the
    // buffer returned here, then call oggstream_submit_block.
    return s->block_len[other] == 0 ? s->blocks[other] : nullptr;
}

void oggstream_submit_block(OggStream* s, int32_t final_len) {
    if (!s || s->last) return;
    int32_t other = s->read_block ^ 1;
    // A submit with no empty block waiting is ignored.
    if (s->block_len[other] != 0) return;
    if (final_len >= 0) {
        // A non-negative final_len marks the last block, capped at the block size: with 4096-byte
        // blocks, 5000 counts as 4096. A negative final_len submits a full block with more to
        // follow.
        s->block_len[other] = std::min(final_len, s->block_size);
        s->last = 1;
    } else {
        s->block_len[other] = s->block_size;
    }
    s->starved = 0;
}

int32_t oggstream_play(OggStream* s, int32_t len, int32_t vol, int32_t pan) { return oggstream_play_ex(s, len, vol, pan, 1000); }
int32_t oggstream_play_ex(OggStream* s, int32_t len, int32_t vol, int32_t pan, int32_t speed) {
    if (!s) return -1;
    if (s->clip.stream) return 0;
    if (start_stream(&s->clip, len, vol, pan, speed, oggstream_autopoll_cb) != 0) return -1;
    // Block-fed streams never loop.
    s->clip.loop = 0;
    return 0;
}
void oggstream_stop(OggStream* s) {
    if (s) ogg_stop(&s->clip);
}
void oggstream_adjust(OggStream* s, int32_t vol, int32_t pan, int32_t speed) {
    if (s && s->clip.stream) g_backend.adjust(s->clip.stream, clamp_byte(vol), clamp_byte(pan), speed, 1);
}
void oggstream_destroy(OggStream* s) {
    if (!s) return;
    oggstream_stop(s);
    ov_clear(&s->clip.vf);
    free(s->blocks[0]);
    free(s->blocks[1]);
    delete s;
}
int32_t oggstream_poll(OggStream* s) {
    if (!s) return -1;
    // The decoder sees a starved read as the end of the data; tell the two apart after the fill.
    int32_t r = poll_clip(&s->clip, false);
    // A zero result with the countdown just set means the decoder saw no more data. If that came
    // from a shortage before the final block, the stream is stopped without the trailing silence.
    if (r == 0 && s->starved && !s->last && s->clip.end_countdown > 0) {
        ogg_stop(&s->clip);
        s->clip.end_countdown = 0;
        return -3;
    }
    return r;
}
int32_t oggstream_is_playing(OggStream* s) { return s ? ogg_is_playing(&s->clip) : 0; }
int32_t oggstream_pos_msecs(OggStream* s) { return s ? ogg_pos_msecs(&s->clip) : 0; }
int32_t oggstream_pos_secs(OggStream* s) { return s ? ogg_pos_secs(&s->clip) : 0; }
// The tell callback always gives 0, so the bytes handed to the decoder stand in for a position.
int32_t oggstream_pos_bytes(OggStream* s) { return s ? static_cast<int32_t>(s->total_read) : 0; }
int32_t oggstream_bitrate(OggStream* s) { return s ? ogg_bitrate(&s->clip) : 0; }
int32_t oggstream_bits(OggStream*) { return 16; }
int32_t oggstream_is_stereo(OggStream* s) { return s ? s->clip.stereo : 0; }
int32_t oggstream_frequency(OggStream* s) { return s ? s->clip.frequency : 0; }
void* oggstream_buffer(OggStream* s, int32_t* bytes) { return s ? ogg_stream_buffer(&s->clip, bytes) : nullptr; }
AUDIOSTREAM* oggstream_audio_stream(OggStream* s) { return s ? s->clip.stream : nullptr; }
void oggstream_start_autopoll(OggStream* s, int32_t rate_ms) {
    if (!s || s->clip.autopoll) return;
    s->clip.autopoll = 1;
    s->clip.autopoll_rate = rate_ms;
    // The stream, not its clip, is the parameter, matching oggstream_autopoll_cb.
    if (s->clip.stream) install_param_int(oggstream_autopoll_cb, s, rate_ms);
}
void oggstream_stop_autopoll(OggStream* s) {
    if (!s || !s->clip.autopoll) return;
    s->clip.autopoll = 0;
    if (s->clip.stream) remove_param_int(oggstream_autopoll_cb, s);
}
void oggstream_autopoll_cb(void* s) { oggstream_poll(static_cast<OggStream*>(s)); }
