// Solvar's resource generator: writes every known file of resource/ (sprites with their
// collision shapes, pictures, HUD and menu frames, the two fonts), checks what it wrote, and
// draws the contact sheet. Usage: solvar_resgen <build dir> <DejaVuSansMono.ttf>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "art.h"

namespace {

// Root directory every archive and font is written into, set by main to the build directory plus
// "/resource"; it must be set before any emit or font call, since both pass it straight to the
// writers.
std::string g_res;
// Counts archives or fonts whose writer returned false, plus one more if the final file count is
// off; any nonzero value makes main print it and exit with status 1.
int g_failures = 0;
// Counts every attempted write, whether it succeeded or not, so a failed write still counts toward
// the total of 100 that main checks.
int g_written = 0;

// One colour per world: entry i belongs to world i + 1, as the backgrounds loop pairs level[i] and
// world[i] with kWorld[i] and the sprites' world sections pick entries 0 to 5 in order.
const Rgb kWorld[6] = {{0.95, 0.35, 0.2}, {0.95, 0.75, 0.15}, {0.2, 0.65, 0.95},
                       {0.75, 0.92, 1.0}, {0.7, 0.35, 0.95}, {0.35, 0.9, 0.45}};
// Used mostly as the far end of mix, to lighten or darken a colour by a fraction.
const Rgb kWhite{1, 1, 1}, kBlack{0, 0, 0};

// Every archive goes through here, so each call adds exactly one to g_written; a false from
// write_anim also adds one to g_failures, but nothing stops the run, so later files are still
// written.
void emit(AnimSpec& s) {
    if (!write_anim(g_res, s)) g_failures++;
    g_written++;
}

// One frame, one shape built from the outline that the picture is drawn from.
using Paint = std::function<void(Img&, const std::vector<Pt>&, int frame)>;

// Builds a one-archive sprite: the unit outline is mapped once to pixels by to_pixels with the
// given inset, and the same pixel points go to the painter for every frame and to the collision
// shape, so picture and shape agree. Each frame gets the same duration.
void sprite(const char* name, int w, int h, const std::vector<Pt>& unit, bool shaped, const Paint& paint,
            int frames = 1, int duration = 0, double inset = 0.94) {
    AnimSpec s;
    s.name = name;
    // Unit outlines run from -1 to 1 on both axes with y down; inset below 1 pulls the points in
    // from the frame edge, e.g. 0.94 for most sprites and 0.8 for the orb shots, whose shapes sit
    // inside their glow.
    std::vector<Pt> px = to_pixels(unit, w, h, inset);
    for (int f = 0; f < frames; f++) {
        // The frame is constructed in place because Img cannot be copied; back() is then painted
        // directly, so the painter writes into the archive's own surface.
        s.frames.emplace_back(w, h);
        paint(s.frames.back(), px, f);
        s.durations.push_back(duration);
    }
    if (shaped) {
        // Dense outlines are thinned for the shape: the overlap test costs triangles squared.
        std::vector<Pt> outline;
        // The step is the point count divided by 20, rounded up, so at most 20 points remain: 54
        // points give step 3 and 18 kept, 96 give step 5 and 20 kept, and 16 or fewer give step 1
        // and keep all. An empty outline gives step 0, but then the loop below never runs.
        size_t step = (px.size() + 19) / 20;
        // Index 0 is always kept; trailing points beyond the last multiple of the step are
        // dropped, e.g. with 50 points and step 3 the last kept index is 48.
        for (size_t i = 0; i < px.size(); i += step) outline.push_back(px[i]);
        s.has_shape = true;
        // The shape is built from the thinned outline, not from px, so the collision shape can be
        // coarser than the drawn body even though both start from the same points.
        s.shape = shape_from_outline(outline, w, h);
    }
    emit(s);
}

// ---- outlines -------------------------------------------------------------------------------

std::vector<Pt> lobed(int n, int k, double a, double phase = 0, double sharp = 1) {
    // The radius for angle t is (1 - a) + a times the cosine of k t + phase, so it swings between
    // 1 - 2a and 1 with k bulges: lobed(40, 5, 0.45) gives five arms reaching 1 with dips down to
    // 0.1.
    return radial(n, [=](double t) {
        double c = std::cos(k * t + phase);
        // With sharp above 1 the cosine's magnitude is raised to that power but its sign kept,
        // which narrows the bulges into spikes (6 for the zero sprite); below 1, as in the 0.5 of
        // dfly, it fattens them.
        double v = sharp == 1 ? c : std::copysign(std::pow(std::fabs(c), sharp), c);
        return (1 - a) + a * v;
    });
}

// Outlines are in unit coordinates with y down, so {0, -1} is the top-centre nose; each starts
// there, runs down the right side and back up the left, mirrored about x = 0. Concave notches are
// fine: shape_from_outline takes any simple outline.
const std::vector<Pt> kPlayer = {{0, -1}, {0.28, -0.35}, {0.45, 0.05}, {1, 0.55}, {1, 0.85}, {0.45, 0.62},
                                 {0.3, 1}, {-0.3, 1}, {-0.45, 0.62}, {-1, 0.85}, {-1, 0.55}, {-0.45, 0.05},
                                 {-0.28, -0.35}};
const std::vector<Pt> kDrone = {{0, -1}, {0.45, -0.45}, {1, 0.1}, {0.85, 1}, {0.3, 0.55}, {-0.3, 0.55},
                                {-0.85, 1}, {-1, 0.1}, {-0.45, -0.45}};
// The point {0, 0.7} is a notch between the two tail fins, making the outline concave; it is
// reused for missiles, the zoomer and the weapon icon.
const std::vector<Pt> kDart = {{0, -1}, {0.45, -0.2}, {0.55, 0.4}, {1, 1}, {0, 0.7}, {-1, 1}, {-0.55, 0.4},
                               {-0.45, -0.2}};
const std::vector<Pt> kFighter = {{0, -1}, {0.2, -0.5}, {1, 0.35}, {1, 0.7}, {0.35, 0.45}, {0.25, 1},
                                  {-0.25, 1}, {-0.35, 0.45}, {-1, 0.7}, {-1, 0.35}, {-0.2, -0.5}};
const std::vector<Pt> kCarrier = {{0, -1}, {0.45, -0.8}, {0.55, -0.3}, {1, -0.1}, {1, 0.6}, {0.6, 0.75},
                                  {0.45, 1}, {-0.45, 1}, {-0.6, 0.75}, {-1, 0.6}, {-1, -0.1}, {-0.55, -0.3},
                                  {-0.45, -0.8}};
const std::vector<Pt> kJet = {{0, -1}, {0.18, -0.6}, {0.25, -0.15}, {1, 0.35}, {1, 0.55}, {0.3, 0.5},
                              {0.45, 0.95}, {0.15, 1}, {-0.15, 1}, {-0.45, 0.95}, {-0.3, 0.5}, {-1, 0.55},
                              {-1, 0.35}, {-0.25, -0.15}, {-0.18, -0.6}};
// A regular-looking octagon whose flat sides sit at the frame edges; used both for the bcar sprite
// and the 128 x 128 w5b.
const std::vector<Pt> kOct = {{-0.42, -1}, {0.42, -1}, {1, -0.42}, {1, 0.42}, {0.42, 1}, {-0.42, 1}, {-1, 0.42}, {-1, -0.42}};
// Corner-to-corner square; after the inset in to_pixels it becomes the collision box of the blocks
// and the pickup icons.
const std::vector<Pt> kSquare = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
const std::vector<Pt> kDiamond = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
const std::vector<Pt> kHexWide = {{-0.55, -1}, {0.55, -1}, {1, 0}, {0.55, 1}, {-0.55, 1}, {-1, 0}};
const std::vector<Pt> kTrapezoid = {{-1, -1}, {1, -1}, {0.7, 1}, {-0.7, 1}};
const std::vector<Pt> kBlade = {{0, -1}, {0.6, -0.75}, {1, -0.2}, {0.7, 0.6}, {0.25, 1}, {-0.25, 1}, {-0.7, 0.6},
                                {-1, -0.2}, {-0.6, -0.75}};
// A scalloped top edge (alternating y of -0.9, -1 and -0.92) above a rounded bottom; only the
// peshell sprite uses it.
const std::vector<Pt> kShell = {{-1, -0.9}, {-0.6, -1}, {-0.2, -0.92}, {0.2, -0.92}, {0.6, -1}, {1, -0.9},
                                {0.95, -0.2}, {0.75, 0.4}, {0.4, 0.85}, {0, 1}, {-0.4, 0.85}, {-0.75, 0.4},
                                {-0.95, -0.2}};
const std::vector<Pt> kHead = {{0, -1}, {0.5, -0.8}, {0.8, -0.3}, {1, 0.35}, {0.7, 1}, {-0.7, 1}, {-1, 0.35},
                               {-0.8, -0.3}, {-0.5, -0.8}};
const std::vector<Pt> kTail = {{-0.8, -1}, {0.8, -1}, {0.9, -0.4}, {0.5, 0.3}, {0, 1}, {-0.5, 0.3}, {-0.9, -0.4}};

// ---- painters -------------------------------------------------------------------------------

Paint ship(Rgb c, Rgb engine, bool cockpit = true) {
    // The returned painter copies c, engine and cockpit by value, so it stays valid after ship
    // returns and can be called once per frame.
    return [=](Img& img, const std::vector<Pt>& px, int frame) {
        cairo_t* cr = img.cr;
        double w = img.w, h = img.h;
        // The engine glow sits at 93% of the height and grows by 3% of the height per frame, so
        // the two-frame ships alternate between a short and a longer flame.
        glow(cr, w * 0.5, h * 0.93, w * 0.22, h * (0.1 + 0.03 * frame), engine, 0.9);
        // The outline stroke scales with the width, w / 24, but never drops below one pixel: a
        // 32-pixel ship gets about 1.33, the 154-pixel harrier about 6.4.
        body(img, px, c, std::max(1.0, w / 24));
        // Spine and panel lines.
        rgb(cr, mix(c, kWhite, 0.6), 0.7);
        cairo_set_line_width(cr, std::max(1.0, w / 30));
        cairo_move_to(cr, w * 0.5, h * 0.12);
        cairo_line_to(cr, w * 0.5, h * 0.8);
        cairo_stroke(cr);
        // Skipped for the zoomer, which passes false: at 12 pixels wide the cockpit glow would
        // cover most of the hull.
        if (cockpit) glow(cr, w * 0.5, h * 0.32, w * 0.1, h * 0.12, {0.3, 0.8, 1.0}, 1);
    };
}

Paint creature(Rgb c, int eyes = 1, bool inner = true) {
    // The frame index is ignored, so multi-frame creatures would repeat the same picture; all
    // creature sprites here have one frame.
    return [=](Img& img, const std::vector<Pt>& px, int) {
        cairo_t* cr = img.cr;
        double w = img.w, h = img.h;
        body(img, px, c, std::max(1.5, w / 40));
        if (inner) {
            std::vector<Pt> in;
            // Each outline point is pulled 60% of the way toward the image centre: on a 92-pixel
            // frame a point at x = 92 lands at 46 + 46 x 0.6 = 73.6, giving an inner ring that
            // follows the body.
            for (Pt p : px) in.push_back({w / 2 + (p.x - w / 2) * 0.6, h / 2 + (p.y - h / 2) * 0.6});
            path(cr, in);
            rgb(cr, mix(c, kBlack, 0.35), 0.55);
            cairo_set_line_width(cr, std::max(1.0, w / 50));
            cairo_stroke(cr);
        }
        for (int e = 0; e < eyes; e++) {
            // A single eye sits on the centre line; with more, eye e sits at 0.36 + 0.28 e of the
            // width, so two eyes land at 0.36 and 0.64. With eyes = 0 the loop draws nothing.
            double ex = eyes == 1 ? w / 2 : w * (0.36 + 0.28 * e);
            glow(cr, ex, h * 0.36, w * 0.09, h * 0.09, {1, 0.95, 0.6}, 1);
            cairo_set_source_rgba(cr, 0.1, 0, 0, 0.9);
            // The pupil radius is 3% of the width, but at least one pixel so small creatures still
            // show it.
            cairo_arc(cr, ex, h * 0.36, std::max(1.0, w * 0.03), 0, 2 * M_PI);
            cairo_fill(cr);
        }
    };
}

Paint orb(Rgb c, double core = 0.35) {
    return [=](Img& img, const std::vector<Pt>&, int frame) {
        double w = img.w, h = img.h;
        // The outer glow shrinks 12% per frame: tritonc's three frames scale it by 1, 0.88 and
        // 0.76, which reads as a pulse when played in a loop.
        double pulse = 1 - 0.12 * frame;
        glow(img.cr, w / 2, h / 2, w / 2 * pulse, h / 2 * pulse, c, 0.95);
        // The white core keeps a fixed fraction of the frame, core, regardless of the pulse, so
        // only the halo changes between frames.
        glow(img.cr, w / 2, h / 2, w * core / 2, h * core / 2, kWhite, 1);
    };
}

Paint bolt(Rgb c) {
    return [=](Img& img, const std::vector<Pt>&, int) {
        double w = img.w, h = img.h;
        glow(img.cr, w / 2, h / 2, w / 2, h / 2, c, 1);
        // The white core is centred at 40% of the height rather than the middle, which brightens
        // the leading end of the shot.
        glow(img.cr, w / 2, h * 0.4, w * 0.22, h * 0.35, kWhite, 1);
    };
}

Paint missile(Rgb c) {
    return [=](Img& img, const std::vector<Pt>& px, int) {
        double w = img.w, h = img.h;
        // The exhaust glow is centred at 90% of the height, below the body drawn next, so the body
        // covers its upper part.
        glow(img.cr, w / 2, h * 0.9, w * 0.35, h * 0.12, {1, 0.6, 0.1}, 1);
        body(img, px, c, 1);
        cairo_set_source_rgba(img.cr, 1, 0.2, 0.1, 1);
        // Red warhead band from 12% to 24% of the height, 24% of the width wide and centred.
        cairo_rectangle(img.cr, w * 0.38, h * 0.12, w * 0.24, h * 0.12);
        cairo_fill(img.cr);
    };
}

Paint crystal(Rgb c) {
    return [=](Img& img, const std::vector<Pt>& px, int) {
        double w = img.w, h = img.h;
        glow(img.cr, w / 2, h / 2, w / 2, h / 2, c, 0.6);
        body(img, px, mix(c, kWhite, 0.3), 1);
        cairo_set_source_rgba(img.cr, 1, 1, 1, 0.8);
        cairo_set_line_width(img.cr, std::max(1.0, w / 40));
        for (Pt p : px) {
            cairo_move_to(img.cr, w / 2, h / 2);
            // Each facet line runs from the centre to the midpoint between centre and vertex: on
            // the 234-pixel zero sprite a vertex at x = 234 gives an end at (234 + 117) / 2 =
            // 175.5. All lines are stroked together after the loop.
            cairo_line_to(img.cr, (p.x + w / 2) / 2, (p.y + h / 2) / 2);
        }
        cairo_stroke(img.cr);
    };
}

void block(const char* name, const char* letter, Rgb c) {
    // The painter ignores the outline and draws in fixed 64 x 64 coordinates, so the size passed
    // here must stay 64; only the collision shape comes from kSquare, with inset 0.97.
    sprite(name, 64, 64, kSquare, true, [=](Img& img, const std::vector<Pt>&, int) {
        cairo_t* cr = img.cr;
        double r = 8;
        cairo_new_path(cr);
        // A rounded square from 2 to 62 with corner radius 8, built from four quarter arcs the
        // same way rounded() does.
        cairo_arc(cr, 2 + r, 2 + r, r, M_PI, 1.5 * M_PI);
        cairo_arc(cr, 62 - r, 2 + r, r, 1.5 * M_PI, 2 * M_PI);
        cairo_arc(cr, 62 - r, 62 - r, r, 0, 0.5 * M_PI);
        cairo_arc(cr, 2 + r, 62 - r, r, 0.5 * M_PI, M_PI);
        cairo_close_path(cr);
        // The gradient runs along the diagonal, light at the top left and dark at the bottom
        // right; the pattern is destroyed right after the fill, and the path is kept for the
        // border stroke.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 64, 64);
        Rgb l = mix(c, kWhite, 0.4), d = mix(c, kBlack, 0.5);
        cairo_pattern_add_color_stop_rgb(g, 0, l.r, l.g, l.b);
        cairo_pattern_add_color_stop_rgb(g, 1, d.r, d.g, d.b);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        rgb(cr, mix(c, kBlack, 0.7));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        rgb(cr, mix(c, kWhite, 0.8));
        // The letter is centred one unit below the middle, at (32, 33), at size 40.
        text_centered(cr, letter, 32, 33, 40);
    }, 1, 0, 0.97);
}

// ---- pictures -------------------------------------------------------------------------------

void starfield(Img& img, Rng& rng, int count) {
    for (int i = 0; i < count; i++) {
        // Each star consumes exactly four draws in this order (x, y, brightness, radius), so
        // changing the count or the order moves every later draw and changes all art painted from
        // the same Rng.
        double x = rng.range(0, img.w), y = rng.range(0, img.h), b = rng.range(0.4, 1), r = rng.range(0.9, 1.9);
        // Blue gets 0.1 more than red and green, capped at 1, giving the stars a cold tint.
        cairo_set_source_rgba(img.cr, b, b, std::min(1.0, b + 0.1), 1);
        cairo_arc(img.cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(img.cr);
    }
}

void space_bg(Img& img, Rgb top, Rgb bottom, Rgb nebula, uint32_t seed, int stars) {
    // All randomness comes from this seed, so a picture is identical on every run; the draw order
    // is 7 far nebulae of five draws each, then four per star, then 3 near nebulae.
    Rng rng(seed);
    // A vertical gradient from top colour to bottom colour covers the whole frame before anything
    // else is drawn on it.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, img.h);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(img.cr, g);
    cairo_paint(img.cr);
    cairo_pattern_destroy(g);
    // Far nebula, then stars, then a near nebula layer: a little depth.
    for (int i = 0; i < 7; i++)
        glow(img.cr, rng.range(0, img.w), rng.range(0, img.h), rng.range(120, 300), rng.range(60, 180),
             mix(nebula, kBlack, 0.45), rng.range(0.15, 0.35));
    // The stars share the rng with the nebulae, so changing the number of far nebulae also moves
    // every star.
    starfield(img, rng, stars);
    for (int i = 0; i < 3; i++)
        glow(img.cr, rng.range(0, img.w), rng.range(0, img.h), rng.range(80, 160), rng.range(40, 100), nebula,
             rng.range(0.08, 0.18));
}

// Full-screen pictures are laid out in the units they are shown at (810 x 480 or 640 x 480) and
// painted straight onto a 1024 x 512 frame through a scale: the frame holds every shown pixel of a
// 640 x 480 screen (and more), so stars and nebulae stay sharp; a power of two needs no padding
// copy at load time, and 32-bit pixels need no conversion.
constexpr int kPictureW = 1024, kPictureH = 512;

// Runs paint on dst as if dst were w x h units: the painters place things by img.w and img.h.
void paint_in_units(Img& dst, int w, int h, const std::function<void(Img&)>& paint) {
    // The real pixel size is saved so it can be put back after painting; painters read img.w and
    // img.h for layout, so they must see the unit size while they run.
    const int fw = dst.w, fh = dst.h;
    cairo_save(dst.cr);
    // An 810 x 480 layout on a 1024 x 512 frame scales by about 1.264 across and 1.067 down; the
    // two factors differ, so the layout is stretched unevenly.
    cairo_scale(dst.cr, 1.0 * fw / w, 1.0 * fh / h);
    dst.w = w;
    dst.h = h;
    paint(dst);
    dst.w = fw;
    dst.h = fh;
    // Restoring after the paint undoes the scale, so later drawing on the same context works in
    // pixels again.
    cairo_restore(dst.cr);
}

void picture(const char* name, int w, int h, const std::function<void(Img&)>& paint) {
    AnimSpec s;
    s.name = name;
    // Every full-screen picture is one 1024 x 512 frame, whatever the unit size passed in.
    s.frames.emplace_back(kPictureW, kPictureH);
    paint_in_units(s.frames.back(), w, h, paint);
    s.durations.push_back(0);
    // Frame 0 is listed as a frame that must not be padded; its size is already a power of two.
    s.pow2_frames = {0};
    emit(s);
}

void backgrounds() {
    const char* level[6] = {"level1bg", "level2bg", "level3bg", "level4bg", "level5bg", "level6bg"};
    const char* world[6] = {"world1bg", "world2bg", "world3bg", "world4bg", "world5bg", "world6bg"};
    for (int i = 0; i < 6; i++) {
        Rgb c = kWorld[i];
        // The lambdas capture c and i by reference; this is sound only because picture calls them
        // at once, inside the same loop iteration.
        picture(level[i], 810, 480, [&](Img& img) {
            // Seeds 100 + i, 200 + i and 300 + i keep each level backdrop, planet and world chart
            // distinct and repeatable.
            space_bg(img, mix(c, kBlack, 0.93), mix(c, kBlack, 0.78), c, 100 + i, 260);
            // A planet low on one side.
            Rng rng(200 + i);
            // The planet's centre stays between 100 and 710 across so it stays clear of the sides,
            // with a radius of 70 to 130 units.
            double px = rng.range(100, 710), r = rng.range(70, 130);
            cairo_t* cr = img.cr;
            // The inner circle of the radial gradient is offset up and left by 0.4 r, so the
            // highlight falls on the upper-left of the planet.
            cairo_pattern_t* g = cairo_pattern_create_radial(px - r * 0.4, 430 - r * 0.4, r * 0.1, px, 430, r);
            Rgb l = mix(c, kWhite, 0.2), d = mix(c, kBlack, 0.85);
            cairo_pattern_add_color_stop_rgb(g, 0, l.r * 0.6, l.g * 0.6, l.b * 0.6);
            cairo_pattern_add_color_stop_rgb(g, 1, d.r, d.g, d.b);
            cairo_set_source(cr, g);
            // The disc's centre is 0.3 r below the gradient's centre, at y = 430 + 0.3 r, so with
            // r up to 130 the lower part runs past the bottom edge at 480.
            cairo_arc(cr, px, 430 + r * 0.3, r, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        });
        picture(world[i], 810, 480, [&](Img& img) {
            space_bg(img, mix(c, kBlack, 0.88), mix(c, kBlack, 0.7), c, 300 + i, 180);
            // Chart grid.
            cairo_set_source_rgba(img.cr, c.r, c.g, c.b, 0.12);
            cairo_set_line_width(img.cr, 1);
            // Vertical chart lines every 45 units give 19 lines for 810 units; the half-unit
            // offset centres each one-unit line inside a unit column.
            for (int x = 0; x <= 810; x += 45) {
                cairo_move_to(img.cr, x + 0.5, 0);
                cairo_line_to(img.cr, x + 0.5, 480);
            }
            // Horizontal lines every 40 units: 13 lines over 480 units.
            for (int y = 0; y <= 480; y += 40) {
                cairo_move_to(img.cr, 0, y + 0.5);
                cairo_line_to(img.cr, 810, y + 0.5);
            }
            cairo_stroke(img.cr);
        });
    }
    picture("tutobg", 810, 480, [](Img& img) {
        space_bg(img, {0.02, 0.04, 0.1}, {0.03, 0.1, 0.2}, {0.2, 0.5, 1}, 77, 120);
        cairo_set_source_rgba(img.cr, 0.3, 0.6, 1, 0.18);
        // The tutorial grid is square, 30 units in both directions, unlike the world charts' 45 by
        // 40.
        for (int x = 0; x <= 810; x += 30) {
            cairo_move_to(img.cr, x + 0.5, 0);
            cairo_line_to(img.cr, x + 0.5, 480);
        }
        for (int y = 0; y <= 480; y += 30) {
            cairo_move_to(img.cr, 0, y + 0.5);
            cairo_line_to(img.cr, 810, y + 0.5);
        }
        cairo_stroke(img.cr);
    });
    auto rays = [](Img& img, Rgb c, uint32_t seed) {
        space_bg(img, mix(c, kBlack, 0.9), mix(c, kBlack, 0.75), c, seed, 120);
        cairo_t* cr = img.cr;
        // 24 wedges whose start angles are pi / 12 apart, each pi / 30 wide, radiating from the
        // centre of 640 x 480; their 800-unit length is twice the distance to a corner, so they
        // reach past every edge.
        for (int i = 0; i < 24; i++) {
            double a0 = i * M_PI / 12, a1 = a0 + M_PI / 30;
            cairo_move_to(cr, 320, 240);
            cairo_line_to(cr, 320 + 800 * std::cos(a0), 240 + 800 * std::sin(a0));
            cairo_line_to(cr, 320 + 800 * std::cos(a1), 240 + 800 * std::sin(a1));
            cairo_close_path(cr);
            // Each wedge is filled on its own at alpha 0.07, so the faint rays do not merge into
            // one shape.
            rgb(cr, c, 0.07);
            cairo_fill(cr);
        }
        glow(cr, 320, 240, 260, 180, c, 0.25);
    };
    picture("lcomp", 640, 480, [&](Img& img) { rays(img, {0.2, 0.7, 1}, 11); });
    picture("wcomp", 640, 480, [&](Img& img) { rays(img, {1, 0.8, 0.25}, 12); });
    picture("gameover", 640, 480, [&](Img& img) {
        space_bg(img, {0.08, 0, 0}, {0.2, 0.02, 0.02}, {0.8, 0.1, 0.05}, 13, 90);
        // The glow's centre is 40 units below the bottom edge, so only its upper half shows as a
        // red horizon.
        glow(img.cr, 320, 520, 420, 200, {0.9, 0.2, 0.05}, 0.5);
    });
}

// ---- HUD and menu frames ----------------------------------------------------------------------

void frame_set(const char* name, std::vector<std::pair<int, int>> sizes, const std::function<void(Img&, int)>& paint,
               std::vector<int> pow2 = {}) {
    // One archive of fixed frames: min_frames is the number of sizes, so the self-check can expect
    // every frame the game indexes, and each duration is 0.
    AnimSpec s;
    s.name = name;
    s.min_frames = static_cast<int>(sizes.size());
    s.pow2_frames = pow2;
    for (size_t i = 0; i < sizes.size(); i++) {
        s.frames.emplace_back(sizes[i].first, sizes[i].second);
        // The painter gets the frame index and picks its drawing by it; sizes and drawings must
        // stay in the same order.
        paint(s.frames.back(), static_cast<int>(i));
        s.durations.push_back(0);
    }
    emit(s);
}

// Builds, without filling, a closed rounded-rectangle path from four quarter arcs, starting with a
// new path so nothing left from earlier drawing joins it; r must not exceed half of w or h.
void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_path(cr);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_arc(cr, x + w - r, y + r, r, 1.5 * M_PI, 2 * M_PI);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, 0.5 * M_PI);
    cairo_arc(cr, x + r, y + h - r, r, 0.5 * M_PI, M_PI);
    cairo_close_path(cr);
}

void gui_frames() {
    // The frame order is what the game indexes: 0 and 1 panel corner and edge, 2 and 3 buttons, 4
    // the menu background, 5 the pointer, 6 the title, 7 the rank badge, 8 to 12 map nodes and 13
    // a soft glow. The frames listed in the last argument, 4, 5 and 13, have power-of-two sizes.
    frame_set("gui_wbo",
              {{8, 8}, {8, 8}, {128, 32}, {128, 32}, {kPictureW, kPictureH}, {32, 32}, {400, 64}, {32, 24}, {32, 32},
               {16, 16}, {16, 16}, {16, 16}, {16, 16}, {64, 64}},
              [](Img& img, int i) {
                  cairo_t* cr = img.cr;
                  double w = img.w, h = img.h;
                  switch (i) {
                      case 0:  // panel corner
                          cairo_set_source_rgba(cr, 0.85, 0.85, 0.9, 0.9);
                          // Two bars forming an L: a 3-wide column down the left and a 3-tall row
                          // along the bottom of the 8 x 8 cell.
                          cairo_rectangle(cr, 0, 0, 3, 8);
                          cairo_rectangle(cr, 0, 5, 8, 3);
                          cairo_fill(cr);
                          break;
                      case 1:  // panel edge
                          cairo_set_source_rgba(cr, 0.85, 0.85, 0.9, 0.9);
                          cairo_rectangle(cr, 0, 0, 8, 2);
                          cairo_fill(cr);
                          // A solid 2-pixel line along the top with a fainter 2-pixel band below
                          // it, so the edge tile can repeat along a panel side.
                          cairo_set_source_rgba(cr, 0.85, 0.85, 0.9, 0.3);
                          cairo_rectangle(cr, 0, 2, 8, 2);
                          cairo_fill(cr);
                          break;
                      case 2:
                      case 3: {  // button, selected button
                          rounded(cr, 1.5, 1.5, w - 3, h - 3, 8);
                          cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
                          // The selected button (frame 3) is lighter at both ends of its gradient,
                          // more opaque (0.9 against 0.7), and gets a 3-pixel border instead of
                          // 1.5.
                          double top = i == 3 ? 0.95 : 0.6, bot = i == 3 ? 0.55 : 0.25;
                          cairo_pattern_add_color_stop_rgba(g, 0, top, top, top, i == 3 ? 0.9 : 0.7);
                          cairo_pattern_add_color_stop_rgba(g, 1, bot, bot, bot, i == 3 ? 0.9 : 0.7);
                          cairo_set_source(cr, g);
                          cairo_fill_preserve(cr);
                          cairo_pattern_destroy(g);
                          cairo_set_source_rgba(cr, 1, 1, 1, 1);
                          cairo_set_line_width(cr, i == 3 ? 3 : 1.5);
                          cairo_stroke(cr);
                          break;
                      }
                      case 4:  // main-menu background, shown over 640 x 480
                          // The 1024 x 512 frame is painted as if it were 640 x 480, like the
                          // full-screen pictures; the glow at (470, 380) is placed in those units.
                          paint_in_units(img, 640, 480, [](Img& art) {
                              space_bg(art, {0.01, 0.01, 0.05}, {0.05, 0.03, 0.12}, {0.4, 0.3, 0.9}, 5, 220);
                              glow(art.cr, 470, 380, 200, 200, {0.3, 0.4, 0.9}, 0.35);
                          });
                          break;
                      case 5:  // pointer, tip at the top left
                          // The outline starts at (1, 1), the pointer's tip, and traces the arrow
                          // head and its tail counter-clockwise on screen.
                          cairo_move_to(cr, 1, 1);
                          cairo_line_to(cr, 22, 14);
                          cairo_line_to(cr, 13, 16);
                          cairo_line_to(cr, 19, 28);
                          cairo_line_to(cr, 15, 30);
                          cairo_line_to(cr, 9, 18);
                          cairo_line_to(cr, 2, 24);
                          cairo_close_path(cr);
                          cairo_set_source_rgba(cr, 1, 1, 1, 1);
                          cairo_fill_preserve(cr);
                          cairo_set_source_rgba(cr, 0.1, 0.1, 0.2, 1);
                          cairo_set_line_width(cr, 1.5);
                          cairo_stroke(cr);
                          break;
                      case 6: {  // title
                          cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
                          cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.95, 0.6);
                          cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.45, 0.1);
                          set_font(cr, 58);
                          cairo_text_extents_t e;
                          cairo_text_extents(cr, "SOLVAR", &e);
                          // Centres the word using its ink extents: half the ink width and height
                          // are subtracted and the bearings cancel the glyph offsets, so the ink
                          // box, not the pen origin, is centred in the 400 x 64 frame.
                          cairo_move_to(cr, w / 2 - e.width / 2 - e.x_bearing, h / 2 - e.height / 2 - e.y_bearing);
                          cairo_text_path(cr, "SOLVAR");
                          cairo_set_source(cr, g);
                          cairo_fill_preserve(cr);
                          cairo_pattern_destroy(g);
                          cairo_set_source_rgba(cr, 0.4, 0.1, 0, 1);
                          cairo_set_line_width(cr, 2);
                          cairo_stroke(cr);
                          break;
                      }
                      case 7:  // rank badge
                          rounded(cr, 1, 1, w - 2, h - 2, 6);
                          cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
                          cairo_fill_preserve(cr);
                          cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1);
                          cairo_set_line_width(cr, 2);
                          cairo_stroke(cr);
                          break;
                      case 8:  // node ring
                          cairo_arc(cr, 16, 16, 13, 0, 2 * M_PI);
                          cairo_set_source_rgba(cr, 1, 1, 1, 1);
                          cairo_set_line_width(cr, 3);
                          cairo_stroke(cr);
                          break;
                      case 9:  // plain node
                          cairo_arc(cr, 8, 8, 5, 0, 2 * M_PI);
                          cairo_set_source_rgba(cr, 1, 1, 1, 1);
                          cairo_fill(cr);
                          break;
                      case 10:  // boss node: a skull-like star
                          // lobed(10, 5, 0.45) gives ten points, a tip and a dip for each of five
                          // points, with dips at 0.1 of the full radius.
                          path(cr, to_pixels(lobed(10, 5, 0.45), 16, 16, 0.95));
                          cairo_set_source_rgba(cr, 1, 1, 1, 1);
                          cairo_fill(cr);
                          break;
                      case 11:  // bonus node: a diamond
                          path(cr, to_pixels(kDiamond, 16, 16, 0.9));
                          cairo_set_source_rgba(cr, 1, 1, 1, 1);
                          cairo_fill(cr);
                          break;
                      case 12:  // rank-locked node: a padlock
                          cairo_set_source_rgba(cr, 1, 1, 1, 1);
                          // The lock body is a 10 x 8 block from (3, 7); the shackle is the upper
                          // half circle of radius 3.5 around (8, 7), since angles pi to 2 pi point
                          // up with y down.
                          cairo_rectangle(cr, 3, 7, 10, 8);
                          cairo_fill(cr);
                          cairo_arc(cr, 8, 7, 3.5, M_PI, 2 * M_PI);
                          cairo_set_line_width(cr, 2);
                          cairo_stroke(cr);
                          break;
                      default:
                          // Only frame 13, the 64 x 64 frame, reaches this branch.
                          glow(cr, 32, 32, 32, 32, {0.9, 0.9, 1}, 0.9);
                  }
              },
              {4, 5, 13});
    // Frames 0 to 2 are the top cap, middle section and bottom cap of a vertical tube; frame 3 is
    // the fill. Only the fill is marked as not to be padded.
    frame_set("hud_health", {{24, 8}, {24, 8}, {24, 8}, {8, 8}},
              [](Img& img, int i) {
                  cairo_t* cr = img.cr;
                  cairo_set_source_rgba(cr, 0.85, 0.85, 0.9, 1);
                  if (i == 3) {  // hull fill, tiles vertically
                      // The fill replaces the grey set above with red, paints the whole 8 x 8
                      // frame and adds a lighter 2-pixel stripe at x = 2, then returns before any
                      // tube wall is drawn.
                      cairo_set_source_rgba(cr, 0.9, 0.15, 0.1, 1);
                      cairo_paint(cr);
                      cairo_set_source_rgba(cr, 1, 0.55, 0.45, 1);
                      cairo_rectangle(cr, 2, 0, 2, 8);
                      cairo_fill(cr);
                      return;
                  }
                  // A tube: walls left and right, open where the fill shows (8..16).
                  cairo_rectangle(cr, 0, 0, 6, 8);
                  cairo_rectangle(cr, 18, 0, 6, 8);
                  if (i == 0) cairo_rectangle(cr, 0, 0, 24, 3);
                  if (i == 2) cairo_rectangle(cr, 0, 5, 24, 3);
                  cairo_fill(cr);
              },
              {3});
    frame_set("hud_shield", {{24, 8}, {8, 8}},
              [](Img& img, int i) {
                  cairo_t* cr = img.cr;
                  // Frame 1 is the shield fill: blue over the whole 8 x 8 frame with a light
                  // stripe at x = 4, in place of the health bar's red.
                  if (i == 1) {
                      cairo_set_source_rgba(cr, 0.15, 0.45, 1, 1);
                      cairo_paint(cr);
                      cairo_set_source_rgba(cr, 0.6, 0.85, 1, 1);
                      cairo_rectangle(cr, 4, 0, 2, 8);
                      cairo_fill(cr);
                      return;
                  }
                  // The shield frame has only one cap, with a top bar, unlike the three health
                  // pieces.
                  cairo_set_source_rgba(cr, 0.85, 0.85, 0.9, 1);
                  cairo_rectangle(cr, 0, 0, 6, 8);
                  cairo_rectangle(cr, 18, 0, 6, 8);
                  cairo_rectangle(cr, 0, 0, 24, 3);
                  cairo_fill(cr);
              },
              {1});
    // Frame 0 is the fill that repeats sideways, frames 1 and 2 the 8 x 32 bar pieces; all three
    // are marked as not to be padded.
    frame_set("hud_bhealth", {{8, 8}, {8, 32}, {8, 32}},
              [](Img& img, int i) {
                  cairo_t* cr = img.cr;
                  if (i == 0) {  // boss fill, tiles horizontally
                      cairo_set_source_rgba(cr, 0.2, 0.85, 0.25, 1);
                      cairo_paint(cr);
                      cairo_set_source_rgba(cr, 0.6, 1, 0.6, 1);
                      cairo_rectangle(cr, 0, 1, 8, 2);
                      cairo_fill(cr);
                      return;
                  }
                  cairo_set_source_rgba(cr, 0.85, 0.85, 0.9, 1);
                  cairo_rectangle(cr, 0, 0, 8, 2);
                  cairo_rectangle(cr, 0, 29, 8, 3);
                  // Only frame 1 gets a 3-pixel wall on its left, so it closes the bar's start,
                  // while frame 2, with just top and bottom lines, repeats along the length.
                  if (i == 1) cairo_rectangle(cr, 0, 0, 3, 32);
                  cairo_fill(cr);
              },
              {0, 1, 2});
    frame_set("slot", {{32, 32}, {32, 32}}, [](Img& img, int i) {
        cairo_t* cr = img.cr;
        rounded(cr, 1.5, 1.5, 29, 29, 5);
        // Frame 0 is the highlighted slot: a brighter fill (0.25 against 0.08), an opaque border
        // and a 2.5-pixel line against 1.5.
        cairo_set_source_rgba(cr, 1, 1, 1, i == 0 ? 0.25 : 0.08);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, i == 0 ? 1 : 0.5);
        cairo_set_line_width(cr, i == 0 ? 2.5 : 1.5);
        cairo_stroke(cr);
    });
    frame_set("weapon", {{32, 32}, {32, 32}, {32, 32}, {32, 32}, {32, 32}, {32, 32}}, [](Img& img, int i) {
        cairo_t* cr = img.cr;
        // These six colours equal the first six of the pickup icons in pws, so a weapon and its
        // pickup share a colour.
        Rgb c[6] = {{0.4, 0.9, 1}, {0.5, 1, 0.5}, {1, 0.9, 0.3}, {1, 0.5, 0.2}, {0.6, 0.7, 1}, {0.8, 0.4, 1}};
        switch (i) {
            case 0: glow(cr, 16, 16, 4, 13, c[0]); break;
            case 1:
                for (int k = -1; k <= 1; k++) {
                    cairo_save(cr);
                    cairo_translate(cr, 16, 26);
                    // Three narrow glows rotated -0.45, 0 and 0.45 radians around the point (16,
                    // 26), so they fan out upward from near the bottom.
                    cairo_rotate(cr, k * 0.45);
                    glow(cr, 0, -12, 3, 10, c[1]);
                    cairo_restore(cr);
                }
                break;
            case 2:
                for (int k = 0; k < 8; k++) {
                    double a = k * M_PI / 4;
                    // Eight dots on a ring of radius 10, 45 degrees apart, around a centre dot.
                    glow(cr, 16 + 10 * std::cos(a), 16 + 10 * std::sin(a), 3, 3, c[2]);
                }
                glow(cr, 16, 16, 5, 5, c[2]);
                break;
            case 3:
                path(cr, to_pixels(kDart, 32, 32, 0.8));
                rgb(cr, c[3]);
                cairo_fill(cr);
                break;
            case 4:
                // A lightning bolt drawn as a six-point zigzag from the top near (18, 2) to the
                // bottom near (13, 30).
                cairo_move_to(cr, 18, 2);
                cairo_line_to(cr, 10, 17);
                cairo_line_to(cr, 17, 17);
                cairo_line_to(cr, 13, 30);
                cairo_line_to(cr, 23, 13);
                cairo_line_to(cr, 16, 13);
                cairo_close_path(cr);
                rgb(cr, c[4]);
                cairo_fill(cr);
                break;
            // Only frame 5 reaches this branch.
            default:
                glow(cr, 16, 16, 14, 14, c[5]);
                cairo_arc(cr, 16, 16, 6, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 0, 0, 0, 1);
                cairo_fill(cr);
        }
    });
    frame_set("warning", {{160, 32}, {160, 32}}, [](Img& img, int i) {
        cairo_t* cr = img.cr;
        rounded(cr, 1, 1, 158, 30, 6);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // Hazard chevrons on the outer end.
        for (int k = 0; k < 3; k++) {
            // Frame 0 puts three chevrons at x = 8, 17, 26 pointing right (d = +6); frame 1
            // mirrors them at x = 152, 143, 134 pointing left.
            double x = i == 0 ? 8 + 9 * k : 152 - 9 * k;
            double d = i == 0 ? 6 : -6;
            cairo_move_to(cr, x, 7);
            cairo_line_to(cr, x + d, 16);
            cairo_line_to(cr, x, 25);
        }
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // The text is shifted 12 units away from the chevrons: 92 in frame 0 and 68 in frame 1,
        // either side of the centre at 80.
        text_centered(cr, "WARNING", i == 0 ? 92 : 68, 16, 20);
    });
    frame_set("guiex", {{512, 32}, {512, 32}}, [](Img& img, int i) {
        cairo_t* cr = img.cr;
        rounded(cr, 1, 1, 510, 30, 10);
        // Frame 0 is a dark bar with a light border, frame 1 a flat white overlay of the same
        // rounded shape without a border.
        if (i == 0) {
            cairo_set_source_rgba(cr, 0.1, 0.12, 0.2, 0.75);
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, 0.8, 0.85, 1, 0.9);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        } else {
            cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
            cairo_fill(cr);
        }
    });
    frame_set("imgs", {{64, 64}}, [](Img& img, int) {
        glow(img.cr, 32, 32, 30, 30, {0.6, 0.7, 1}, 0.8);
    });
}

// ---- sprites --------------------------------------------------------------------------------

void ships_and_enemies() {
    // Arguments after the painter are frame count, per-frame duration and inset; the player uses
    // two frames of duration 3 and a 0.97 inset, so its shape nearly fills the 32 x 32 frame.
    sprite("player", 32, 32, kPlayer, true, ship({0.75, 0.82, 0.95}, {0.3, 0.7, 1}), 2, 3, 0.97);
    sprite("drone", 32, 20, kDrone, true, ship(kWorld[0], {1, 0.5, 0.2}), 2, 3);
    sprite("zoomer", 12, 56, kDart, true, ship({0.95, 0.55, 0.3}, {1, 0.8, 0.3}, false), 1);
    sprite("fighter", 32, 34, kFighter, true, ship({0.6, 0.65, 0.75}, {1, 0.4, 0.2}), 2, 3);
    sprite("dronel", 118, 142, kCarrier, true, ship(mix(kWorld[0], kBlack, 0.2), {1, 0.4, 0.1}), 2, 4);
    sprite("harrier", 154, 185, kJet, true, ship(kWorld[4], {1, 0.5, 0.9}), 2, 4);
    // bcar's painter draws in fixed coordinates for a 32 x 32 frame, so the size here must stay
    // 32.
    sprite("bcar", 32, 32, kOct, true, [](Img& img, const std::vector<Pt>& px, int) {
        body(img, px, {0.85, 0.6, 0.2}, 1.5);
        cairo_set_source_rgba(img.cr, 0.2, 0.1, 0, 0.8);
        cairo_rectangle(img.cr, 8, 13, 16, 6);
        cairo_fill(img.cr);
        glow(img.cr, 16, 16, 4, 4, {1, 1, 0.6}, 1);
    });
    // World 1.
    sprite("triton", 92, 92, lobed(36, 3, 0.3), true, creature(kWorld[0]));
    sprite("triton_fan", 64, 164, kBlade, true, [](Img& img, const std::vector<Pt>& px, int) {
        body(img, px, mix(kWorld[0], kWhite, 0.2), 2);
        glow(img.cr, 32, 20, 10, 14, {1, 0.8, 0.4}, 1);  // the mote muzzle at the top
    });
    // World 2.
    sprite("bee", 71, 112, lobed(32, 2, 0.25, M_PI), true, [](Img& img, const std::vector<Pt>& px, int f) {
        cairo_t* cr = img.cr;
        double w = img.w, h = img.h;
        for (int s = -1; s <= 1; s += 2) {  // wings
            cairo_save(cr);
            cairo_translate(cr, w / 2 + s * w * 0.22, h * 0.42);
            // A unit circle is scaled into an ellipse; the wing height shrinks by 3% of the frame
            // height per frame, so frame 1 has shorter wings.
            cairo_scale(cr, w * 0.22, h * (0.2 - 0.03 * f));
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            // Restoring before the fill keeps the scale out of later drawing; the ellipse path
            // stays as built under the scale.
            cairo_restore(cr);
            cairo_set_source_rgba(cr, 0.85, 0.95, 1, 0.55);
            cairo_fill(cr);
        }
        std::vector<Pt> in;
        // The body is the outline narrowed to 55% of its width around the centre with unchanged
        // heights; the collision shape still comes from the full-width outline passed to sprite.
        for (Pt p : px) in.push_back({w / 2 + (p.x - w / 2) * 0.55, p.y});
        body(img, in, kWorld[1], 1.5);
        cairo_set_source_rgba(cr, 0.1, 0.05, 0, 0.85);
        // Three dark stripes at 50%, 62% and 74% of the height, filled in one go.
        for (int k = 0; k < 3; k++) cairo_rectangle(cr, w * 0.2, h * (0.5 + 0.12 * k), w * 0.6, h * 0.05);
        cairo_fill(cr);
        glow(cr, w / 2, h * 0.15, w * 0.12, h * 0.06, {1, 0.3, 0.1}, 1);
    }, 2, 2);
    sprite("dfly", 124, 118, lobed(40, 2, 0.55, 0, 0.5), true, [](Img& img, const std::vector<Pt>& px, int) {
        body(img, px, mix(kWorld[1], {0.3, 1, 0.6}, 0.4), 1.5);
        cairo_set_source_rgba(img.cr, 0.2, 0.1, 0, 0.8);
        cairo_rectangle(img.cr, img.w * 0.45, img.h * 0.05, img.w * 0.1, img.h * 0.9);
        cairo_fill(img.cr);
        glow(img.cr, img.w / 2, img.h * 0.12, 8, 8, {1, 0.4, 0.1});
    });
    // The radius dips by up to 7% six times per turn, giving a slightly ribbed outline.
    sprite("beehive", 100, 131, radial(40, [](double t) { return 1 - 0.07 * std::fabs(std::sin(5 * t)); }), true,
           [](Img& img, const std::vector<Pt>& px, int) {
               body(img, px, {0.85, 0.6, 0.15}, 2.5);
               cairo_set_source_rgba(img.cr, 0.35, 0.2, 0, 0.7);
               cairo_set_line_width(img.cr, 3);
               for (int k = 1; k < 6; k++) {
                   cairo_move_to(img.cr, 10, img.h * k / 6.0);
                   cairo_line_to(img.cr, img.w - 10, img.h * k / 6.0);
               }
               cairo_stroke(img.cr);
               cairo_set_source_rgba(img.cr, 0.1, 0.05, 0, 1);
               // The dark entrance is placed in fixed pixels, (50, 80), so it fits only the 100 x
               // 131 frame.
               cairo_arc(img.cr, 50, 80, 11, 0, 2 * M_PI);
               cairo_fill(img.cr);
           });
    sprite("jor_head", 52, 61, kHead, true, creature({0.6, 0.75, 0.2}, 2));
    // eyes = 0 leaves the body and tail segments without eyes, unlike the head.
    sprite("jor_body", 64, 64, lobed(32, 8, 0.08), true, creature({0.5, 0.65, 0.18}, 0));
    sprite("jor_tail", 64, 64, kTail, true, creature({0.45, 0.6, 0.15}, 0));
    // World 3.
    sprite("bubble", 94, 98, ellipse_pts(24), true, [](Img& img, const std::vector<Pt>&, int) {
        cairo_t* cr = img.cr;
        glow(cr, 47, 49, 46, 48, kWorld[2], 0.5);
        cairo_arc(cr, 47, 49, 43, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.7, 0.9, 1, 0.9);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        glow(cr, 33, 32, 12, 9, kWhite, 0.9);
    });
    sprite("starfish", 88, 83, lobed(40, 5, 0.45), true, creature({0.95, 0.45, 0.55}));
    sprite("pearl", 106, 104, ellipse_pts(24), true, [](Img& img, const std::vector<Pt>& px, int) {
        body(img, px, {0.92, 0.88, 0.95}, 2);
        glow(img.cr, 38, 36, 18, 14, kWhite, 0.9);
        glow(img.cr, 53, 52, 14, 14, {1, 0.5, 0.8}, 0.6);
    });
    sprite("peshell", 229, 112, kShell, true, [](Img& img, const std::vector<Pt>& px, int) {
        body(img, px, {0.55, 0.4, 0.6}, 3);
        cairo_set_source_rgba(img.cr, 0.95, 0.85, 1, 0.6);
        cairo_set_line_width(img.cr, 3);
        for (int k = -3; k <= 3; k++) {
            cairo_move_to(img.cr, 114.5, 100);
            cairo_line_to(img.cr, 114.5 + k * 30, 12);
        }
        cairo_stroke(img.cr);
    });
    // The radius mixes a four-lobed wave with a faint nine-lobed ripple: 0.8 + 0.15 cos 4t + 0.05
    // cos 9t, ranging from 0.6 to 1.
    sprite("waterel", 194, 175, radial(48, [](double t) { return 0.8 + 0.15 * std::cos(4 * t) + 0.05 * std::cos(9 * t); }),
           true, creature({0.15, 0.5, 0.95}, 2));
    // World 4.
    // Nine outline points an arm: the shape keeps every third point, so every arm keeps its tip
    // (with ten, four of the six arms lost theirs and shots passed through them).
    sprite("zero", 234, 228, lobed(54, 6, 0.45, 0, 6), true, crystal(kWorld[3]));
    sprite("shard", 134, 132, lobed(36, 3, 0.4, 0, 3), true, crystal({0.6, 0.85, 1}));
    sprite("snowman", 101, 92, radial(40, [](double t) { return 0.85 + 0.15 * std::cos(2 * t); }), true,
           [](Img& img, const std::vector<Pt>& px, int) {
               body(img, px, {0.9, 0.95, 1}, 2);
               glow(img.cr, 38, 35, 7, 7, {0.2, 0.4, 1});
               glow(img.cr, 63, 35, 7, 7, {0.2, 0.4, 1});
           });
    sprite("snowhead", 115, 153, kHead, true, creature({0.85, 0.92, 1}, 2));
    // World 5.
    sprite("wow", 87, 86, lobed(48, 8, 0.18), true, creature(kWorld[4], 1));
    // Two frames of duration 8 alternate the core glow between violet and magenta.
    sprite("w5b", 128, 128, kOct, true, [](Img& img, const std::vector<Pt>& px, int f) {
        body(img, px, {0.55, 0.5, 0.7}, 3);
        cairo_set_source_rgba(img.cr, 0.2, 0.3, 0.8, 0.8);
        cairo_rectangle(img.cr, 20, 54, 88, 20);
        cairo_fill(img.cr);
        // The frame index picks the colour: frame 0 gives {0.7, 0.3, 1}, frame 1 {1, 0.3, 1}.
        glow(img.cr, 64, 64, 22, 22, f ? Rgb{1, 0.3, 1} : Rgb{0.7, 0.3, 1});
    }, 2, 8);
    sprite("w5bx", 118, 53, kHexWide, true, [](Img& img, const std::vector<Pt>& px, int) {
        body(img, px, {0.6, 0.35, 0.85}, 2);
        glow(img.cr, 59, 26, 18, 14, {1, 0.5, 1});
    });
    // World 6.
    sprite("deva", 146, 130, lobed(50, 5, 0.3, M_PI), true, creature(kWorld[5], 3));
    sprite("ether", 99, 94, radial(40, [](double t) { return 0.85 + 0.1 * std::cos(3 * t) + 0.05 * std::cos(7 * t); }),
           true, [](Img& img, const std::vector<Pt>& px, int f) {
               glow(img.cr, 49.5, 47, 49, 46, kWorld[5], 0.6);
               // The body is mixed 20% toward white in frame 0 and 30% in frame 1, a slow two-step
               // shimmer.
               body(img, px, mix(kWorld[5], kWhite, 0.2 + 0.1 * f), 1.5);
               glow(img.cr, 49.5, 40, 16, 16, kWhite, 0.9);
           }, 2, 6);
    // The 358 x 358 boss uses 96 outline points, thinned to 20 for its shape; all drawing is
    // centred on the fixed point (179, 179).
    sprite("freya", 358, 358, lobed(96, 8, 0.2), true, [](Img& img, const std::vector<Pt>& px, int) {
        cairo_t* cr = img.cr;
        body(img, px, {0.95, 0.8, 0.35}, 5);
        cairo_arc(cr, 179, 179, 110, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.5, 0.2, 0, 0.7);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        glow(cr, 179, 179, 80, 80, {1, 0.95, 0.7}, 1);
        glow(cr, 179, 109, 26, 26, {1, 0.3, 0.2}, 1);  // the gate above the centre
    });
    sprite("freyas", 69, 34, kTrapezoid, true, [](Img& img, const std::vector<Pt>& px, int) {
        glow(img.cr, 34.5, 17, 34, 17, {1, 0.8, 0.3}, 0.6);
        body(img, px, {1, 0.85, 0.4}, 1.5);
    });
    sprite("freyaso", 160, 160, ellipse_pts(24), true, orb({1, 0.75, 0.3}, 0.45), 2, 5);
    // cloudb and cloudc share the same outline and the same five glows 28 pixels apart from y =
    // 20; cloudc differs in colour, in changing it per frame and in having two frames.
    sprite("cloudb", 55, 155, radial(32, [](double t) { return 0.9 + 0.1 * std::cos(6 * t); }), true,
           [](Img& img, const std::vector<Pt>&, int) {
               for (int k = 0; k < 5; k++)
                   glow(img.cr, 27.5, 20 + k * 28.0, 26, 22, {0.75, 0.85, 1}, 0.7);
           });
    sprite("cloudc", 55, 155, radial(32, [](double t) { return 0.9 + 0.1 * std::cos(6 * t); }), true,
           [](Img& img, const std::vector<Pt>&, int f) {
               for (int k = 0; k < 5; k++)
                   glow(img.cr, 27.5, 20 + k * 28.0, 26, 22, {1, 0.45 + 0.1 * f, 0.3}, 0.8);
           }, 2, 4);
    // Each block is a 64 x 64 square sprite with a letter; block sets the square shape and the
    // 0.97 inset itself.
    block("blocka", "A", {0.9, 0.2, 0.2});
    block("blockb", "B", {0.95, 0.6, 0.15});
    block("blockc", "C", {0.85, 0.85, 0.2});
    block("blockd", "D", {0.2, 0.8, 0.35});
    block("blocke", "E", {0.25, 0.5, 0.95});
    // A 16-point outline needs no thinning; the radius 0.8 + 0.12 sin 3t + 0.08 cos 5t ranges
    // between 0.6 and 1.
    sprite("astrd_a", 64, 64, radial(16, [](double t) { return 0.8 + 0.12 * std::sin(3 * t) + 0.08 * std::cos(5 * t); }),
           true, [](Img& img, const std::vector<Pt>& px, int) {
               body(img, px, {0.5, 0.45, 0.4}, 2);
               glow(img.cr, 24, 26, 6, 6, {0.2, 0.18, 0.15}, 0.8);
               glow(img.cr, 40, 40, 8, 6, {0.2, 0.18, 0.15}, 0.8);
           });
}

void shots_and_effects() {
    // Twelve points need no thinning, so every oval shot keeps all twelve in its shape.
    auto oval = ellipse_pts(12);
    // Shots use inset 0.9 and the orbs 0.8, so each collision shape is smaller than the glow drawn
    // around it.
    sprite("shot_a", 8, 32, oval, true, bolt({0.3, 0.85, 1}), 1, 0, 0.9);
    sprite("shot_b", 8, 16, oval, true, bolt({0.4, 1, 0.4}), 1, 0, 0.9);
    sprite("shot_c", 16, 32, kDart, true, missile({0.8, 0.8, 0.85}));
    sprite("harrierc", 16, 32, kDart, true, missile({0.75, 0.5, 0.9}));
    sprite("shot_e1f", 16, 16, oval, true, orb({1, 0.3, 0.2}), 2, 2, 0.8);
    sprite("jorc", 58, 58, oval, true, orb({1, 0.8, 0.3}), 2, 3, 0.8);
    sprite("tritonc", 58, 58, oval, true, orb({1, 0.2, 0.15}), 3, 2, 0.8);
    sprite("zeroc", 36, 43, kDiamond, true, crystal(kWorld[3]));
    sprite("zerocc", 114, 134, lobed(36, 6, 0.35, 0, 3), true, crystal({0.7, 0.9, 1}));
    sprite("bubblec", 24, 24, oval, true, [](Img& img, const std::vector<Pt>&, int) {
        cairo_arc(img.cr, 12, 12, 10, 0, 2 * M_PI);
        cairo_set_source_rgba(img.cr, 0.5, 0.8, 1, 0.45);
        cairo_fill_preserve(img.cr);
        cairo_set_source_rgba(img.cr, 0.85, 0.95, 1, 1);
        cairo_set_line_width(img.cr, 1.5);
        cairo_stroke(img.cr);
        glow(img.cr, 9, 8, 3, 3, kWhite);
    });
    sprite("starfishc", 10, 21, kDiamond, true, bolt({1, 0.5, 0.6}), 1, 0, 0.9);
    sprite("wowc", 48, 48, oval, true, orb(kWorld[4]), 2, 3, 0.8);
    sprite("pearlc", 68, 68, oval, true, orb({1, 0.55, 0.85}), 2, 3, 0.8);
    sprite("devac", 32, 32, oval, true, orb(kWorld[5]), 2, 3, 0.8);
    sprite("sorb", 24, 24, oval, true, orb({0.2, 0.5, 1}), 2, 6, 0.85);
    {
        // Built by hand rather than through sprite, because each of the nine frames has its own
        // colour and label, while one square shape serves them all.
        AnimSpec s;  // pickup icons: frame k-1 is pickup kind k
        s.name = "pws";
        // Nine frames are required because the game indexes one per pickup kind, 1 to 9.
        s.min_frames = 9;
        Rgb c[9] = {{0.4, 0.9, 1}, {0.5, 1, 0.5}, {1, 0.9, 0.3}, {1, 0.5, 0.2}, {0.6, 0.7, 1},
                    {0.8, 0.4, 1}, {0.2, 0.5, 1}, {1, 0.85, 0.2}, {0.3, 1, 0.4}};
        const char* label[9] = {"1", "2", "3", "4", "5", "6", "S", "$", "+"};
        for (int i = 0; i < 9; i++) {
            s.frames.emplace_back(24, 24);
            Img& img = s.frames.back();
            rounded(img.cr, 1.5, 1.5, 21, 21, 5);
            rgb(img.cr, mix(c[i], kBlack, 0.5), 0.85);
            cairo_fill_preserve(img.cr);
            rgb(img.cr, c[i]);
            cairo_set_line_width(img.cr, 2);
            cairo_stroke(img.cr);
            rgb(img.cr, mix(c[i], kWhite, 0.6));
            // The label is centred half a unit below the middle, at (12, 12.5), at size 15.
            text_centered(img.cr, label[i], 12, 12.5, 15);
            s.durations.push_back(0);
        }
        s.has_shape = true;
        // The outline goes straight to shape_from_outline without thinning; a square has only four
        // points.
        s.shape = shape_from_outline(to_pixels(kSquare, 24, 24, 0.9), 24, 24);
        emit(s);
    }
    // An empty outline with shaped = false leaves has_shape false, so the effect archives below
    // carry no collision shape.
    auto none = std::vector<Pt>{};
    sprite("playere", 64, 64, none, false, [](Img& img, const std::vector<Pt>&, int f) {
        // The core radius grows 6 per frame, 14, 20, 26, 32, and the outer glow is 10 larger
        // still; from frame 2 on it reaches past the 32-pixel half width.
        double r = 14 + 6 * f;
        // Alpha falls 0.18 per frame, from 1 to 0.46, and green falls 0.08 per frame, so the blast
        // reddens as it fades.
        glow(img.cr, 32, 32, r + 10, r + 10, {1, 0.5 - 0.08 * f, 0.15}, 1 - 0.18 * f);
        glow(img.cr, 32, 32, r * 0.6, r * 0.6, {1, 0.95, 0.7}, 1 - 0.2 * f);
    }, 4, 2);
    sprite("shockwave", 128, 128, none, false, [](Img& img, const std::vector<Pt>&, int f) {
        // Frames 0 to 2 give radius 40, 50, 60, line width 10, 8, 6 and alpha 0.9, 0.65, 0.4; the
        // last ring reaches 63 and still fits the 64 half size.
        cairo_arc(img.cr, 64, 64, 40 + 10 * f, 0, 2 * M_PI);
        cairo_set_source_rgba(img.cr, 0.7, 0.85, 1, 0.9 - 0.25 * f);
        cairo_set_line_width(img.cr, 10 - 2 * f);
        cairo_stroke(img.cr);
    }, 3, 3);
    sprite("elecbolt_a", 16, 128, none, false, [](Img& img, const std::vector<Pt>&, int f) {
        // Seed 40 + f gives each of the three frames its own zigzag, the same on every run.
        Rng rng(40 + f);
        cairo_t* cr = img.cr;
        std::vector<Pt> pts;
        // Seventeen points, one every 8 pixels from 0 to 128, each up to 5 pixels to either side
        // of the centre line x = 8.
        for (int y = 0; y <= 128; y += 8) pts.push_back({8 + rng.range(-5, 5), static_cast<double>(y)});
        // The same path is stroked twice: first wide and dim blue, then thin and nearly white on
        // top, making a bright core with a halo.
        for (int pass = 0; pass < 2; pass++) {
            cairo_new_path(cr);
            for (size_t i = 0; i < pts.size(); i++) {
                if (i == 0) cairo_move_to(cr, pts[i].x, pts[i].y);
                else cairo_line_to(cr, pts[i].x, pts[i].y);
            }
            if (pass == 0) cairo_set_source_rgba(cr, 0.4, 0.6, 1, 0.7);
            else cairo_set_source_rgba(cr, 0.95, 0.97, 1, 1);
            cairo_set_line_width(cr, pass == 0 ? 5 : 1.8);
            cairo_stroke(cr);
        }
    }, 3, 1);
    sprite("elecbolt_b", 16, 32, none, false, [](Img& img, const std::vector<Pt>&, int f) {
        glow(img.cr, 8, 16, 6, 15, {0.5, 0.7, 1});
        glow(img.cr, 8, 16 + (f ? 4 : -4), 2, 6, kWhite);
    }, 2, 1);
    sprite("blackhole", 128, 128, none, false, [](Img& img, const std::vector<Pt>&, int f) {
        cairo_t* cr = img.cr;
        for (int arm = 0; arm < 4; arm++) {
            cairo_new_path(cr);
            for (int k = 0; k < 40; k++) {
                // The arms start pi / 2 apart and turn pi / 8 per frame; after the four frames the
                // total turn is pi / 2, the arm spacing, so the loop returns to frame 0 without a
                // jump. The radius runs from 8 to 8 + 39 x 1.4 = 62.6.
                double a = arm * M_PI / 2 + k * 0.12 + f * M_PI / 8, r = 8 + k * 1.4;
                double x = 64 + r * std::cos(a), y = 64 + r * std::sin(a);
                if (k == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_set_source_rgba(cr, 0.7, 0.45, 1, 0.85);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
        // A faint rim of radius 54 around the spiral, stroked after all four arms.
        cairo_arc(cr, 64, 64, 54, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.85, 0.7, 1, 0.6);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }, 4, 1);
    sprite("glimmer_a", 32, 32, none, false, [](Img& img, const std::vector<Pt>&, int f) {
        // f % 2 alternates the arm length between full and 80%, so frames 0 and 2, and frames 1
        // and 3, are the same.
        double s = 1 - 0.2 * (f % 2);
        glow(img.cr, 16, 16, 15 * s, 2.5, {1, 1, 0.8});
        glow(img.cr, 16, 16, 2.5, 15 * s, {1, 1, 0.8});
        glow(img.cr, 16, 16, 6, 6, kWhite);
    }, 4, 2);
    sprite("glimmer_b", 16, 16, none, false, [](Img& img, const std::vector<Pt>&, int f) {
        // The arms shrink from 7 to 5 between the two frames.
        glow(img.cr, 8, 8, 7 - 2 * f, 1.5, kWhite);
        glow(img.cr, 8, 8, 1.5, 7 - 2 * f, kWhite);
    }, 2, 3);
    sprite("shield", 64, 64, none, false, [](Img& img, const std::vector<Pt>&, int) {
        cairo_t* cr = img.cr;
        // With y down, angles 1.15 pi to 1.85 pi give an arc over the top of the circle; its
        // centre is 4 pixels below the faint full ring's.
        cairo_arc(cr, 32, 36, 28, 1.15 * M_PI, 1.85 * M_PI);  // bright at the top, towards the attacker
        cairo_set_source_rgba(cr, 0.35, 0.65, 1, 0.95);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        cairo_arc(cr, 32, 32, 29, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.3, 0.55, 1, 0.3);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    auto debris = [](Rgb c, uint32_t seed) {
        return [=](Img& img, const std::vector<Pt>&, int) {
            // The Rng is created inside the painter from a fixed seed, so each call draws the same
            // pentagon.
            Rng rng(seed);
            std::vector<Pt> p;
            for (int k = 0; k < 5; k++) {
                // Five corners at 72-degree steps, each turned up to 0.3 radians either way and
                // placed 4 to 7.5 pixels from the centre of the 16 x 16 frame.
                double a = k * 2 * M_PI / 5 + rng.range(-0.3, 0.3), r = rng.range(4, 7.5);
                p.push_back({8 + r * std::cos(a), 8 + r * std::sin(a)});
            }
            body(img, p, c, 1);
        };
    };
    sprite("debris_a", 16, 16, none, false, debris({0.65, 0.65, 0.7}, 3));
    sprite("debris_b", 16, 16, none, false, debris({0.8, 0.55, 0.35}, 4));
    sprite("cloud", 64, 64, none, false, [](Img& img, const std::vector<Pt>&, int f) {
        // The fixed seed 9 puts the six puffs in the same places in every frame, so only their
        // size (14 + 3f) and fading alpha change.
        Rng rng(9);
        for (int k = 0; k < 6; k++)
            glow(img.cr, rng.range(22, 42), rng.range(22, 42), 14 + 3 * f, 14 + 3 * f, {0.6, 0.6, 0.65}, 0.5 - 0.1 * f);
    }, 3, 4);
    sprite("jor_puff", 32, 32, none, false, [](Img& img, const std::vector<Pt>&, int f) {
        glow(img.cr, 16, 16, 13 + f * 2, 13 + f * 2, {0.6, 0.8, 0.3}, 0.8 - 0.2 * f);
    }, 2, 4);
    sprite("cloudd", 100, 400, none, false, [](Img& img, const std::vector<Pt>&, int) {
        // Eight glows 48 pixels apart, from y = 30 to y = 366, make a tall cloud column.
        for (int k = 0; k < 8; k++) glow(img.cr, 50, 30 + k * 48.0, 48, 45, {0.85, 0.85, 0.95}, 0.45);
    });
    sprite("freyac", 175, 176, none, false, [](Img& img, const std::vector<Pt>&, int f) {
        cairo_t* cr = img.cr;
        for (int k = 0; k < 3; k++) {
            // Three rings of radius 30, 55 and 80 with fading alpha; each frame widens them by 4.
            cairo_arc(cr, 87.5, 88, 30 + 25 * k + 4 * f, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 1, 0.5, 0.2, 0.8 - 0.2 * k);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, 87.5, 5);
        cairo_line_to(cr, 87.5, 171);
        cairo_move_to(cr, 5, 88);
        cairo_line_to(cr, 170, 88);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }, 2, 4);
    // The ending's ship flies right; drawing mirrors sprites, so its nose is on the image's left.
    sprite("endingp", 32, 14, none, false, [](Img& img, const std::vector<Pt>&, int) {
        // The nose at (1, 7) sits on the left, the engine glow at x = 30 on the right, inside the
        // 32 x 14 frame.
        std::vector<Pt> p = {{1, 7}, {12, 2}, {26, 1}, {31, 4}, {31, 10}, {26, 13}, {12, 12}};
        glow(img.cr, 30, 7, 4, 4, {0.3, 0.7, 1});
        body(img, p, {0.75, 0.82, 0.95}, 1);
    });
    {
        AnimSpec s;
        s.name = "intro";
        // A single 512 x 256 frame, drawn directly rather than through sprite; no collision shape
        // and no frames marked as not to be padded.
        s.frames.emplace_back(512, 256);
        Img& img = s.frames.back();
        glow(img.cr, 256, 230, 250, 110, {1, 0.55, 0.2}, 0.9);
        glow(img.cr, 256, 240, 160, 40, {1, 0.9, 0.7}, 1);
        s.durations.push_back(0);
        emit(s);
    }
    {
        AnimSpec s;
        s.name = "pc_logo";
        s.frames.emplace_back(256, 128);
        Img& img = s.frames.back();
        // The ring and glow sit in the left half at (64, 64); the two lines of text are centred at
        // x = 180 in the right half.
        cairo_arc(img.cr, 64, 64, 40, 0, 2 * M_PI);
        cairo_set_source_rgba(img.cr, 0.9, 0.7, 0.3, 1);
        cairo_set_line_width(img.cr, 8);
        cairo_stroke(img.cr);
        glow(img.cr, 64, 64, 22, 22, {1, 0.8, 0.4});
        cairo_set_source_rgba(img.cr, 0.95, 0.95, 1, 1);
        text_centered(img.cr, "SOLVAR", 180, 52, 26);
        text_centered(img.cr, "TEAM", 180, 82, 22);
        s.durations.push_back(0);
        emit(s);
    }
}

// ---- fonts ----------------------------------------------------------------------------------

// A 16 x 16 grid of w x h cells with magenta lines between them (and around them).
void font(const char* name, int cw, int ch, double size) {
    // Each of the 16 cells per row takes its width plus one line, with one more closing line:
    // font1 (12 x 16) gives 209 x 273 pixels, font2 (8 x 12) 145 x 209.
    int W = 16 * (cw + 1) + 1, H = 16 * (ch + 1) + 1;
    Img grid(W, H);
    cairo_t* cr = grid.cr;
    // Antialiasing is off so each grid line is exactly one fully magenta pixel wide; glyphs turn
    // it back on only while they are drawn.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 1, 0, 1, 1);
    // Seventeen lines in each direction, at multiples of the cell size plus one, all filled in one
    // go.
    for (int k = 0; k <= 16; k++) {
        cairo_rectangle(cr, k * (cw + 1), 0, 1, H);
        cairo_rectangle(cr, 0, k * (ch + 1), W, 1);
    }
    cairo_fill(cr);
    set_font(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    for (int code = 0; code < 256; code++) {
        // Cell origins skip the grid line: in font1, code 65 is in column 1, row 4, so x0 = 1 x 13
        // + 1 = 14 and y0 = 4 x 17 + 1 = 69.
        int x0 = (code % 16) * (cw + 1) + 1, y0 = (code / 16) * (ch + 1) + 1;
        cairo_save(cr);
        cairo_rectangle(cr, x0, y0, cw, ch);
        // Clipping to the cell keeps each glyph or symbol inside it, away from the grid lines and
        // neighbouring cells.
        cairo_clip(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        // Code 39 does not get the font's glyph; its cell holds this drawn down-pointing triangle
        // instead.
        if (code == 39) {  // the pointer: a small arrow pointing down at what lies below it
            cairo_move_to(cr, x0 + cw * 0.2, y0 + ch * 0.25);
            cairo_line_to(cr, x0 + cw * 0.8, y0 + ch * 0.25);
            cairo_line_to(cr, x0 + cw * 0.5, y0 + ch * 0.75);
            cairo_close_path(cr);
            cairo_fill(cr);
        } else if (code == 164) {  // the delete sign: a left arrow with a cross
            // The line width is an eighth of the cell width, at least one pixel: 1.5 for font1, 1
            // for font2.
            cairo_set_line_width(cr, std::max(1.0, cw / 8.0));
            cairo_move_to(cr, x0 + cw * 0.1, y0 + ch * 0.5);
            cairo_line_to(cr, x0 + cw * 0.35, y0 + ch * 0.25);
            cairo_line_to(cr, x0 + cw * 0.9, y0 + ch * 0.25);
            cairo_line_to(cr, x0 + cw * 0.9, y0 + ch * 0.75);
            cairo_line_to(cr, x0 + cw * 0.35, y0 + ch * 0.75);
            cairo_close_path(cr);
            cairo_move_to(cr, x0 + cw * 0.45, y0 + ch * 0.38);
            cairo_line_to(cr, x0 + cw * 0.75, y0 + ch * 0.62);
            cairo_move_to(cr, x0 + cw * 0.75, y0 + ch * 0.38);
            cairo_line_to(cr, x0 + cw * 0.45, y0 + ch * 0.62);
            cairo_stroke(cr);
        } else if ((code > 32 && code < 127) || code > 160) {
            // Latin-1 code points are the same as the first 256 Unicode ones.
            char utf8[4] = {0};
            // Codes 0 to 32 and 127 to 160 match no branch and leave their cells empty; the four
            // zeroed bytes leave a terminator after one or two encoded bytes.
            if (code < 128) utf8[0] = static_cast<char>(code);
            else {
                // Two-byte UTF-8: code 233 gives 0xC0 | 3 = 0xC3 and 0x80 | 41 = 0xA9.
                utf8[0] = static_cast<char>(0xC0 | (code >> 6));
                utf8[1] = static_cast<char>(0x80 | (code & 0x3F));
            }
            cairo_text_extents_t e;
            cairo_text_extents(cr, utf8, &e);
            // The glyph is centred by its advance width, not its ink width, so glyphs of a
            // monospaced font share the same left edge.
            double bx = x0 + (cw - e.x_advance) / 2;
            // The font's full line height, ascent plus descent, is centred in the cell and the
            // baseline placed ascent below its top, so all glyphs share one baseline.
            double by = y0 + (ch - (fe.ascent + fe.descent)) / 2 + fe.ascent;
            // Rounding the pen position to whole pixels keeps each glyph's edges on the same pixel
            // grid in every cell.
            cairo_move_to(cr, std::round(bx), std::round(by));
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
            cairo_show_text(cr, utf8);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        }
        cairo_restore(cr);
    }
    // Grid lines win over any glyph pixel that spilled onto them; glyph pixels are never magenta.
    cairo_surface_flush(grid.surface);
    // The font counts as one written file, like each archive, and a failed write adds a failure
    // without stopping the run.
    if (!write_font(g_res, name, grid)) g_failures++;
    g_written++;
}

}  // namespace

// Exit status 2 means bad arguments, 1 a missing font or any failure, 0 success.
int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: solvar_resgen <build dir> <DejaVuSansMono.ttf>\n");
        return 2;
    }
    std::string build = argv[1];
    g_res = build + "/resource";
    // The seed directory sits next to resource/ in the build directory.
    set_seed_dir(build + "/fuzz-seeds");
    FT_Library ft;
    FT_Face face;
    // If FreeType starts but the face fails to open, the same message is printed for both cases.
    if (FT_Init_FreeType(&ft) != 0 || FT_New_Face(ft, argv[2], 0, &face) != 0) {
        fprintf(stderr, "resgen: cannot open the font %s\n", argv[2]);
        return 1;
    }
    // g_face must be set before any painting, because the block sprites in ships_and_enemies
    // already draw text.
    g_face = cairo_ft_font_face_create_for_ft_face(face, 0);

    // Each group writes its own archives; their order only decides the order in which files are
    // written and counted.
    ships_and_enemies();
    shots_and_effects();
    gui_frames();
    backgrounds();
    font("font1", 12, 16, 15);
    font("font2", 8, 12, 10.5);
    // Drawn after every archive and font, as it uses what write_anim kept from each animation.
    write_contact_sheet(build + "/contact-sheet.png");

    // The cairo face is released before the FreeType face it was made from, and that face before
    // the library.
    cairo_font_face_destroy(g_face);
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    // Every emit and font call adds one, so the total must equal 100 exactly; adding or removing a
    // file means changing this number too.
    if (g_written != 100) {
        fprintf(stderr, "resgen: wrote %d files, expected 100\n", g_written);
        g_failures++;
    }
    if (g_failures) {
        fprintf(stderr, "resgen: %d failures\n", g_failures);
        return 1;
    }
    return 0;
}
