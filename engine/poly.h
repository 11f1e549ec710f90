// Triangulated collision shapes. Coordinates are pixels of the frame's source image, centred on
// the sprite, y growing downwards; every triangle is wound so that its edges' outside is the
// positive side of the overlap test (see ent_tri_overlap).
#pragma once
#include <cstdint>

struct QarItem;

struct Polygon {
    float* vertices = nullptr;     // vertex_count pairs: x at [2i], y at [2i + 1]; owned
    int32_t* triangles = nullptr;  // triangle_count triples of vertex indices: [3i .. 3i + 2]; owned
    uint32_t vertex_count = 0;
    uint32_t triangle_count = 0;
};

Polygon* poly_create();
// (Re)allocates the arrays, triangles first; a count of 0 leaves that array alone. A failed
// allocation leaves that array null with a count of 0 and returns 0.
int32_t poly_alloc(Polygon* p, uint32_t triangles, uint32_t vertices);
void poly_destroy(Polygon* p);
// Builds a polygon from the shape item archive[index] ("SHX", counts, vertices with y stored
// negated, triangles). Null for a damaged item: counts that do not fit, indices out of range.
Polygon* poly_from_archive(QarItem* archive, int32_t index);
// The same from raw item bytes (what poly_from_archive reads); null for damaged bytes.
Polygon* poly_from_bytes(const uint8_t* data, int32_t size);
Polygon* poly_copy(const Polygon* src);
// Writes src scaled by (sx, sy) into dst, which must hold at least src's counts (else nothing).
void poly_apply_scale(const Polygon* src, Polygon* dst, float sx, float sy);
