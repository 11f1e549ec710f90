// No entity record to be had: the spare pool set aside and every new record refused, for the
// fights that must cope with a full pool.
#pragma once
#include <cstdint>

#include "engine/list.h"

// Nothrow allocations (the entity records) fail while this is set.
extern bool g_fail_records;

// While one lives, ent_create gives null; the pool comes back when it goes.
struct NoRecords {
    ListNode* pool;
    int32_t pooled;
    NoRecords();
    ~NoRecords();
};
