// The entity record, the live and pending lists, the pool of spare records.
#include <new>

#include "engine/msg.h"
#include "engine/settings.h"
#include "entities/ent_internal.h"
#include "entities/flash.h"

// Live records. Lists are doubly linked through ListNode, and each record points back to its own
// node.
ListNode* g_entities = nullptr;
// Records made with pending set wait here. ent_merge_pending clears their flag and appends them to
// the end of g_entities.
ListNode* g_entities_pending = nullptr;
// Spare records, each already wrapped in a node. ent_cache_one fills it, up to ENT_POOL_MAX, and
// ent_create takes from its front.
ListNode* g_entity_pool = nullptr;
int32_t g_entity_pool_count = 0;
Entity* g_player = nullptr;
Entity* g_boss = nullptr;
// ent_create_or_dummy hands this out when creation fails, and ent_create_particle hands it out at
// the particle limit. Callers may write into it, ent_destroy ignores it, and each burial clears
// its links.
Entity g_dummy_entity;
int32_t g_particle_count = 0;
int32_t g_particle_count_run = 0;

uint8_t g_wrap_enabled = 0;
float g_hud_hull_gauge = 0, g_hud_hull_pulse = 0;
float g_hud_shield_gauge = 0, g_hud_shield_pulse = 0;
uint8_t g_hud_weapon_bar_state = 0;
int32_t g_tutorial_step = 0;
int32_t g_tutorial_goals[6] = {};
Entity* g_tutorial_drone = nullptr;

// ent_create stamps this serial into every new record's born_pass.
uint32_t g_ent_pass_serial = 0;
uint32_t g_ent_pass_counter = 0;
// While this is set, ent_destroy and ent_clear_all only queue records in g_ent_graveyard, and
// ent_bury_graveyard frees them later.
uint8_t g_ent_in_pass = 0;
std::vector<Entity*> g_ent_graveyard;

namespace {

// The record goes back to the heap, not to the pool, so its shape and node are released first.
void free_record(Entity* e) {
    if (e->shape) poly_destroy(e->shape);
    list_node_free(e->node);
    delete e;
}

// Takes e's node out of the list that holds it, without freeing anything.
void unlink_node(Entity* e) {
    ListNode* node = e->node;
    if (!node) return;
    // The pending flag must match the list holding the node, or the wrong head would be moved.
    ListNode*& head = e->pending ? g_entities_pending : g_entities;
    if (head == node) head = node->next;
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    // The node keeps its next pointer, so that a walk standing on it can go on.
    node->prev = nullptr;
}

// Clears every link that points at a removed record; followers stand still for their next move.
void clear_links_to_removed(ListNode* list) {
    // This runs before any graveyard record is freed, so no surviving leader or follower pointer
    // is left pointing at freed memory.
    for (ListNode* n = list; n; n = n->next) {
        Entity* o = static_cast<Entity*>(n->data);
        if (o->leader && o->leader->removed) {
            o->leader = nullptr;
            o->leader_lost = 1;
        }
        if (o->follower && o->follower->removed) o->follower = nullptr;
    }
}

void clear_dummy_links() {
    g_dummy_entity.leader = nullptr;
    g_dummy_entity.follower = nullptr;
}

}  // namespace

// The order matters: links into the graveyard are cleared in both lists and in the dummy, and only
// then are the records freed.
void ent_bury_graveyard() {
    if (g_ent_graveyard.empty()) return;
    clear_links_to_removed(g_entities);
    clear_links_to_removed(g_entities_pending);
    clear_dummy_links();
    for (Entity* e : g_ent_graveyard) free_record(e);
    g_ent_graveyard.clear();
}

void ent_init() {
    msg_output(MSG_INFO, "Initializing entities..\n");
    g_entities = nullptr;
    g_entities_pending = nullptr;
    g_entity_pool = nullptr;
    g_flash_texts = nullptr;
    g_player = nullptr;
    g_boss = nullptr;
    g_entity_pool_count = 0;
    msg_output(MSG_INFO, "Entities initialized.\n");
}

// ent_clear_all runs first, so live records reach the graveyard before the pool's records are
// deleted.
void ent_cleanup() {
    msg_output(MSG_INFO, "Cleaning entities..\n");
    ent_clear_all();
    while (g_entity_pool) {
        ListNode* node = g_entity_pool;
        g_entity_pool = node->next;
        delete static_cast<Entity*>(node->data);
        list_node_free(node);
        --g_entity_pool_count;
    }
    // The count is forced to zero whatever the loop left behind.
    g_entity_pool_count = 0;
    if (g_dummy_entity.shape) poly_destroy(g_dummy_entity.shape);
    g_dummy_entity = Entity{};
    msg_output(MSG_INFO, "Entities cleaned.\n");
}

void ent_clear_all() {
    // Nodes are not unlinked one by one. Each record is marked removed and queued, then the whole
    // list head is dropped.
    for (ListNode** list : {&g_entities, &g_entities_pending}) {
        for (ListNode* n = *list; n; n = n->next) {
            Entity* e = static_cast<Entity*>(n->data);
            e->removed = 1;
            g_ent_graveyard.push_back(e);
        }
        *list = nullptr;
    }
    if (!g_ent_in_pass) ent_bury_graveyard();
    flash_clear_all();
    g_player = nullptr;
    g_boss = nullptr;
    g_tutorial_drone = nullptr;
}

void ent_cache_one() {
    // Bounded also with EntityCache off: a menu left open for an hour would otherwise pile up
    // hundreds of thousands of records.
    if (g_entity_pool_count >= ENT_POOL_MAX) return;
    Entity* e = new (std::nothrow) Entity();
    if (!e) return;
    ListNode* node = list_node_new(nullptr, e);
    if (!node) {
        delete e;
        return;
    }
    // New spares go on the front, the end ent_create takes from.
    node->next = g_entity_pool;
    if (g_entity_pool) g_entity_pool->prev = node;
    g_entity_pool = node;
    ++g_entity_pool_count;
}

Entity* ent_create(const char* name, uint8_t pending) {
    Entity* e = nullptr;
    ListNode* node = nullptr;
    // A pooled node keeps its record; only the node's name is renewed with a copy of name.
    if (g_entity_pool) {
        node = g_entity_pool;
        g_entity_pool = node->next;
        if (g_entity_pool) g_entity_pool->prev = nullptr;
        --g_entity_pool_count;
        e = static_cast<Entity*>(node->data);
        node->next = node->prev = nullptr;
        node->name = string_dup(name);
    } else {
        e = new (std::nothrow) Entity();
        if (e) {
            node = list_node_new(name, e);
            if (!node) {
                delete e;
                e = nullptr;
            }
        }
    }
    if (!e) {
        msg_output(MSG_INFO, "Unable to create an entity!\n");
        return nullptr;
    }
    // Every field starts from zero, so no record carries anything over from an earlier owner.
    *e = Entity{};
    e->angle = 999.99f;
    e->target_angle = 999.99f;
    e->contact_damage = 1.0f;
    e->life = -1;
    animprops_set(&e->anim, nullptr, 0);
    e->node = node;
    e->pending = pending ? 1 : 0;
    e->born_pass = g_ent_pass_serial;
    ListNode*& head = pending ? g_entities_pending : g_entities;
    // New records go on the front of their list.
    head = list_push_front(head, node);
    return e;
}

Entity* ent_create_particle(const char* name, uint8_t pending) {
    // At the limit this returns the dummy, not null. A failed ent_create still returns null, and
    // only a real record counts towards g_particle_count_run.
    if (g_particle_count >= g_cfg_particle_limit) return &g_dummy_entity;
    Entity* e = ent_create(name, pending);
    if (e) ++g_particle_count_run;
    return e;
}

Entity* ent_create_or_dummy(const char* name, uint8_t pending) {
    Entity* e = ent_create(name, pending);
    return e ? e : &g_dummy_entity;
}

void ent_destroy(Entity* e) {
    // The removed flag makes a second destroy of the same record a no-op.
    if (!e || e == &g_dummy_entity || e->removed) return;
    // The record leaves its list at once, so later walks from the head skip it even though it is
    // not yet freed.
    unlink_node(e);
    e->removed = 1;
    if (g_player == e) g_player = nullptr;
    if (g_boss == e) g_boss = nullptr;
    if (g_tutorial_drone == e) g_tutorial_drone = nullptr;
    if (g_ent_in_pass) {
        // The walk may still stand on this record or reach it through a link.
        g_ent_graveyard.push_back(e);
        return;
    }
    g_ent_graveyard.push_back(e);
    ent_bury_graveyard();
}

// For example, live A,B and pending C give A,B,C. The pending records keep their order after the
// last live one.
void ent_merge_pending() {
    if (!g_entities_pending) return;
    for (ListNode* n = g_entities_pending; n; n = n->next) static_cast<Entity*>(n->data)->pending = 0;
    ListNode* last = list_last(g_entities);
    if (last) {
        last->next = g_entities_pending;
        g_entities_pending->prev = last;
    } else {
        g_entities = g_entities_pending;
    }
    g_entities_pending = nullptr;
}

// A record counts as alive only if it is not null, not the dummy, not removed, and still owns a
// node.
bool ent_alive(const Entity* e) { return e && e != &g_dummy_entity && !e->removed && e->node; }
