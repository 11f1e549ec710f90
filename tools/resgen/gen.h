// Shared pieces of the resource generator: images, shapes, archives, the self-check.
#pragma once
#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    double r, g, b;
};

// A cairo ARGB32 picture, transparent at start.
struct Img {
    int w = 0, h = 0;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Img(int w_, int h_);
    Img(const Img&) = delete;
    Img(Img&& o) noexcept;
    ~Img();
};

struct Pt {
    double x, y;
};

// A collision shape in file form: x = column - W/2, y = row - H/2 (image axes, y down).
struct Shape {
    std::vector<Pt> verts;
    std::vector<std::array<int32_t, 3>> tris;
};

// Triangulates a simple outline given in pixel coordinates (any orientation) by ear clipping and
// winds every triangle the way the overlap test needs; coordinates become centred on the frame.
Shape shape_from_outline(const std::vector<Pt>& outline, int w, int h);
std::string shx_bytes(const Shape& s);

// 32 bits with alpha (top row first), or 24 bits for opaque pictures.
std::string tga_bytes(const Img& img, bool alpha = true);

struct AnimSpec {
    std::string name;
    std::vector<Img> frames;
    std::vector<int> durations;  // one per frame (0 when shorter)
    bool has_shape = false;
    Shape shape;                 // shared by all frames
    bool opaque = false;         // pictures drawn with blending off: 24-bit frames
    int min_frames = 1;          // frames the code indexes
    std::vector<int> pow2_frames;  // frames that must not be padded
};

// Writes resource/<name>.qar and keeps what the contact sheet needs.
bool write_anim(const std::string& res_dir, AnimSpec& spec);
bool write_font(const std::string& res_dir, const std::string& name, const Img& grid);
// Re-reads a written animation archive and checks it; prints what is wrong.
bool check_anim_file(const std::string& path, const AnimSpec& spec);
void write_contact_sheet(const std::string& path);
void set_seed_dir(const std::string& dir);

// Deterministic random numbers for the art.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    double unit() { return (next() & 0xFFFFFF) / 16777216.0; }
    double range(double a, double b) { return a + (b - a) * unit(); }
};
