// Ogg Vorbis clips played through one audio stream of the library, decoded from memory by polling.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>

struct AUDIOSTREAM;
struct SAMPLE;

// The five audio-stream calls the player makes. The library's own calls by default; tests install
// a deterministic stand-in that hands out buffers on demand and records what was queued.
struct OggBackend {
    AUDIOSTREAM* (*play)(int samples, int bits, int stereo, int freq, int vol, int pan);
    void* (*get_buffer)(AUDIOSTREAM* stream);
    void (*free_buffer)(AUDIOSTREAM* stream);
    void (*stop)(AUDIOSTREAM* stream);
    void (*adjust)(AUDIOSTREAM* stream, int vol, int pan, int speed, int loop);
};
// Null puts the library's calls back.
void ogg_set_backend(const OggBackend* backend);

struct OggClip {
    uint8_t* data_start = nullptr;  // not owned
    uint8_t* read_pos = nullptr;
    int32_t data_size = 0;
    OggVorbis_File vf{};
    int32_t section = -1;
    AUDIOSTREAM* stream = nullptr;  // the clip plays exactly while it has one
    int32_t buffer_bytes = 0;
    int32_t stereo = 0;  // -1 for two channels
    int32_t frequency = 0;
    int32_t loop = 0;
    int32_t autopoll = 0;
    int32_t autopoll_rate = 0;
    int32_t end_countdown = 0;  // silent buffers still to pass before a finished clip stops
};

// Samples are 16-bit unsigned, little-endian; silence is 0x8000.
constexpr uint16_t OGG_SILENCE = 0x8000;
constexpr int32_t OGG_MIN_BUFFER = 4096;

OggClip* ogg_open_mem(uint8_t* data, int32_t size);
void ogg_destroy(OggClip* clip);
int32_t ogg_play_ex(OggClip* clip, int32_t len, int32_t vol, int32_t pan, int32_t speed, int32_t loop);
void ogg_stop(OggClip* clip);
int32_t ogg_rewind(OggClip* clip);
void ogg_adjust(OggClip* clip, int32_t vol, int32_t pan, int32_t speed, int32_t loop);
// -1 not playing, 0 playing or nothing to do, 1 just finished, -2 decoder error (stopped, rewound).
int32_t ogg_poll(OggClip* clip);
int32_t ogg_is_playing(OggClip* clip);

size_t ogg_mem_read_cb(void* dst, size_t size, size_t count, void* source);
int ogg_mem_seek_cb(void* source, ogg_int64_t offset, int origin);
int ogg_mem_close_cb(void* source);
long ogg_mem_tell_cb(void* source);

// Operations the game itself does not use.
OggClip* ogg_open_file(FILE* f);
int32_t ogg_play(OggClip* clip, int32_t len, int32_t vol, int32_t pan);
SAMPLE* ogg_create_sample(OggClip* clip);
int32_t ogg_seek_abs_msecs(OggClip* clip, int32_t msecs);
int32_t ogg_seek_abs_secs(OggClip* clip, int32_t secs);
int32_t ogg_seek_abs_bytes(OggClip* clip, int32_t bytes);
int32_t ogg_seek_rel_msecs(OggClip* clip, int32_t msecs);
int32_t ogg_seek_rel_secs(OggClip* clip, int32_t secs);
int32_t ogg_seek_rel_bytes(OggClip* clip, int32_t bytes);
int32_t ogg_pos_msecs(OggClip* clip);
int32_t ogg_pos_secs(OggClip* clip);
int32_t ogg_pos_bytes(OggClip* clip);
int32_t ogg_length_msecs(OggClip* clip);
int32_t ogg_length_secs(OggClip* clip);
int32_t ogg_length_bytes(OggClip* clip);
int32_t ogg_bitrate(OggClip* clip);
int32_t ogg_bits(OggClip* clip);
int32_t ogg_is_stereo(OggClip* clip);
int32_t ogg_frequency(OggClip* clip);
void* ogg_stream_buffer(OggClip* clip, int32_t* bytes);
int32_t ogg_get_loop(OggClip* clip);
void ogg_set_loop(OggClip* clip, int32_t loop);
AUDIOSTREAM* ogg_audio_stream(OggClip* clip);
void ogg_start_autopoll(OggClip* clip, int32_t rate_ms);
void ogg_stop_autopoll(OggClip* clip);
void ogg_autopoll_cb(void* clip);

// A clip whose Ogg data arrives block by block from the caller.
struct OggStream {
    OggClip clip;             // decoder, audio stream and countdown as for a clip
    uint8_t* blocks[2] = {};  // the caller fills one while the decoder reads the other
    int32_t block_size = 0;
    int32_t block_len[2] = {};  // bytes waiting in each block; 0: empty, wanted from the caller
    int32_t read_block = 0;     // the block the decoder reads now
    int32_t read_off = 0;       // bytes of it already read
    int32_t last = 0;           // the final block has been submitted
    int32_t starved = 0;        // the decoder wanted data before the caller gave it
    long total_read = 0;
};

OggStream* oggstream_create(const uint8_t* first_block, int32_t block_size, int32_t last);
uint8_t* oggstream_get_block_buffer(OggStream* s);
void oggstream_submit_block(OggStream* s, int32_t final_len);
int32_t oggstream_play(OggStream* s, int32_t len, int32_t vol, int32_t pan);
int32_t oggstream_play_ex(OggStream* s, int32_t len, int32_t vol, int32_t pan, int32_t speed);
void oggstream_stop(OggStream* s);
void oggstream_adjust(OggStream* s, int32_t vol, int32_t pan, int32_t speed);
void oggstream_destroy(OggStream* s);
// As ogg_poll, never rewinding; -3 when the data ran out before the final block came.
int32_t oggstream_poll(OggStream* s);
int32_t oggstream_is_playing(OggStream* s);
int32_t oggstream_pos_msecs(OggStream* s);
int32_t oggstream_pos_secs(OggStream* s);
int32_t oggstream_pos_bytes(OggStream* s);
int32_t oggstream_bitrate(OggStream* s);
int32_t oggstream_bits(OggStream* s);
int32_t oggstream_is_stereo(OggStream* s);
int32_t oggstream_frequency(OggStream* s);
void* oggstream_buffer(OggStream* s, int32_t* bytes);
AUDIOSTREAM* oggstream_audio_stream(OggStream* s);
void oggstream_start_autopoll(OggStream* s, int32_t rate_ms);
void oggstream_stop_autopoll(OggStream* s);
void oggstream_autopoll_cb(void* s);
size_t oggstream_read_cb(void* dst, size_t size, size_t count, void* source);
int oggstream_seek_cb(void* source, ogg_int64_t offset, int origin);
int oggstream_close_cb(void* source);
long oggstream_tell_cb(void* source);
