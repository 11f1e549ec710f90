/*
 * Builds the sound tests' fixtures in memory. ogg_encode runs libvorbisenc over interleaved floats
 * and appends each finished Ogg page to one string, and ogg_tone feeds it a sweep. ogg_decode_all
 * reads a stream back through libvorbisfile, with read, seek and tell callbacks moving a Mem
 * cursor over the string. qar_pack_items zlib-compresses each item and puts a little-endian offset
 * and size table in front.
 */
#include "support/ogg_fixture.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

std::string ogg_encode(const std::vector<float>& data, int channels, int rate, int serial) {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    ogg_page og;
    ogg_packet op, h, hc, hcode;
    std::string out;
    vorbis_info_init(&vi);
    // An empty result means the encoder took neither the channel count nor the rate.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) return out;
    vorbis_comment_init(&vc);
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, serial);
    auto page = [&]() {
        out.append(reinterpret_cast<const char*>(og.header), og.header_len);
        out.append(reinterpret_cast<const char*>(og.body), og.body_len);
    };
    // The three header packets are flushed onto pages of their own before any audio packet goes
    // in.
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    while (ogg_stream_flush(&os, &og)) page();
    size_t frames = data.size() / channels, pos = 0;
    bool eos = false;
    while (!eos) {
        // At most 1024 frames a round: 2500 frames go in as 1024, 1024 and 452, and then a round
        // of 0.
        size_t todo = std::min<size_t>(1024, frames - pos);
        if (todo) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(todo));
            for (size_t i = 0; i < todo; i++)
                for (int c = 0; c < channels; c++) buf[c][i] = data[(pos + i) * channels + c];
            pos += todo;
        }
        // Writing 0 frames tells the encoder the input has ended, so it puts out the last blocks
        // and marks the end of the stream.
        vorbis_analysis_wrote(&vd, static_cast<int>(todo));
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    page();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // After the empty round, whatever packets are still queued are flushed, even if no page
        // has carried the end mark.
        if (!todo) {
            while (ogg_stream_flush(&os, &og)) page();
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::string ogg_tone(int frames, int channels, int rate) {
    std::vector<float> d(static_cast<size_t>(frames) * channels);
    double ph = 0;
    for (int i = 0; i < frames; i++) {
        // The pitch rises from 200 toward 800 Hz. The phase adds up step by step, so the sweep
        // never jumps, and the max keeps 0 frames from dividing by zero.
        ph += (200.0 + 600.0 * i / std::max(frames, 1)) / rate;
        // Channel c plays at (1 + c) times the base pitch, so stereo channels differ.
        for (int c = 0; c < channels; c++) d[static_cast<size_t>(i) * channels + c] = static_cast<float>(0.5 * std::sin(6.283185307 * ph * (1 + c)));
    }
    return ogg_encode(d, channels, rate);
}

namespace {
struct Mem {
    const std::string* s;
    size_t pos;
};
size_t mem_read(void* p, size_t sz, size_t n, void* src) {
    Mem* m = static_cast<Mem*>(src);
    size_t avail = m->s->size() - m->pos, want = sz * n;
    // Only whole elements are handed back. With 5 bytes left and sz 2, 4 go out; at the end 0
    // comes back, which vorbisfile takes as the end of the file.
    if (want > avail) want = avail - avail % sz;
    memcpy(p, m->s->data() + m->pos, want);
    m->pos += want;
    return sz ? want / sz : 0;
}
int mem_seek(void* src, ogg_int64_t off, int whence) {
    Mem* m = static_cast<Mem*>(src);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->pos) : static_cast<int64_t>(m->s->size());
    int64_t t = base + off;
    // A target outside 0..size fails with -1 and leaves the cursor where it was.
    if (t < 0 || t > static_cast<int64_t>(m->s->size())) return -1;
    m->pos = static_cast<size_t>(t);
    return 0;
}
long mem_tell(void* src) { return static_cast<long>(static_cast<Mem*>(src)->pos); }
}  // namespace

std::vector<uint16_t> ogg_decode_all(const std::string& ogg) {
    std::vector<uint16_t> out;
    Mem m{&ogg, 0};
    OggVorbis_File vf;
    // The close callback is null because the caller owns the string.
    ov_callbacks cb = {mem_read, mem_seek, nullptr, mem_tell};
    if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) < 0) return out;
    char buf[4096];
    int sec = 0;
    long n;
    // The arguments ask for little-endian, 16-bit, unsigned samples. A negative count marks a gap
    // in the data and is skipped; 0 ends the loop.
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 0, &sec)) != 0) {
        if (n < 0) continue;
        const uint16_t* w = reinterpret_cast<const uint16_t*>(buf);
        out.insert(out.end(), w, w + n / 2);
    }
    ov_clear(&vf);
    return out;
}

std::string qar_pack_items(const std::vector<std::string>& items) {
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; i++) s.push_back(static_cast<char>(v >> (8 * i)));
    };
    std::vector<std::string> packed;
    for (const std::string& it : items) {
        uLongf len = compressBound(it.size());
        std::string z(len, '\0');
        compress2(reinterpret_cast<Bytef*>(&z[0]), &len, reinterpret_cast<const Bytef*>(it.data()), it.size(), 9);
        z.resize(len);
        packed.push_back(z);
    }
    std::string f = "QAR0";
    put32(f, static_cast<uint32_t>(items.size()));
    // The data starts after the magic, the count, 8 bytes per item and the end offset. With 2
    // items it starts at byte 28.
    uint32_t off = 12 + 8 * static_cast<uint32_t>(items.size());
    for (size_t i = 0; i < items.size(); i++) {
        put32(f, off);
        // The table keeps each item's size before compression.
        put32(f, static_cast<uint32_t>(items[i].size()));
        off += static_cast<uint32_t>(packed[i].size());
    }
    // The last offset is where the last packed item ends, which is the file's length.
    put32(f, off);
    for (const std::string& p : packed) f += p;
    return f;
}
