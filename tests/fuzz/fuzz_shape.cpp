// The shape builder over arbitrary item bytes; built shapes are copied and scaled.
#include <cstddef>
#include <cstdint>

#include "engine/poly.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    Polygon* p = poly_from_bytes(data, static_cast<int32_t>(size));
    if (!p) return 0;
    for (uint32_t i = 0; i < 3 * p->triangle_count; i++)
        if (p->triangles[i] < 0 || static_cast<uint32_t>(p->triangles[i]) >= p->vertex_count) __builtin_trap();
    Polygon* c = poly_copy(p);
    if (c) {
        poly_apply_scale(p, c, 2.0f, 0.5f);
        poly_destroy(c);
    }
    poly_destroy(p);
    return 0;
}
