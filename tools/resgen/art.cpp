/*
 * Draws placeholder sprites with cairo. Outlines are point lists in unit coordinates, which radial
 * samples from a radius function. to_pixels scales them into a frame, path traces them closed, and
 * body fills them with a radial light-to-dark gradient and an inner rim. glow paints a soft
 * elliptical highlight. The text helpers draw with the shared face g_face, which must be set
 * before set_font is called.
 */
#include "art.h"

#include <cmath>

cairo_font_face_t* g_face = nullptr;

std::vector<Pt> to_pixels(const std::vector<Pt>& unit, int w, int h, double inset) {
    std::vector<Pt> out;
    // inset shrinks the ±1 range toward the centre. With w 64, x runs from 32 - 30.08 = 1.92 to
    // 62.08.
    for (Pt p : unit) out.push_back({w / 2.0 + p.x * inset * w / 2.0, h / 2.0 + p.y * inset * h / 2.0});
    return out;
}

std::vector<Pt> radial(int n, const std::function<double(double)>& r) {
    std::vector<Pt> out;
    for (int i = 0; i < n; i++) {
        // At t = 0 the point is (0, -r), the top. Growing t moves toward +x, which is clockwise on
        // y-down axes. The last sample stops short of 2π, so the first point is never repeated.
        double t = 2 * M_PI * i / n;
        double rr = r(t);
        out.push_back({std::sin(t) * rr, -std::cos(t) * rr});
    }
    return out;
}

std::vector<Pt> ellipse_pts(int n) {
    return radial(n, [](double) { return 1.0; });
}

void path(cairo_t* cr, const std::vector<Pt>& pts) {
    cairo_new_path(cr);
    for (size_t i = 0; i < pts.size(); i++) {
        if (i == 0) cairo_move_to(cr, pts[i].x, pts[i].y);
        else cairo_line_to(cr, pts[i].x, pts[i].y);
    }
    cairo_close_path(cr);
}

void rgb(cairo_t* cr, Rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void body(const Img& img, const std::vector<Pt>& px, Rgb c, double rim) {
    cairo_t* cr = img.cr;
    path(cr, px);
    // The gradient starts at 35% of the height, so the light part sits above the middle.
    cairo_pattern_t* g = cairo_pattern_create_radial(img.w * 0.5, img.h * 0.35, 0, img.w * 0.5, img.h * 0.5,
                                                     std::max(img.w, img.h) * 0.6);
    Rgb light = mix(c, {1, 1, 1}, 0.45), dark = mix(c, {0, 0, 0}, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Rgb edge = mix(c, {0, 0, 0}, 0.7);
    rgb(cr, edge);
    cairo_set_line_width(cr, rim);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Keep the rim inside the outline, so the picture does not pass its shape.
    cairo_save(cr);
    // With the outline as the clip, half of a stroke of width rim × 2 falls outside and is cut
    // away. That leaves a rim of width rim inside the shape. cairo_restore then drops the clip.
    cairo_clip_preserve(cr);
    cairo_set_line_width(cr, rim * 2);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
}

void glow(cairo_t* cr, double x, double y, double rx, double ry, Rgb c, double a) {
    // Returns early on a zero or negative radius, because scaling by zero would leave a
    // non-invertible matrix.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The unit circle and gradient are scaled into an rx by ry ellipse centred at (x, y).
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    Rgb hot = mix(c, {1, 1, 1}, 0.7);
    cairo_pattern_add_color_stop_rgba(g, 0, hot.r, hot.g, hot.b, a);
    cairo_pattern_add_color_stop_rgba(g, 0.35, c.r, c.g, c.b, a * 0.8);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void set_font(cairo_t* cr, double size) {
    cairo_set_font_face(cr, g_face);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* o = cairo_font_options_create();
    // Grey antialiasing without hinting keeps glyph outlines at their exact size and position.
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

void text_centered(cairo_t* cr, const char* s, double cx, double cy, double size) {
    set_font(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    // The bearings shift the ink box, not the baseline origin, so the text is centred on (cx, cy).
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, s);
}
