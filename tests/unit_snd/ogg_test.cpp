// The clip player against the fake audio streams: buffer sizes, refills, loop wrap, the end of a
// clip, and the mends (empty looping clips, no stream, element size 0, channel count).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ogg.h"
#include "fake_audio.h"
#include "support/ogg_fixture.h"
#include "support/support.h"

namespace {

// Owns the encoded bytes and the clip opened over them. ogg_open_mem reads from the string's own
// storage, so the string must live as long as the clip. The member order gives this: the
// destructor body destroys the clip before ogg is freed. When opening fails, clip stays null and
// the destructor still passes that null to ogg_destroy.
struct Clip {
    std::string ogg;
    OggClip* clip = nullptr;
    explicit Clip(std::string data) : ogg(std::move(data)) {
        clip = ogg_open_mem(reinterpret_cast<uint8_t*>(&ogg[0]), static_cast<int32_t>(ogg.size()));
    }
    ~Clip() { ogg_destroy(clip); }
};

// Each test starts with FakeAudio::install, which empties the stream record, clears refuse and
// get_calls, and points the player at the recording callbacks. TearDown hands the player a null
// backend so later tests do not reach these callbacks.
class OggTest : public ::testing::Test {
   protected:
    void SetUp() override { FakeAudio::get().install(); }
    void TearDown() override { ogg_set_backend(nullptr); }
    // This is the same process-wide object that install resets, so the streams it holds are only
    // those of the current test.
    FakeAudio& fa = FakeAudio::get();
};

// Takes n values starting at from and wraps back to the start of v. This lets a looping clip's
// output be compared with the decoded clip repeated. v must not be empty.
std::vector<uint16_t> slice(const std::vector<uint16_t>& v, size_t from, size_t n) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < n; i++) out.push_back(v[(from + i) % v.size()]);
    return out;
}

// True when every value from index from onward equals OGG_SILENCE; an empty range counts as
// silent.
bool all_silent(const std::vector<uint16_t>& v, size_t from = 0) {
    for (size_t i = from; i < v.size(); i++)
        if (v[i] != OGG_SILENCE) return false;
    return true;
}

}  // namespace

// Drives the memory callbacks directly over a ten-byte buffer. Reads that would leave the range
// 0..10 are shortened or return 0, seeks that would leave it fail, and a failed seek leaves the
// position where it was.
TEST(OggCallbacks, ReadSeekTellCloseStayInsideTheBuffer) {
    uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    OggClip c;
    c.data_start = c.read_pos = data;
    c.data_size = 10;
    uint8_t out[16] = {};
    EXPECT_EQ(ogg_mem_read_cb(out, 0, 5, &c), 0u);  // element size 0: nothing, and no division
    EXPECT_EQ(ogg_mem_read_cb(out, 4, 0, &c), 0u);
    EXPECT_EQ(ogg_mem_read_cb(out, 4, 3, &c), 2u);  // whole elements only: 8 of 10 bytes
    EXPECT_EQ(out[7], 7);
    // After two whole 4-byte elements the position is 8; the two bytes not read stay unread.
    EXPECT_EQ(ogg_mem_tell_cb(&c), 8);
    EXPECT_EQ(ogg_mem_read_cb(out, 4, 1, &c), 0u);  // 2 bytes left, one element of 4 does not fit
    // With element size 1, the same two remaining bytes are read, which reaches the end at 10.
    EXPECT_EQ(ogg_mem_read_cb(out, 1, 5, &c), 2u);
    EXPECT_EQ(ogg_mem_tell_cb(&c), 10);

    EXPECT_EQ(ogg_mem_seek_cb(&c, 11, SEEK_SET), -1);  // one past the end
    EXPECT_EQ(ogg_mem_tell_cb(&c), 10);
    EXPECT_EQ(ogg_mem_seek_cb(&c, 10, SEEK_SET), 0);  // the end itself
    EXPECT_EQ(ogg_mem_tell_cb(&c), 10);
    // 10 - 3 gives position 7.
    EXPECT_EQ(ogg_mem_seek_cb(&c, -3, SEEK_END), 0);
    EXPECT_EQ(ogg_mem_tell_cb(&c), 7);
    // From 7, -8 would give -1 and fails, while -7 gives exactly 0.
    EXPECT_EQ(ogg_mem_seek_cb(&c, -8, SEEK_CUR), -1);  // before the start
    EXPECT_EQ(ogg_mem_seek_cb(&c, -7, SEEK_CUR), 0);
    EXPECT_EQ(ogg_mem_tell_cb(&c), 0);
    EXPECT_EQ(ogg_mem_seek_cb(&c, 0, 7), -1);  // no such origin
    EXPECT_EQ(ogg_mem_seek_cb(&c, (int64_t{1} << 32) + 4, SEEK_SET), 0);  // only the low 32 bits count
    EXPECT_EQ(ogg_mem_tell_cb(&c), 4);
    // Closing resets the position to the start, as the next tell shows.
    EXPECT_EQ(ogg_mem_close_cb(&c), 0);
    EXPECT_EQ(ogg_mem_tell_cb(&c), 0);
}

// The clip's stereo field holds -1 for two channels and 0 for one, and section starts at -1 before
// anything is decoded.
TEST(OggOpen, ReadsChannelsAndRateAndRefusesWhatItCannotPlay) {
    Clip mono(ogg_tone(3000, 1, 22050));
    ASSERT_NE(mono.clip, nullptr);
    EXPECT_EQ(mono.clip->stereo, 0);
    EXPECT_EQ(mono.clip->frequency, 22050);
    EXPECT_EQ(mono.clip->section, -1);
    Clip stereo(ogg_tone(3000, 2, 44100));
    ASSERT_NE(stereo.clip, nullptr);
    EXPECT_EQ(stereo.clip->stereo, -1);
    EXPECT_EQ(stereo.clip->frequency, 44100);

    Clip junk(std::string(5000, 'x'));
    EXPECT_EQ(junk.clip, nullptr);
    // Three channels would be played as two, garbled and too fast.
    Clip three(ogg_encode(std::vector<float>(3 * 2000, 0.1f), 3, 22050));
    EXPECT_EQ(three.clip, nullptr);
}

// Each row gives the channels, the requested buffer length in bytes, the expected result, the
// frame count passed to the stream and the clip's buffer_bytes. Lengths round down to whole 16-bit
// frames: 4098 stereo bytes make 4098 / 4 = 1024 frames and 4096 bytes. 4098 mono bytes make 2049
// frames of 2 bytes with nothing lost. 4095 is refused.
TEST_F(OggTest, BufferLengthsGiveWholeSamples) {
    struct Case {
        int channels, len, result, samples, bytes;
    } cases[] = {
        {2, 4095, -1, 0, 0}, {2, 4096, 0, 1024, 4096}, {2, 4098, 0, 1024, 4096},
        {1, 4098, 0, 2049, 4098}, {2, 32768, 0, 8192, 32768}, {1, 32768, 0, 16384, 32768},
    };
    for (const Case& k : cases) {
        Clip c(ogg_tone(2000, k.channels));
        ASSERT_NE(c.clip, nullptr);
        size_t before = fa.streams.size();
        EXPECT_EQ(ogg_play_ex(c.clip, k.len, 200, 127, 1000, 0), k.result) << k.len;
        // A refused length must create no stream and leave the clip not playing.
        if (k.result != 0) {
            EXPECT_EQ(fa.streams.size(), before);
            EXPECT_FALSE(ogg_is_playing(c.clip));
            continue;
        }
        EXPECT_EQ(ogg_is_playing(c.clip), -1);
        EXPECT_EQ(fa.last()->samples, k.samples);
        EXPECT_EQ(c.clip->buffer_bytes, k.bytes);
        // The backend receives 1 for stereo, unlike the clip's own -1.
        EXPECT_EQ(fa.last()->stereo, k.channels == 2 ? 1 : 0);
        EXPECT_EQ(fa.last()->freq, 22050);
    }
}

// A second play on a playing clip returns 0, but it creates no stream and changes neither the
// volume, the pan nor the loop setting.
TEST_F(OggTest, PlayingClipRefusesARestartAndKeepsItsSettings) {
    Clip c(ogg_tone(2000, 2));
    ASSERT_EQ(ogg_play_ex(c.clip, 4096, 100, 50, 1000, 1), 0);
    FakeStream* s = fa.last();
    EXPECT_EQ(ogg_play_ex(c.clip, 8192, 250, 200, 1000, 0), 0);
    EXPECT_EQ(fa.streams.size(), 1u);
    EXPECT_EQ(s->vol, 100);
    EXPECT_EQ(s->pan, 50);
    EXPECT_EQ(c.clip->loop, 1);
    EXPECT_TRUE(s->adjusts.empty());  // speed 1000: no adjustment
    ogg_stop(c.clip);
    EXPECT_TRUE(s->stopped);
    EXPECT_FALSE(ogg_is_playing(c.clip));
    // Once the clip is stopped, polling reports -1.
    EXPECT_EQ(ogg_poll(c.clip), -1);
}

// With refuse set, play gets no stream and must return -1.
TEST_F(OggTest, NoStreamReportsFailure) {
    Clip c(ogg_tone(2000, 2));
    fa.refuse = true;
    EXPECT_EQ(ogg_play_ex(c.clip, 4096, 255, 127, 1500, 0), -1);  // and no adjustment of nothing
    // The clip stays not playing, and poll returns -1 just as it does after a stop.
    EXPECT_FALSE(ogg_is_playing(c.clip));
    EXPECT_EQ(ogg_poll(c.clip), -1);
}

// A volume of 1000 and a pan of -40 are clamped into 0..255 before they reach play.
TEST_F(OggTest, VolumeAndPanReachTheLibraryInRange) {
    Clip c(ogg_tone(2000, 2));
    ASSERT_EQ(ogg_play_ex(c.clip, 4096, 1000, -40, 900, 0), 0);
    FakeStream* s = fa.last();
    EXPECT_EQ(s->vol, 255);
    EXPECT_EQ(s->pan, 0);
    ASSERT_EQ(s->adjusts.size(), 1u);  // speed other than 1000
    EXPECT_EQ(s->adjusts[0].speed, 900);
    EXPECT_EQ(s->adjusts[0].loop, 1);
    // ogg_adjust clamps the same way: -3 becomes 0 and 999 becomes 255. Its loop argument is
    // stored on the clip.
    ogg_adjust(c.clip, -3, 999, 1000, 1);
    EXPECT_EQ(s->adjusts.back().vol, 0);
    EXPECT_EQ(s->adjusts.back().pan, 255);
    EXPECT_EQ(c.clip->loop, 1);
}

// A stereo buffer of 4096 bytes holds 1024 frames, or 2048 values. The polls queue values 0..2047,
// then 2048..4095, then the last 904 values followed by silence, then two silent buffers. The
// fifth poll stops the stream and returns 1.
TEST_F(OggTest, NonLoopingClipPadsItsLastBufferThenStopsAfterOneSilentBuffer) {
    const int frames = 2500;  // 2 full buffers of 1024 stereo frames and 452 left
    Clip c(ogg_tone(frames, 2));
    std::vector<uint16_t> pcm = ogg_decode_all(c.ogg);
    ASSERT_EQ(pcm.size(), static_cast<size_t>(frames) * 2);
    ASSERT_EQ(ogg_play_ex(c.clip, 4096, 255, 127, 1000, 0), 0);
    FakeStream* s = fa.last();
    EXPECT_EQ(ogg_poll(c.clip), 0);  // no free buffer yet
    EXPECT_TRUE(s->queued.empty());

    std::vector<int> results;
    for (int i = 0; i < 5; i++) {
        // Granting one buffer before each poll keeps each poll to at most one refill.
        s->free_buffers = 1;
        results.push_back(ogg_poll(c.clip));
    }
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 1}));
    ASSERT_EQ(s->queued.size(), 5u);
    EXPECT_EQ(s->queued[0], slice(pcm, 0, 2048));
    EXPECT_EQ(s->queued[1], slice(pcm, 2048, 2048));
    // 452 frames x 2 channels give the 904 values of clip data in the third buffer.
    std::vector<uint16_t> tail(s->queued[2].begin(), s->queued[2].begin() + 904);
    EXPECT_EQ(tail, slice(pcm, 4096, 904));
    EXPECT_TRUE(all_silent(s->queued[2], 904));
    EXPECT_TRUE(all_silent(s->queued[3]));
    EXPECT_TRUE(all_silent(s->queued[4]));
    EXPECT_TRUE(s->stopped);
    EXPECT_FALSE(ogg_is_playing(c.clip));
    // After the end, poll returns -1 just as after ogg_stop.
    EXPECT_EQ(ogg_poll(c.clip), -1);

    // The decoder went back to the start at the end: a new play starts from the beginning.
    ASSERT_EQ(ogg_play_ex(c.clip, 4096, 255, 127, 1000, 0), 0);
    // The new play created a new stream, and its first buffer starts again at value 0.
    fa.last()->free_buffers = 1;
    EXPECT_EQ(ogg_poll(c.clip), 0);
    EXPECT_EQ(fa.last()->queued[0], slice(pcm, 0, 2048));
}

// 1500 frames divide neither buffer evenly, so the wrap falls inside a buffer. For stereo, 7 x
// 2048 = 14336 values cover the 3000-value clip 4.78 times, and slice's modulo requires each pass
// to follow the last with no silence between. Mono buffers also hold 2048 values, as 2048 frames.
TEST_F(OggTest, LoopingClipWrapsWithoutAGap) {
    for (int channels : {1, 2}) {
        Clip c(ogg_tone(1500, channels));
        std::vector<uint16_t> pcm = ogg_decode_all(c.ogg);
        ASSERT_EQ(pcm.size(), 1500u * channels);
        ASSERT_EQ(ogg_play_ex(c.clip, 4096, 255, 127, 1000, 1), 0);
        FakeStream* s = fa.last();
        for (int i = 0; i < 7; i++) {
            s->free_buffers = 1;
            ASSERT_EQ(ogg_poll(c.clip), 0);
        }
        std::vector<uint16_t> got = s->all();
        ASSERT_EQ(got.size(), 7u * 2048);
        EXPECT_EQ(got, slice(pcm, 0, got.size())) << channels << " channel(s)";
        // A looping clip is still playing after several passes.
        EXPECT_TRUE(ogg_is_playing(c.clip));
    }
}

// With loop off, the second poll holds the last 476 frames (1500 - 1024) and then silence, which
// leaves end_countdown at 2. Turning loop on at that point must make the next buffer begin at
// value 0 rather than more silence, and must keep the clip playing.
TEST_F(OggTest, LoopTurnedOnDuringTheCountdownDecodesFromTheStart) {
    Clip c(ogg_tone(1500, 2));
    std::vector<uint16_t> pcm = ogg_decode_all(c.ogg);
    ASSERT_EQ(ogg_play_ex(c.clip, 4096, 255, 127, 1000, 0), 0);
    FakeStream* s = fa.last();
    s->free_buffers = 2;
    ogg_poll(c.clip);
    ogg_poll(c.clip);  // the end: 476 frames and silence
    EXPECT_EQ(c.clip->end_countdown, 2);
    ogg_adjust(c.clip, 255, 127, 1000, 1);
    s->free_buffers = 1;
    EXPECT_EQ(ogg_poll(c.clip), 0);
    EXPECT_EQ(s->queued.back(), slice(pcm, 0, 2048));
    EXPECT_TRUE(ogg_is_playing(c.clip));
}

TEST_F(OggTest, ClipWithNoSamplesEndsAndNeverSpins) {
    std::string empty = ogg_encode({}, 2, 22050);
    {
        Clip c(empty);
        ASSERT_NE(c.clip, nullptr);
        // Looping: the poll returns -2, stops the clip and still queues one all-silent buffer.
        ASSERT_EQ(ogg_play_ex(c.clip, 4096, 255, 127, 1000, 1), 0);
        fa.last()->free_buffers = 1;
        EXPECT_EQ(ogg_poll(c.clip), -2);  // would loop for ever looking for a first sample
        EXPECT_FALSE(ogg_is_playing(c.clip));
        EXPECT_TRUE(all_silent(fa.last()->queued.at(0)));
    }
    {
        // Not looping: two polls queue silence and return 0, the third returns 1, and the fourth
        // finds the clip stopped and returns -1.
        Clip c(empty);
        ASSERT_EQ(ogg_play_ex(c.clip, 4096, 255, 127, 1000, 0), 0);
        FakeStream* s = fa.last();
        std::vector<int> results;
        for (int i = 0; i < 4; i++) {
            s->free_buffers = 1;
            results.push_back(ogg_poll(c.clip));
        }
        EXPECT_EQ(results, (std::vector<int>{0, 0, 1, -1}));
    }
}

TEST_F(OggTest, OperationsTheGameDoesNotUse) {
    // 4 x 22050 frames at the 22050 rate checked below make four seconds.
    Clip c(ogg_tone(4 * 22050, 2));  // four seconds
    ASSERT_NE(c.clip, nullptr);
    EXPECT_EQ(ogg_length_secs(c.clip), 4);
    EXPECT_EQ(ogg_length_msecs(c.clip), 4000);
    EXPECT_GT(ogg_length_bytes(c.clip), 0);
    // The length in bytes must be positive and no more than the size of the encoded data.
    EXPECT_LE(ogg_length_bytes(c.clip), static_cast<int32_t>(c.ogg.size()));
    EXPECT_GT(ogg_bitrate(c.clip), 1000);
    EXPECT_EQ(ogg_bits(c.clip), 16);
    EXPECT_EQ(ogg_is_stereo(c.clip), -1);
    EXPECT_EQ(ogg_frequency(c.clip), 22050);
    // Millisecond seeks land within 1 ms of the target: 500, then a relative 250 to about 750.
    EXPECT_EQ(ogg_seek_abs_msecs(c.clip, 500), 0);
    EXPECT_NEAR(ogg_pos_msecs(c.clip), 500, 1);
    EXPECT_EQ(ogg_seek_rel_msecs(c.clip, 250), 0);
    EXPECT_NEAR(ogg_pos_msecs(c.clip), 750, 1);
    EXPECT_EQ(ogg_seek_abs_secs(c.clip, 0), 0);
    EXPECT_EQ(ogg_pos_secs(c.clip), 0);
    // Byte seeks that land at the end of the data, or before the start (-1 from the current
    // position), fail with a nonzero result.
    EXPECT_NE(ogg_seek_abs_bytes(c.clip, static_cast<int32_t>(c.ogg.size())), 0);  // past the data
    EXPECT_NE(ogg_seek_rel_bytes(c.clip, -1 - ogg_pos_bytes(c.clip)), 0);
    EXPECT_EQ(ogg_rewind(c.clip), 0);

    // Without a stream, the stream operations do nothing.
    int32_t bytes = -1;
    // Before play there is no stream, so ogg_stream_buffer returns null and ogg_set_loop leaves
    // loop at 0.
    EXPECT_EQ(ogg_stream_buffer(c.clip, &bytes), nullptr);
    EXPECT_EQ(ogg_get_loop(c.clip), 0);
    ogg_set_loop(c.clip, 1);
    EXPECT_EQ(c.clip->loop, 0);
    EXPECT_EQ(ogg_audio_stream(c.clip), nullptr);
    // ogg_play, which takes no speed or loop argument, starts with loop 0; only once a stream
    // exists does ogg_set_loop take effect.
    ASSERT_EQ(ogg_play(c.clip, 4096, 255, 127), 0);
    EXPECT_EQ(c.clip->loop, 0);
    ogg_set_loop(c.clip, 1);
    EXPECT_EQ(ogg_get_loop(c.clip), 1);
    EXPECT_NE(ogg_audio_stream(c.clip), nullptr);

    // The whole clip as one sample: every frame, and the clip stopped and rewound.
    SAMPLE* spl = ogg_create_sample(c.clip);
    ASSERT_NE(spl, nullptr);
    EXPECT_FALSE(ogg_is_playing(c.clip));
    // len counts frames, 4 x 22050. data holds 16-bit samples, so pcm.size() x 2 bytes are
    // compared.
    EXPECT_EQ(spl->len, 4u * 22050);
    EXPECT_EQ(spl->bits, 16);
    std::vector<uint16_t> pcm = ogg_decode_all(c.ogg);
    EXPECT_EQ(0, memcmp(spl->data, pcm.data(), pcm.size() * 2));
    destroy_sample(spl);

    // Over an open file.
    TempDir dir;
    write_file(dir.file("tone.ogg"), c.ogg);
    FILE* f = fopen(dir.file("tone.ogg").c_str(), "rb");
    // ogg_open_file takes over the FILE, and data_size equals the file's length.
    OggClip* fc = ogg_open_file(f);
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(fc->data_size, static_cast<int32_t>(c.ogg.size()));
    EXPECT_EQ(ogg_length_secs(fc), 4);
    ogg_destroy(fc);  // closes the file
    write_file(dir.file("junk.ogg"), std::string(100, 'j'));
    FILE* h = fopen(dir.file("junk.ogg").c_str(), "rb");
    EXPECT_EQ(ogg_open_file(h), nullptr);  // a refused file stays the caller's
    fclose(h);
}

// A stream decoded from blocks the caller copies in; the first 4096 bytes are given at creation.
TEST_F(OggTest, BlockFedStreamPlaysWhatItIsGivenAndReportsStarvation) {
    const std::string src = ogg_tone(150000, 2);
    const std::vector<uint16_t> pcm = ogg_decode_all(src);
    const int block = 4096;  // the first block must hold the headers
    ASSERT_GT(src.size(), static_cast<size_t>(2 * block));
    OggStream* s = oggstream_create(reinterpret_cast<const uint8_t*>(src.data()), block, 0);
    ASSERT_NE(s, nullptr);
    size_t sent = block;
    ASSERT_EQ(oggstream_play(s, 4096, 255, 127), 0);
    FakeStream* fs = fa.last();
    int result = 0;
    // Each pass copies the next block when the stream offers a buffer. It submits -1 for a block
    // that is not the last, and the real byte count for the last one. It then grants one output
    // buffer and polls. The guard of 200 passes ends the loop if 1 never comes; 150000 stereo
    // frames are 300000 values, under 200 x 2048.
    for (int guard = 0; guard < 200 && result == 0; guard++) {
        if (uint8_t* b = oggstream_get_block_buffer(s)) {
            size_t n = std::min<size_t>(block, src.size() - sent);
            memcpy(b, src.data() + sent, n);
            sent += n;
            oggstream_submit_block(s, sent >= src.size() ? static_cast<int32_t>(n) : -1);
        }
        fs->free_buffers = 1;
        result = oggstream_poll(s);
    }
    EXPECT_EQ(result, 1);
    std::vector<uint16_t> got = fs->all();
    ASSERT_GE(got.size(), pcm.size());
    // The output starts with the whole decoded clip, and everything after it is silence.
    EXPECT_EQ(std::vector<uint16_t>(got.begin(), got.begin() + pcm.size()), pcm);
    EXPECT_TRUE(all_silent(got, pcm.size()));
    oggstream_destroy(s);

    // The caller never sends a second block.
    s = oggstream_create(reinterpret_cast<const uint8_t*>(src.data()), block, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(oggstream_play(s, 4096, 255, 127), 0);
    fs = fa.last();
    result = 0;
    // With no further blocks the decoder starves. Within 20 passes the poll must return -3, and
    // the stream stops playing.
    for (int guard = 0; guard < 20 && result == 0; guard++) {
        fs->free_buffers = 1;
        result = oggstream_poll(s);
    }
    EXPECT_EQ(result, -3);
    EXPECT_FALSE(oggstream_is_playing(s));
    oggstream_destroy(s);
}
