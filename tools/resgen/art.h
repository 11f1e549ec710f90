// Drawing helpers for the placeholder art.
#pragma once
#include <cairo-ft.h>

#include <functional>

#include "gen.h"

// Outlines in unit coordinates (x, y in -1..1, y down, nose at y = -1), mapped onto a frame.
std::vector<Pt> to_pixels(const std::vector<Pt>& unit, int w, int h, double inset = 0.94);
// A closed radial outline r(t) sampled n times (t from the top, clockwise).
std::vector<Pt> radial(int n, const std::function<double(double)>& r);
std::vector<Pt> ellipse_pts(int n);

void path(cairo_t* cr, const std::vector<Pt>& pts);
// Fills an outline with a light-to-dark body gradient and a darker rim.
void body(const Img& img, const std::vector<Pt>& px, Rgb c, double rim = 2.0);
void glow(cairo_t* cr, double x, double y, double rx, double ry, Rgb c, double a = 1.0);
void rgb(cairo_t* cr, Rgb c, double a = 1.0);
Rgb mix(Rgb a, Rgb b, double t);

// Text through the DejaVu Sans Mono face.
void set_font(cairo_t* cr, double size);
void text_centered(cairo_t* cr, const char* s, double cx, double cy, double size);
extern cairo_font_face_t* g_face;
