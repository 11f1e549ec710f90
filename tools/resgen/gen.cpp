/*
 * Turns drawn frames into resource files. Img owns a cairo image surface and its context.
 * shape_from_outline triangulates an outline into a collision shape centred on the frame, and
 * shx_bytes and tga_bytes serialise shapes and frames. write_anim packs a frame-count item, an
 * optional shape and the frames into a QAR0 archive, writes it and reads it back with
 * check_anim_file. Every written frame becomes a thumbnail, and thumbnails pile up in a file-scope
 * list until write_contact_sheet draws and frees them. When set_seed_dir has named a folder, the
 * first few items of each kind are also saved there.
 */
#include "gen.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "art.h"
#include "common/qar_write.h"

Img::Img(int w_, int h_) : w(w_), h(h_) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
}

// The source gives up its pointers, so the destructor frees each surface and context only once.
Img::Img(Img&& o) noexcept : w(o.w), h(o.h), surface(o.surface), cr(o.cr) {
    o.surface = nullptr;
    o.cr = nullptr;
}

Img::~Img() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
}

// Twice the signed area of triangle abc. It is positive for one turn direction, negative for the
// other and zero when the points are collinear.
static double cross(Pt a, Pt b, Pt c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// True when the three signs do not disagree. A point on an edge therefore counts as inside and
// blocks that ear.
static bool inside_tri(Pt p, Pt a, Pt b, Pt c) {
    double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

Shape shape_from_outline(const std::vector<Pt>& outline, int w, int h) {
    Shape s;
    // Vertices are stored relative to the frame centre. In a 64×64 frame, (32, 0) becomes (0,
    // -32).
    for (Pt p : outline) s.verts.push_back({p.x - w / 2.0, p.y - h / 2.0});
    // Ear clipping on a counter-clockwise copy of the index list (in y-down axes: positive area).
    std::vector<int> idx;
    double area = 0;
    for (size_t i = 0; i < s.verts.size(); i++) {
        Pt a = s.verts[i], b = s.verts[(i + 1) % s.verts.size()];
        // This is the shoelace sum. When it is negative, the index list is reversed, so ears are
        // the corners with positive cross.
        area += a.x * b.y - b.x * a.y;
    }
    for (size_t i = 0; i < s.verts.size(); i++) idx.push_back(static_cast<int>(i));
    if (area < 0) std::vector<int>(idx.rbegin(), idx.rend()).swap(idx);
    int guard = 0;
    // Each pass clips one ear, and guard caps the number of passes. If no ear is found, for
    // instance on a self-crossing outline, the loop stops and the remaining polygon is left
    // untriangulated unless exactly 3 indices remain.
    while (idx.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); i++) {
            int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            Pt a = s.verts[ia], b = s.verts[ib], c = s.verts[ic];
            // Reflex and collinear corners are never ears.
            if (cross(a, b, c) <= 1e-9) continue;
            bool ear = true;
            for (int j : idx)
                if (j != ia && j != ib && j != ic && inside_tri(s.verts[j], a, b, c)) {
                    ear = false;
                    break;
                }
            if (!ear) continue;
            s.tris.push_back({ia, ib, ic});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    if (idx.size() == 3) s.tris.push_back({idx[0], idx[1], idx[2]});
    // Winding: every triangle positive on the stored values (see the overlap test).
    std::vector<std::array<int32_t, 3>> out;
    for (auto t : s.tris) {
        double c = cross(s.verts[t[0]], s.verts[t[1]], s.verts[t[2]]);
        // Near-zero triangles are dropped and negative ones are flipped. This way every stored
        // triangle passes check_anim_file's positive-winding test.
        if (std::fabs(c) < 1e-6) continue;
        if (c < 0) std::swap(t[1], t[2]);
        out.push_back(t);
    }
    s.tris = out;
    return s;
}

static void put_i32(std::string& s, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) s.push_back(static_cast<char>(u >> (8 * i)));
}
// Writes the float's bit pattern through put_i32 in little-endian order.
static void put_f32(std::string& s, float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    put_i32(s, static_cast<int32_t>(u));
}

// The layout is "SHX", the vertex count, the triangle count, x and y float pairs, then three int32
// indices per triangle. That totals 11 + 8 × vertices + 12 × triangles bytes, which
// check_anim_file verifies.
std::string shx_bytes(const Shape& s) {
    std::string b = "SHX";
    put_i32(b, static_cast<int32_t>(s.verts.size()));
    put_i32(b, static_cast<int32_t>(s.tris.size()));
    for (Pt p : s.verts) {
        put_f32(b, static_cast<float>(p.x));
        put_f32(b, static_cast<float>(p.y));
    }
    for (auto& t : s.tris)
        for (int i = 0; i < 3; i++) put_i32(b, t[i]);
    return b;
}

std::string tga_bytes(const Img& img, bool alpha) {
    cairo_surface_flush(img.surface);
    std::string b(18, '\0');
    // TGA image type 2 is uncompressed true colour. Width and height are stored little-endian at
    // bytes 12 to 15.
    b[2] = 2;
    b[12] = static_cast<char>(img.w & 0xFF);
    b[13] = static_cast<char>(img.w >> 8);
    b[14] = static_cast<char>(img.h & 0xFF);
    b[15] = static_cast<char>(img.h >> 8);
    b[16] = static_cast<char>(alpha ? 32 : 24);
    b[17] = static_cast<char>(alpha ? 0x28 : 0x20);  // top row first (+ 8 alpha bits)
    const unsigned char* data = cairo_image_surface_get_data(img.surface);
    int stride = cairo_image_surface_get_stride(img.surface);
    b.reserve(18 + static_cast<size_t>(img.w) * img.h * 4);
    for (int y = 0; y < img.h; y++) {
        // Rows are addressed by stride, which can exceed w × 4. Reading each pixel as a native
        // uint32 puts alpha in the top byte.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < img.w; x++) {
            uint32_t p = row[x];
            int a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            if (alpha && a > 0 && a < 255) {  // cairo keeps premultiplied colour
                // Undoes cairo's premultiplication with rounding. With a = 128 and stored r = 64,
                // (16320 + 64) / 128 gives 128. Pixels with a of 0 or 255 are left as they are.
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                bl = (bl * 255 + a / 2) / a;
            }
            // TGA stores channels as blue, green, red, then alpha.
            b.push_back(static_cast<char>(bl));
            b.push_back(static_cast<char>(g));
            b.push_back(static_cast<char>(r));
            if (alpha) b.push_back(static_cast<char>(a));
        }
    }
    return b;
}

// ---- contact sheet --------------------------------------------------------------------------

namespace {
struct SheetEntry {
    std::string label;
    // Stays owned by the entry until write_contact_sheet paints and destroys it.
    cairo_surface_t* thumb;
};
std::vector<SheetEntry> g_sheet;
// An 8-pixel margin on each side of a 96-pixel thumbnail fills the 112-pixel cell, leaving room
// below for the label.
constexpr int kCell = 112, kThumb = 96;
std::string g_seed_dir;
// Per-kind counts, indexed 0 qar, 1 tga, 2 shape, 3 font.
int g_seed_count[4];

void seed(int kind, const char* sub, const std::string& bytes) {
    // Seeding is off while no folder is set. At most 6 items per kind are written, and items over
    // 250000 bytes are skipped.
    if (g_seed_dir.empty() || g_seed_count[kind] >= 6 || bytes.size() > 250000) return;
    char name[64];
    snprintf(name, sizeof name, "/%s/seed%d", sub, g_seed_count[kind]++);
    write_file_bytes(g_seed_dir + name, bytes);
}

void add_thumb(const std::string& label, const Img& frame, const Shape* shape) {
    cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kThumb, kThumb);
    cairo_t* cr = cairo_create(t);
    // Checkerboard so transparent and dark pixels both read.
    for (int y = 0; y < kThumb; y += 8)
        for (int x = 0; x < kThumb; x += 8) {
            // Alternates two greys in 8-pixel squares.
            double v = ((x + y) / 8) % 2 ? 0.16 : 0.22;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x, y, 8, 8);
            cairo_fill(cr);
        }
    double sc = std::min(1.0 * kThumb / frame.w, 1.0 * kThumb / frame.h);
    // Scales up beyond 2× are rounded down to whole factors. A 40×40 frame gives 2.4, which
    // becomes 2, while a 16×16 frame gets exactly 6.
    if (sc > 2) sc = std::floor(sc);
    double ox = (kThumb - frame.w * sc) / 2, oy = (kThumb - frame.h * sc) / 2;
    cairo_save(cr);
    cairo_translate(cr, ox, oy);
    cairo_scale(cr, sc, sc);
    cairo_set_source_surface(cr, frame.surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    if (shape) {
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 0.2, 1, 0.3, 0.9);
        for (auto& tr : shape->tris) {
            for (int i = 0; i < 3; i++) {
                Pt p = shape->verts[tr[i]];
                // Shape vertices are centred, so half the frame is added back before applying the
                // picture's offset and scale.
                double x = ox + (p.x + frame.w / 2.0) * sc, y = oy + (p.y + frame.h / 2.0) * sc;
                if (i == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            cairo_stroke(cr);
        }
    }
    cairo_destroy(cr);
    g_sheet.push_back({label, t});
}
}  // namespace

void set_seed_dir(const std::string& dir) { g_seed_dir = dir; }

bool write_anim(const std::string& res_dir, AnimSpec& spec) {
    QarWriter w;
    // Item 0 holds one frame-count byte, then one duration byte per frame, with 0 where durations
    // is shorter. check_anim_file reads the count as a signed char, so it fails above 127 frames.
    std::string head(1, static_cast<char>(spec.frames.size()));
    for (size_t i = 0; i < spec.frames.size(); i++)
        head.push_back(static_cast<char>(i < spec.durations.size() ? spec.durations[i] : 0));
    w.add(head);
    if (spec.has_shape) {
        std::string shx = shx_bytes(spec.shape);
        w.add(shx);
        seed(2, "shape", shx);
    }
    for (const Img& f : spec.frames) {
        std::string t = tga_bytes(f, !spec.opaque);
        // Only transparent frames of at most 4096 pixels, such as 64×64, are seeded.
        if (!spec.opaque && f.w * f.h <= 4096) seed(1, "tga", t);
        w.add(t);
    }
    std::string bytes = w.pack();
    std::string path = res_dir + "/" + spec.name + ".qar";
    // Empty bytes mean that compression failed.
    if (bytes.empty() || !write_file_bytes(path, bytes)) {
        fprintf(stderr, "resgen: cannot write %s\n", path.c_str());
        return false;
    }
    seed(0, "qar", bytes);
    for (size_t i = 0; i < spec.frames.size(); i++) {
        char label[96];
        snprintf(label, sizeof label, "%s %zu/%zu %dx%d", spec.name.c_str(), i, spec.frames.size(),
                 spec.frames[i].w, spec.frames[i].h);
        add_thumb(label, spec.frames[i], spec.has_shape ? &spec.shape : nullptr);
    }
    // Re-reads the file just written. The function's result is this check's result.
    return check_anim_file(path, spec);
}

bool write_font(const std::string& res_dir, const std::string& name, const Img& grid) {
    QarWriter w;
    std::string t = tga_bytes(grid, true);
    w.add(t);
    seed(3, "font", t);
    std::string path = res_dir + "/" + name + ".qar";
    add_thumb(name + " grid", grid, nullptr);
    return w.write(path);
}

// ---- self-check -----------------------------------------------------------------------------

static int32_t get_i32(const unsigned char* p) {
    // Assembles four bytes into a value in little-endian order.
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

bool check_anim_file(const std::string& path, const AnimSpec& spec) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string b;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.append(buf, n);
    fclose(f);
    auto fail = [&](const char* why) {
        fprintf(stderr, "resgen: %s: %s\n", path.c_str(), why);
        return false;
    };
    const unsigned char* u = reinterpret_cast<const unsigned char*>(b.data());
    if (b.size() < 12 || b.compare(0, 4, "QAR0") != 0) return fail("bad magic");
    int32_t count = get_i32(u + 4);
    // The count must be positive, and the table must fit inside the file.
    if (count <= 0 || 12 + 8 * static_cast<int64_t>(count) > static_cast<int64_t>(b.size())) return fail("bad count");
    std::vector<std::string> items;
    for (int32_t i = 0; i < count; i++) {
        // An item's end is the next table offset. For the last item, it is the final end offset.
        int32_t off = get_i32(u + 8 + 8 * i), size = get_i32(u + 12 + 8 * i), end = get_i32(u + 16 + 8 * i);
        if (off < 0 || end < off || end > static_cast<int64_t>(b.size())) return fail("bad offsets");
        std::string out(static_cast<size_t>(size), '\0');
        uLongf len = static_cast<uLongf>(size);
        // The stream must inflate to exactly the declared size. Both a larger and a smaller result
        // fail.
        if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &len, u + off, static_cast<uLong>(end - off)) != Z_OK ||
            len != static_cast<uLongf>(size))
            return fail("item does not inflate to its declared size");
        items.push_back(out);
    }
    int frames = static_cast<signed char>(items[0][0]);
    if (frames <= 0 || static_cast<int>(items[0].size()) != frames + 1) return fail("bad frame-count item");
    if (frames < spec.min_frames) return fail("fewer frames than the code indexes");
    int k = 0;
    while (1 + k < count && items[1 + k].compare(0, 3, "SHX") == 0) k++;
    if (k != (spec.has_shape ? 1 : 0)) return fail("shape item count");
    if (1 + k + frames != count) return fail("item count");
    for (int s = 1; s <= k; s++) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(items[s].data());
        int32_t nv = get_i32(p + 3), nt = get_i32(p + 7);
        // For example, 4 vertices and 2 triangles need 11 + 32 + 24 = 67 bytes.
        if (nv < 3 || nt < 1 || 11 + 8 * nv + 12 * nt != static_cast<int32_t>(items[s].size())) return fail("shape counts");
        std::vector<Pt> v;
        for (int i = 0; i < nv; i++) {
            float x, y;
            memcpy(&x, p + 11 + 8 * i, 4);
            memcpy(&y, p + 15 + 8 * i, 4);
            v.push_back({x, y});
            const Img& f0 = spec.frames[0];
            // Every vertex must lie within half the first frame's size, with 0.01 to spare.
            if (std::fabs(x) > f0.w / 2.0 + 0.01 || std::fabs(y) > f0.h / 2.0 + 0.01) return fail("shape vertex outside the frame");
        }
        for (int t = 0; t < nt; t++) {
            int32_t a = get_i32(p + 11 + 8 * nv + 12 * t), bb = get_i32(p + 15 + 8 * nv + 12 * t),
                    c = get_i32(p + 19 + 8 * nv + 12 * t);
            if (a < 0 || a >= nv || bb < 0 || bb >= nv || c < 0 || c >= nv) return fail("shape index out of range");
            if (cross(v[a], v[bb], v[c]) <= 0) return fail("triangle wound the wrong way");
        }
    }
    for (int fr = 0; fr < frames; fr++) {
        const std::string& t = items[1 + k + fr];
        if (t.size() < 18) return fail("short image");
        const unsigned char* p = reinterpret_cast<const unsigned char*>(t.data());
        int w = p[12] | p[13] << 8, h = p[14] | p[15] << 8, bpp = p[16];
        // This rejects a colour map, a type other than 2, a depth other than 24 or 32, a zero
        // size, or a byte count that differs from the one tga_bytes produces.
        if (p[1] != 0 || p[2] != 2 || (bpp != 32 && bpp != 24) || w == 0 || h == 0 ||
            t.size() != 18 + static_cast<size_t>(w) * h * (bpp / 8))
            return fail("bad image");
        for (int q : spec.pow2_frames)
            if (q == fr && ((w & (w - 1)) || (h & (h - 1)))) return fail("frame must be a power of two");
    }
    return true;
}

// Lays thumbnails out in 16 columns below a 24-pixel title strip, with rows rounded up. For
// example, 40 thumbnails give 3 rows and a sheet 360 pixels high. Every thumbnail is freed and the
// list is cleared, so a later call starts from empty.
void write_contact_sheet(const std::string& path) {
    int cols = 16;
    int rows = static_cast<int>((g_sheet.size() + cols - 1) / cols);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols * kCell, rows * kCell + 24);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.1);
    cairo_paint(cr);
    set_font(cr, 9);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 6, 16);
    cairo_show_text(cr, "Solvar resources: every animation frame (name frame/count WxH), collision shapes in green");
    for (size_t i = 0; i < g_sheet.size(); i++) {
        // Each thumbnail is centred across its cell, 2 pixels below the cell's top, with its label
        // 10 pixels under it.
        int x = static_cast<int>(i % cols) * kCell + (kCell - kThumb) / 2, y = 24 + static_cast<int>(i / cols) * kCell + 2;
        cairo_set_source_surface(cr, g_sheet[i].thumb, x, y);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, x, y + kThumb + 10);
        cairo_show_text(cr, g_sheet[i].label.c_str());
        cairo_surface_destroy(g_sheet[i].thumb);
    }
    g_sheet.clear();
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}
