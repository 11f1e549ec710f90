/*
 * Builds and copies triangulated shapes, each a heap Polygon owning two malloc'd arrays, so every
 * one must end in poly_destroy, which frees both arrays and then the struct. poly_from_bytes
 * checks the item's counts and every index against its size before anything is allocated, then
 * fills the arrays that poly_alloc made. poly_from_archive only picks a raw item and hands its
 * bytes on. poly_copy and poly_apply_scale reuse the same allocation, the latter writing into a
 * polygon already sized for the source.
 */
#include "engine/poly.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/msg.h"
#include "engine/qar.h"

Polygon* poly_create() {
    Polygon* p = new (std::nothrow) Polygon();
    if (!p) msg_verbose("Unable to create polygon.\n");
    return p;
}

// Each array is freed before its new one is allocated, so its old contents are lost either way. A
// failed triangle allocation returns before the vertices are touched.
int32_t poly_alloc(Polygon* p, uint32_t triangles, uint32_t vertices) {
    if (!p) {
        msg_verbose("Invalid polygon given for modification.\n");
        return 0;
    }
    if (triangles != 0) {
        free(p->triangles);
        p->triangles = static_cast<int32_t*>(malloc(sizeof(int32_t) * 3 * static_cast<size_t>(triangles)));
        if (!p->triangles) {
            // A count over a null array would be used later; keep the two in step.
            p->triangle_count = 0;
            msg_verbose("Unable to allocate polygon triangle data.\n");
            return 0;
        }
        p->triangle_count = triangles;
    }
    if (vertices == 0) return 1;
    free(p->vertices);
    p->vertices = static_cast<float*>(malloc(sizeof(float) * 2 * static_cast<size_t>(vertices)));
    if (!p->vertices) {
        p->vertex_count = 0;
        msg_verbose("Unable to allocate polygon vertex data.\n");
        return 0;
    }
    p->vertex_count = vertices;
    return 1;
}

void poly_destroy(Polygon* p) {
    if (!p) {
        msg_verbose("Invalid polygon given for destruction.\n");
        return;
    }
    free(p->triangles);
    free(p->vertices);
    delete p;
}

// Little-endian, assembled in unsigned arithmetic so that a set top byte gives a negative value
// without shifting into the sign bit.
static int32_t get_i32(const uint8_t* b) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

Polygon* poly_from_bytes(const uint8_t* data, int32_t size) {
    // Counts and indices come from the file: the shape must fit the item and index its own vertices.
    if (!data || size < 11) return nullptr;
    // Layout: three header bytes, the vertex count at 3, the triangle count at 7, then n vertices
    // of 8 bytes (x, y) from offset 11 and t triples of 4-byte indices after them. For n = 4 and t
    // = 2 the item needs 11 + 32 + 24 = 67 bytes.
    int32_t n = get_i32(data + 3), t = get_i32(data + 7);
    // The sums are 64-bit so that counts near 2^31 cannot wrap to a small total that passes the
    // size check.
    if (n < 0 || t < 0 || 11 + 8 * static_cast<int64_t>(n) + 12 * static_cast<int64_t>(t) > size) return nullptr;
    const uint8_t* tri = data + 11 + 8 * static_cast<size_t>(n);
    // With n = 0 any triangle is refused, since no index satisfies 0 <= idx < 0. With n = 0 and t
    // = 0 the item passes and gives a polygon whose arrays are both null.
    for (int64_t i = 0; i < 3 * static_cast<int64_t>(t); i++) {
        int32_t idx = get_i32(tri + 4 * i);
        if (idx < 0 || idx >= n) return nullptr;
    }
    Polygon* p = poly_create();
    if (!p) {
        msg_verbose("Unable to build polygon.\n");
        return nullptr;
    }
    // Two calls, vertices then triangles, so that the message names the allocation that failed; a
    // zero count skips its array.
    if (!poly_alloc(p, 0, static_cast<uint32_t>(n))) {
        msg_verbose("Polymodification 1 failure, aborting retrieval.\n");
        poly_destroy(p);
        return nullptr;
    }
    if (!poly_alloc(p, static_cast<uint32_t>(t), 0)) {
        msg_verbose("Polymodification 2 failure, aborting retrieval.\n");
        poly_destroy(p);
        return nullptr;
    }
    for (int32_t i = 0; i < n; i++) {
        uint32_t bx = static_cast<uint32_t>(get_i32(data + 11 + 8 * i));
        // Bits are copied, not converted, so each float keeps its stored bits exactly. Flipping
        // only the sign bit undoes the negation the y values were stored with.
        uint32_t by = static_cast<uint32_t>(get_i32(data + 15 + 8 * i)) ^ 0x80000000u;  // y flips its sign bit only
        memcpy(&p->vertices[2 * i], &bx, 4);
        memcpy(&p->vertices[2 * i + 1], &by, 4);
    }
    for (int64_t i = 0; i < 3 * static_cast<int64_t>(t); i++) p->triangles[i] = get_i32(tri + 4 * i);
    return p;
}

Polygon* poly_from_archive(QarItem* archive, int32_t index) {
    if (!archive) {
        msg_verbose("Invalid QAR to retrieve polygon from.\n");
        return nullptr;
    }
    if (index < 0 || index >= qar_count(archive)) return nullptr;
    const QarItem& it = archive[index];
    if (it.kind != QAR_ITEM_RAW) return nullptr;
    return poly_from_bytes(static_cast<const uint8_t*>(it.data), it.unpacked_size);
}

Polygon* poly_copy(const Polygon* src) {
    if (!src) return nullptr;
    Polygon* p = poly_create();
    if (!p) {
        msg_verbose("Unable to construct a polygon.\n");
        return nullptr;
    }
    // An empty source has counts of 0, which poly_alloc leaves unallocated, so the copies below
    // are guarded.
    if (!poly_alloc(p, src->triangle_count, src->vertex_count)) {
        msg_verbose("Polymodification failure, aborting copy.\n");
        poly_destroy(p);
        return nullptr;
    }
    if (src->vertex_count) memcpy(p->vertices, src->vertices, sizeof(float) * 2 * src->vertex_count);
    if (src->triangle_count) memcpy(p->triangles, src->triangles, sizeof(int32_t) * 3 * src->triangle_count);
    return p;
}

void poly_apply_scale(const Polygon* src, Polygon* dst, float sx, float sy) {
    if (!src || !dst || dst->vertex_count < src->vertex_count || dst->triangle_count < src->triangle_count) {
        msg_verbose("Invalid polygon source/target for apply.\n");
        return;
    }
    // Only src's counts are written: any entries dst holds beyond them keep their old values.
    for (uint32_t i = 0; i < src->vertex_count; i++) {
        dst->vertices[2 * i] = src->vertices[2 * i] * sx;
        dst->vertices[2 * i + 1] = src->vertices[2 * i + 1] * sy;
    }
    if (src->triangle_count) memcpy(dst->triangles, src->triangles, sizeof(int32_t) * 3 * src->triangle_count);
}
