/*
 * Refuses entity records for a scope: NoRecords empties the spare pool and sets g_fail_records, so
 * the nothrow operator new gives null until its destructor restores both.
 */
#include "no_records.h"

#include <cstdlib>
#include <new>

#include "entities/ent.h"

bool g_fail_records = false;

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (g_fail_records) return nullptr;
    // A throwing failure becomes null, as the nothrow form requires.
    try {
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}

NoRecords::NoRecords() : pool(g_entity_pool), pooled(g_entity_pool_count) {
    g_entity_pool = nullptr;
    g_entity_pool_count = 0;
    g_fail_records = true;
}

NoRecords::~NoRecords() {
    g_fail_records = false;
    g_entity_pool = pool;
    g_entity_pool_count = pooled;
}
