// Collision, damage, pickups and the entity pass.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "engine/msg.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/ent_internal.h"
#include "entities/flash.h"
#include "game/game.h"
#include "game/screen.h"

// Nonzero selects the grid broad phase for ticking passes, which ent_process_all reads each pass;
// zero, or an entity in the black-hole state, uses the plain walk over the whole list.
uint8_t g_ent_use_grid = 1;
// Counters that are only incremented here (circle, polygon, triangle tests and touches), so they
// accumulate across passes unless reset elsewhere.
EntPassStats g_ent_stats;

namespace {

// A quarter turn in radians, used to turn the shield effect and the black-hole steering off the
// line between two entities.
constexpr float kQuarter = 1.570796f;
// Added to a bearing to reverse it, so the receiver of a bump is pushed directly away from the
// other entity.
constexpr double kPi = 3.141592653589793;

// ---- triangles and polygons ----------------------------------------------------------------

// 1 when some edge of edge-triangle t has all three vertices of o on its positive side.
int separates(const float* t, const float* o) {
    // Triangles use a split layout: x coordinates at [0..2], y coordinates at [3..5]. For each
    // edge j to n, the cross product of the edge direction with the vector from vertex n to each
    // vertex of o gives its side; only a strictly positive value for all three vertices counts, so
    // a touching vertex (side 0) or a NaN breaks out and that edge does not separate.
    for (int j = 0; j < 3; ++j) {
        int n = (j + 1) % 3;
        float dx = t[n] - t[j];
        float dy = t[3 + n] - t[3 + j];
        int v = 0;
        for (; v < 3; ++v) {
            float side = (o[3 + v] - t[3 + n]) * dx - (o[v] - t[n]) * dy;
            if (!(side > 0)) break;
        }
        if (v == 3) return 1;
    }
    return 0;
}

// Scratch buffers shared by every ent_collcheck call and reused to avoid allocating per test, so
// each call overwrites the placed vertices of the previous one.
std::vector<float> s_placed_a, s_placed_b;

// Places a polygon's vertices at (ox, oy); false for a shape with a bad triangle index.
bool place(const Polygon* p, float ox, float oy, std::vector<float>& out) {
    // Placed vertices are interleaved x, y pairs, unlike the split layout that triangle() produces
    // for the overlap test.
    out.resize(2 * static_cast<size_t>(p->vertex_count));
    for (uint32_t i = 0; i < p->vertex_count; ++i) {
        out[2 * i] = p->vertices[2 * i] + ox;
        out[2 * i + 1] = p->vertices[2 * i + 1] + oy;
    }
    // Indices are checked only after placing; one negative or out-of-range index rejects the whole
    // shape, and ent_collcheck then reports no touch.
    for (uint32_t t = 0; t < 3 * p->triangle_count; ++t)
        if (p->triangles[t] < 0 || static_cast<uint32_t>(p->triangles[t]) >= p->vertex_count) return false;
    return true;
}

// Gathers triangle t from the interleaved placed vertices into the split layout that separates()
// reads, relying on place() having checked every index.
void triangle(const Polygon* p, const std::vector<float>& placed, uint32_t t, float* out) {
    for (int k = 0; k < 3; ++k) {
        int32_t i = p->triangles[3 * t + k];
        out[k] = placed[2 * i];
        out[3 + k] = placed[2 * i + 1];
    }
}

// ---- particles and effects -----------------------------------------------------------------

Entity* particle(uint8_t pending) {
    // When no particle record is available, the shared dummy entity is returned so callers can
    // write fields without a null check; every failed create writes into that same dummy.
    Entity* p = ent_create_particle(nullptr, pending);
    return p ? p : &g_dummy_entity;
}

// Hundredths of a radian up to about 6.28, covering roughly one full turn.
float rand_angle() { return math_rand(628) / 100.0f; }

// A piece at (x, y) facing dir, moving at speed, living life ticks.
Entity* piece(uint8_t pending, float x, float y, uint32_t w, uint32_t h, float dir, float speed, int32_t life,
              Animation** slot, uint32_t flags) {
    // The direction is set as both angle and target_angle, the speed as thrust and max_speed, and
    // the life as life and life_total, so the piece starts already facing, moving and counting
    // down; the given flags replace whatever creation set.
    Entity* p = particle(pending);
    p->width = w;
    p->height = h;
    p->angle = p->target_angle = dir;
    p->thrust = p->max_speed = speed;
    p->life = p->life_total = life;
    p->x = x;
    p->y = y;
    ent_set_anim(p, res_slot_get(slot));
    p->flags = flags;
    return p;
}

// A null animation never matches, even when the slot value is null too.
bool anim_is(const Entity* e, Animation* slot) { return e->anim.anim && e->anim.anim == slot; }

// The effect is chosen by the shot's current animation, repeated six times, each round ending with
// a spark, then one still 64 by 64 flash lives 10 ticks. spread() turns by (math_rand(471) - 235)
// / 100, so a roll of 0 gives -2.35 rad and 470 gives +2.35; narrow() stays within about half a
// radian.
void hit_effects(Entity* shot) {
    float x = shot->x, y = shot->y;
    auto spread = [shot]() { return shot->angle + (math_rand(471) - 235) / 100.0f; };
    auto narrow = [shot]() { return shot->angle + (math_rand(100) - 50) / 100.0f; };
    auto life = []() { return 10 + math_rand(50); };
    for (int rep = 0; rep < 6; ++rep) {
        if (anim_is(shot, g_slot_tritonc)) {
            snd_play("smallexp", 1);
            float a = rand_angle(), s = math_rand(100) / 100.0f;
            piece(1, x, y, 128, 128, a, s, life(), &g_slot_tritonc, 0x1210);
            if (g_cfg_flashes) fade_set(1, 0, 0, 0.5f);
        } else if (anim_is(shot, g_slot_shot_c) || anim_is(shot, g_slot_harrierc)) {
            snd_play("smallexp", 1);
            float a = rand_angle(), s = math_rand(100) / 100.0f;
            piece(1, x, y, 128, 128, a, s, life(), &g_slot_playere, 0x1210);
            // r scales the shard: r = 2 gives a 6 by 40 piece.
            uint32_t r = math_rand(2) + 1;
            float d = spread();
            s = math_rand(200) / 100.0f;
            piece(0, x, y, 3 * r, 20 * r, d, s, life(), &g_slot_shot_a, 0x1210);
            if (g_cfg_flashes) fade_set(1, 1, 1, 0.5f);
        } else if (anim_is(shot, g_slot_bubblec)) {
            snd_play("hit", 1);
            uint32_t r = math_rand(2) + 1;
            float d = spread(), s = math_rand(200) / 100.0f;
            piece(0, x, y, 10 * r, 10 * r, d, s, life(), &g_slot_bubblec, 0x2210);
        } else if (anim_is(shot, g_slot_wowc) || anim_is(shot, g_slot_pearlc)) {
            snd_play("hit", 1);
            bool pearl = anim_is(shot, g_slot_pearlc);
            // Each round gives a pearl shot two 16-unit pieces and a wow shot one 32-unit piece.
            for (int k = 0; k < (pearl ? 2 : 1); ++k) {
                float d = narrow(), s = 1 + math_rand(100) / 100.0f;
                int32_t l = 30 + math_rand(30);
                uint32_t size = pearl ? 16 : 32;
                piece(0, x, y, size, size, d, s, l, pearl ? &g_slot_pearlc : &g_slot_wowc, 0x1210);
            }
        } else if (anim_is(shot, g_slot_zeroc) || anim_is(shot, g_slot_zerocc)) {
            snd_play("hit", 1);
            float a = rand_angle(), s = math_rand(100) / 100.0f;
            piece(1, x, y, 128, 128, a, s, life(), &g_slot_playere, 0x1210);
            float d = spread();
            s = math_rand(200) / 100.0f;
            piece(0, x, y, 32, 32, d, s, life(), &g_slot_zeroc, 0x1210);
        } else {
            snd_play("hit", 1);
            uint32_t r = math_rand(2) + 1;
            float d = spread(), s = math_rand(100) / 100.0f;
            piece(0, x, y, 3 * r, 10 * r, d, s, life(), &g_slot_shot_a, 0x1210);
        }
        // The spark, which leaves a trail.
        float a = rand_angle(), s = math_rand(300) / 100.0f;
        piece(1, x, y, 32, 32, a, s, life(), &g_slot_glimmer_a, 0x1250);
    }
    float a = rand_angle();
    piece(0, x, y, 64, 64, a, 0, 10, &g_slot_playere, 0x1210);
}

// The shield effect that rides on x after y hit it.
void shield_flash(Entity* x, const Entity* y) {
    // Creation failure just skips the effect. The flash is twice the size of x and sets leader to
    // x so it follows it, lives 10 ticks, and faces along the line between the two entities,
    // offset by a quarter turn.
    Entity* f = ent_create(nullptr, 1);
    if (!f) return;
    f->width = x->width * 2;
    f->height = x->height * 2;
    f->x = x->x;
    f->y = x->y;
    f->angle = f->target_angle = math_angle(y->x, x->x, y->y, x->y) - kQuarter;
    f->thrust = f->max_speed = 0;
    f->life = f->life_total = 10;
    ent_set_anim(f, res_slot_get(&g_slot_shield));
    f->flags = 0x1090;
    f->leader = x;
}

bool in_tutorial() { return g_frame_fn == screen_tutorial; }

// One exchange: t receives from s.
void exchange(Entity* t, Entity* s) {
    // Only a destructible receiver takes anything, whether knockback, shield flash or damage.
    if (!(t->flags & EF_DESTRUCTIBLE)) return;
    // When both are destructible, each is pushed 4 units apart along the line between them: t
    // along the reversed bearing, s along the bearing. EF_NO_KNOCKBACK exempts either side. The
    // sound is "bump" only when both deal contact damage.
    if (s->flags & EF_DESTRUCTIBLE) {
        snd_play(t->contact_damage > 0 && s->contact_damage > 0 ? "bump" : "powerup", 1);
        float a = ent_angle_to(t, s);
        if (!(t->flags & EF_NO_KNOCKBACK)) {
            t->vx += 4 * static_cast<float>(std::cos(a + kPi));
            t->vy += 4 * static_cast<float>(std::sin(a + kPi));
        }
        if (!(s->flags & EF_NO_KNOCKBACK)) {
            s->vx += 4 * std::cos(a);
            s->vy += 4 * std::sin(a);
        }
    }
    if (s->contact_damage > 0 && t->shield > 0) shield_flash(t, s);
    // A pickup turns the exchange into a grant: kind 7 gives code 107, which ent_deal_damage reads
    // as "Shields restored" rather than damage.
    int8_t code = (s->powerup_kind != 0 && s->state == ES_PICKUP) ? static_cast<int8_t>(100 + s->powerup_kind) : 0;
    ent_deal_damage(t, s, s->contact_damage, code);
    // Any exchange that reaches here completes tutorial goal 1 at step 11.
    if (in_tutorial() && g_tutorial_step == 11) g_tutorial_goals[1] = 1;
}

// The playfield wraps at 640 by 480. When a is within its radius of an edge, it is tested again
// shifted by one playfield, plus the diagonal copy near a corner. For example, y = 475 with r = 10
// exceeds 470, so a is also tested at y = -5. Only a is shifted; pair_test also calls this with
// the arguments swapped.
bool copies_touch(const Entity* a, const Entity* b) {
    float r = static_cast<float>(a->radius);
    float x = a->x, y = a->y;
    if (y > 480 - r) {
        if (ent_collcheck(a, b, 0, -480, 0, 0)) return true;
        if (x > 640 - r) {
            if (ent_collcheck(a, b, -640, -480, 0, 0)) return true;
        } else if (x < r) {
            if (ent_collcheck(a, b, 640, -480, 0, 0)) return true;
        }
    } else if (y < r) {
        if (ent_collcheck(a, b, 0, 480, 0, 0)) return true;
        if (x > 640 - r) {
            if (ent_collcheck(a, b, -640, 480, 0, 0)) return true;
        } else if (x < r) {
            if (ent_collcheck(a, b, 640, 480, 0, 0)) return true;
        }
    }
    if (x > 640 - r) return ent_collcheck(a, b, -640, 0, 0, 0) != 0;
    if (x < r) return ent_collcheck(a, b, 640, 0, 0, 0) != 0;
    return false;
}

// The pair test of e (in hand) and o, and what a touch does.
void pair_test(Entity* e, Entity* o) {
    // An entity that already had its turn this pass tested this pair from its own side, so each
    // pair is tested once per pass.
    if (o->processed) return;
    // A born_pass of 0 never matches, which is why the pass serial is never 0 during a pass.
    if (o->born_pass && o->born_pass == g_ent_pass_serial) return;  // created during this pass
    uint32_t both = e->flags | o->flags;
    if (both & EF_NO_COLLISION) return;
    if (!e->shape || !o->shape) return;
    if (!(both & EF_DESTRUCTIBLE)) return;
    // The union of flags must hold both sides and at least one destructible; compatible() applies
    // the same rule to whole grid classes.
    if (!(both & EF_PLAYER_SIDE) || !(both & EF_HOSTILE_SIDE)) return;
    ++g_ent_stats.circle_tests;
    // Circle test on the two radii before any polygon work; a NaN distance fails it.
    if (!(ent_distance(e, o) < static_cast<float>(e->radius) + static_cast<float>(o->radius))) return;
    ++g_ent_stats.polygon_tests;
    // The tests are pure, so the first touch decides.
    bool touch = ent_collcheck(e, o, 0, 0, 0, 0) || copies_touch(e, o) || ent_collcheck(o, e, 0, 0, 0, 0) ||
                 copies_touch(o, e);
    if (!touch) return;
    ++g_ent_stats.touches;
    // When both are projectiles, o is taken as the shot.
    Entity* shot = (o->flags & EF_PROJECTILE) ? o : (e->flags & EF_PROJECTILE) ? e : nullptr;
    if (shot) {
        // A player shot counts as a hit only while not yet dead, so a shot that touches two things
        // in one pass is counted once.
        if ((shot->flags & EF_PLAYER_SIDE) && !(shot->flags & EF_DEAD)) ++g_shots_hit;
        shot->flags |= EF_DEAD;
        hit_effects(shot);
    }
    // A shot that has just been marked dead still exchanges damage in both directions.
    exchange(e, o);
    exchange(o, e);
}

void black_hole_pull(Entity* hole, Entity* o) {
    // Shots of the shot_c and harrierc kinds are exempt. Other projectiles within 200 units are
    // steered toward a heading a quarter turn off their bearing to the hole.
    if (!(o->flags & EF_PROJECTILE)) return;
    if (anim_is(o, g_slot_shot_c) || anim_is(o, g_slot_harrierc)) return;
    if (!(ent_distance(o, hole) < 200)) return;
    o->target_angle = ent_angle_to(o, hole) + kQuarter;
    ent_steer(o, 40);
}

void naive_pairs(Entity* e) {
    // A black hole walks the whole list because it must pull every projectile, not only those the
    // grid's class filter would offer.
    bool hole = e->state == ES_BLACK_HOLE;
    for (ListNode* n = g_entities; n; n = n->next) {
        Entity* o = static_cast<Entity*>(n->data);
        if (o == e) continue;
        if (hole) black_hole_pull(e, o);
        pair_test(e, o);
    }
}

// ---- the broad phase -------------------------------------------------------------------------
//
// A uniform grid on the wrapping playfield, built at the start of the pass. Every entity that
// can collide goes into each cell its bounding box (radius plus a margin) covers, modulo the
// playfield, in one grid per class (sides and destructibility). Two entities whose folded
// distance is below the sum of their radii have overlapping boxes on the torus, so they share a
// cell: the grid finds every pair the plain walk would test, and the candidates are then tested
// in list order by the same pair test.

constexpr int kCols = 20, kRows = 15;  // 32 by 32 units
// 20 columns by 15 rows of 32 units exactly cover the 640 by 480 playfield.
constexpr float kCell = 32.0f;
// Pads each box beyond the radius.
constexpr float kMargin = 2.0f;
constexpr int kCells = kCols * kRows;
// Arrays are indexed by class_of(), so the three flags must combine to values below 8.
constexpr int kClasses = 8;  // flags & (player side | hostile side | destructible)

// Compressed cell storage per class: the entries of cell c are items[k][start[k][c]] up to
// items[k][start[k][c + 1]]. mark holds per-query stamps equal to query, so an entity found in
// several cells is taken once without clearing mark on every query.
struct Grid {
    std::vector<Entity*> list;                // the live list at the start of the pass
    std::vector<uint32_t> start[kClasses];    // per class, offset of each cell (kCells + 1)
    std::vector<uint32_t> items[kClasses];    // per class, list indices by cell
    std::vector<uint32_t> global[kClasses];   // per class, entities tested with everyone
    std::vector<uint32_t> members[kClasses];  // per class, every member in list order
    std::vector<uint32_t> mark;
    std::vector<uint32_t> candidates;
    std::vector<int32_t> box;                 // per entity: c0, c1, r0, r1
    std::vector<uint8_t> boxed;               // per entity: 1 when it went into cells by its box
    uint32_t query = 0;
    bool built = false;
};
Grid s_grid;

// Mirrors pair_test's side rule at class level. For example, a player-side-only class and a
// hostile destructible class are compatible, but two player-side classes are never paired.
bool compatible(uint32_t a, uint32_t b) {
    uint32_t both = a | b;
    return (both & EF_DESTRUCTIBLE) && (both & EF_PLAYER_SIDE) && (both & EF_HOSTILE_SIDE);
}

// Column and row ranges of an entity's box; false when it must be tested with everyone.
bool box_of(const Entity* e, int32_t* c0, int32_t* c1, int32_t* r0, int32_t* r1) {
    float r = static_cast<float>(e->radius) + kMargin;
    // Non-finite or huge positions and radii (NaN fails the comparison) are kept out of the
    // integer casts; such entities go to the global list instead.
    if (!(std::fabs(e->x) < 1e5f) || !(std::fabs(e->y) < 1e5f) || r > 1e5f) return false;
    *c0 = static_cast<int32_t>(std::floor((e->x - r) / kCell));
    *c1 = static_cast<int32_t>(std::floor((e->x + r) / kCell));
    *r0 = static_cast<int32_t>(std::floor((e->y - r) / kCell));
    *r1 = static_cast<int32_t>(std::floor((e->y + r) / kCell));
    // A box as wide as the grid would visit some columns twice after wrapping, so it is clamped to
    // every column once. For example, radius 318 at x = 320 spans columns 0 to 20, 21 columns, so
    // it becomes 0 to 19.
    if (*c1 - *c0 + 1 >= kCols) *c0 = 0, *c1 = kCols - 1;
    if (*r1 - *r0 + 1 >= kRows) *r0 = 0, *r1 = kRows - 1;
    return true;
}

// Wraps negative values too: v = -1, n = 20 gives 19.
inline int wrap_index(int v, int n) { return ((v % n) + n) % n; }

// Cell indices are row-major (row * kCols + column). Because of the clamp in box_of, a wrapped box
// never names the same cell twice.
template <typename Fn>
void for_cells(int32_t c0, int32_t c1, int32_t r0, int32_t r1, Fn fn) {
    for (int32_t r = r0; r <= r1; ++r) {
        int row = wrap_index(r, kRows) * kCols;
        for (int32_t c = c0; c <= c1; ++c) fn(row + wrap_index(c, kCols));
    }
}

uint32_t class_of(uint32_t flags) { return flags & (EF_PLAYER_SIDE | EF_HOSTILE_SIDE | EF_DESTRUCTIBLE); }

bool grid_member(const Entity* e) {
    return !(e->flags & EF_NO_COLLISION) && e->shape;
}

void grid_build() {
    Grid& g = s_grid;
    g.list.clear();
    for (ListNode* n = g_entities; n; n = n->next) {
        Entity* e = static_cast<Entity*>(n->data);
        // Records each entity's list position. Candidates are list indices, so sorting them
        // restores list order.
        e->pass_index = static_cast<uint32_t>(g.list.size());
        g.list.push_back(e);
    }
    size_t n = g.list.size();
    g.box.resize(4 * n);
    g.boxed.assign(n, 0);
    // mark only grows, so old stamps stay below the current query. New slots start at 0.
    if (g.mark.size() < n) g.mark.resize(n, 0);
    for (int k = 0; k < kClasses; ++k) {
        // Counts are stored one cell ahead so that the prefix sum turns them into start offsets.
        // For example, counts 2 and 1 in cells 0 and 1 become starts 0, 2, 3.
        g.start[k].assign(kCells + 1, 0);
        g.global[k].clear();
        g.members[k].clear();
    }
    // Count, then fill: the cells hold their entities in list order.
    for (uint32_t i = 0; i < n; ++i) {
        Entity* e = g.list[i];
        if (!grid_member(e)) continue;
        uint32_t k = class_of(e->flags);
        g.members[k].push_back(i);
        int32_t* b = &g.box[4 * i];
        if (!box_of(e, &b[0], &b[1], &b[2], &b[3])) {
            g.global[k].push_back(i);
            continue;
        }
        g.boxed[i] = 1;
        for_cells(b[0], b[1], b[2], b[3], [&](int cell) { ++g.start[k][cell + 1]; });
    }
    for (int k = 0; k < kClasses; ++k) {
        for (int c = 0; c < kCells; ++c) g.start[k][c + 1] += g.start[k][c];
        g.items[k].resize(g.start[k][kCells]);
    }
    std::vector<uint32_t>& fill = g.candidates;  // reused as the fill cursors
    for (int k = 0; k < kClasses; ++k) {
        if (g.members[k].empty()) continue;
        // The cursors begin at each cell's start. Members are filled in list order, so every
        // cell's entries ascend.
        fill.assign(g.start[k].begin(), g.start[k].end() - 1);
        for (uint32_t i : g.members[k]) {
            if (!g.boxed[i]) continue;
            const int32_t* b = &g.box[4 * i];
            for_cells(b[0], b[1], b[2], b[3], [&](int cell) { g.items[k][fill[cell]++] = i; });
        }
    }
    // Clears the candidate buffer that was borrowed for the fill cursors.
    g.candidates.clear();
    g.built = true;
}

void grid_pairs(Entity* e) {
    Grid& g = s_grid;
    uint32_t self = e->pass_index;
    // When the stamp counter wraps to 0, all marks are cleared so no stale stamp matches.
    if (++g.query == 0) {
        std::fill(g.mark.begin(), g.mark.end(), 0);
        g.query = 1;
    }
    g.candidates.clear();
    uint32_t ce = class_of(e->flags);
    int32_t c0, c1, r0, r1;
    // An unboxed member is in the global list, so it scans every member of each compatible class
    // instead of cells.
    bool boxed = !(e->flags & EF_NO_COLLISION) && e->shape && box_of(e, &c0, &c1, &r0, &r1);
    if (!(e->flags & EF_NO_COLLISION) && e->shape) {
        for (uint32_t k = 0; k < kClasses; ++k) {
            if (!compatible(ce, k) || g.members[k].empty()) continue;
            auto take = [&](uint32_t i) {
                // Only entities later in the list are taken; earlier ones and e itself already had
                // their turn.
                if (i > self && g.mark[i] != g.query) {
                    g.mark[i] = g.query;
                    g.candidates.push_back(i);
                }
            };
            if (!boxed) {
                for (uint32_t i : g.members[k]) take(i);
                continue;
            }
            for_cells(c0, c1, r0, r1, [&](int cell) {
                for (uint32_t p = g.start[k][cell]; p < g.start[k][cell + 1]; ++p) take(g.items[k][p]);
            });
            // Global entities sit in no cell, so they are added to every boxed query of their
            // class.
            for (uint32_t i : g.global[k]) take(i);
        }
    }
    // Sorting makes pair tests, and their side effects, run in the same order as the plain walk.
    std::sort(g.candidates.begin(), g.candidates.end());
    for (uint32_t i : g.candidates) {
        Entity* o = g.list[i];
        // Entities removed since the build are skipped.
        if (o->removed) continue;
        pair_test(e, o);
    }
}

}  // namespace

int32_t ent_tri_overlap(const float* p, const float* q) {
    // Overlap holds unless an edge of either triangle strictly separates, so triangles that only
    // touch count as overlapping.
    if (separates(q, p)) return 0;
    if (separates(p, q)) return 0;
    return 1;
}

int32_t ent_collcheck(const Entity* a, const Entity* b, float ax, float ay, float bx, float by) {
    if (!a || !b) {
        msg_verbose("Invalid entity/entities in collcheck.\n");
        return 0;
    }
    const Polygon* pa = a->shape;
    const Polygon* pb = b->shape;
    // A shape with no triangles never touches anything.
    if (!pa || !pb || !pa->triangle_count || !pb->triangle_count) return 0;
    // The offsets shift each shape, which is how copies_touch tests wrapped copies. The nested
    // loop stops at the first overlapping triangle pair.
    if (!place(pa, a->x + ax, a->y + ay, s_placed_a)) return 0;
    if (!place(pb, b->x + bx, b->y + by, s_placed_b)) return 0;
    float ta[6], tb[6];
    for (uint32_t i = 0; i < pa->triangle_count; ++i) {
        triangle(pa, s_placed_a, i, ta);
        for (uint32_t j = 0; j < pb->triangle_count; ++j) {
            triangle(pb, s_placed_b, j, tb);
            ++g_ent_stats.triangle_tests;
            if (ent_tri_overlap(ta, tb)) return 1;
        }
    }
    return 0;
}

void ent_deal_damage(Entity* t, Entity* s, float amount, int8_t code) {
    // Codes above 100 grant a pickup and ignore t and amount. k = code - 100, and an int8_t code
    // keeps k at 27 or less.
    if (code > 100) {
        int k = code - 100;
        static const char* const kTexts[10] = {nullptr,
                                               "Obtained Single Shot",
                                               "Obtained Three-way",
                                               "Obtained Porcupine",
                                               "Obtained Peacemaker",
                                               "Obtained Tesla Cannon",
                                               "Obtained Void Blaster",
                                               "Shields restored",
                                               "5000 points",
                                               "Extra life"};
        if (k > 9) return;
        // k from 1 to 6 unlocks weapon slot k - 1. Kind 7 restores the player's shield even when t
        // is another entity.
        if (k <= 6) g_weapon_owned[k - 1] = 1;
        else if (k == 7) {
            if (g_player) g_player->shield = 100;
        } else if (k == 8) g_level_points += 5000;
        else g_lives += 1;
        flash_add(kTexts[k], 120);
        // The pickup that delivered the grant dies.
        if (s && s->powerup_kind != 0 && s->state == ES_PICKUP) s->flags |= EF_DEAD;
        return;
    }
    if (!t) {
        msg_verbose("Invalid entity in damage dealing.\n");
        return;
    }
    // A negative amount adds to the shield, capped at 100, even while invulnerable. For example,
    // shield 80 and amount -30 reach 110 and are cut to 100.
    if (amount < 0) {
        t->shield += -amount;
        if (t->shield > 100) t->shield = 100;
    } else if (amount > 0 && !g_invulnerable) {
        // With code 0 the shield absorbs first and the rest reaches the hull: shield 10 and amount
        // 25 leave the hull down 15 and the shield at 0. Any other code of 100 or less bypasses
        // the shield.
        if (code == 0) {
            if (t->shield - amount < 0) {
                t->hull -= amount - t->shield;
                t->shield = 0;
            } else {
                t->shield -= amount;
            }
        } else {
            t->hull -= amount;
        }
        t->hit_flash = 10;
        if (g_cfg_health_indicator && (t->flags & EF_DESTRUCTIBLE) && t->state != ES_SHIELD_ORB &&
            t->state != ES_PICKUP && t != g_boss && t != g_player)
            t->indicator_timer = 60;
    }
}

int32_t ent_process_all(uint8_t tick) {
    g_particle_count_run = 0;
    // Starts at 1 so the count stays nonzero while the pass runs; the closing decrement leaves the
    // exact number of hostile destructibles.
    g_hostile_count = 1;
    g_ent_in_pass = 1;
    bool grid = tick && g_ent_use_grid;
    if (tick) {
        // The counter skips 0 because born_pass 0 means "not created in a pass".
        if (++g_ent_pass_counter == 0) g_ent_pass_counter = 1;
        g_ent_pass_serial = g_ent_pass_counter;
        for (ListNode* n = g_entities; n; n = n->next) {
            Entity* e = static_cast<Entity*>(n->data);
            e->processed = 0;
            // Records made since the last pass get their radius and shape before their first test.
            ent_refresh_shape(e);
        }
        // Built after every shape is refreshed, because boxes depend on radius.
        if (grid) grid_build();
    }
    for (ListNode* n = g_entities; n;) {
        // The next node is taken before e is handled, since ent_update may destroy e.
        ListNode* next = n->next;
        Entity* e = static_cast<Entity*>(n->data);
        n = next;
        if (e->removed) continue;
        if ((e->flags & EF_HOSTILE_SIDE) && (e->flags & EF_DESTRUCTIBLE)) ++g_hostile_count;
        if (e->flags & EF_PARTICLE) {
            ++g_particle_count_run;
            // Particles beyond the limit, counted in list order, die: with a limit of 500, the
            // 501st and later particles are marked dead.
            if (g_particle_count_run > g_cfg_particle_limit) e->flags |= EF_DEAD;
        }
        e->processed = 0;
        if (e->is_item) ent_draw_powerup(e, 0, 0, 0);
        else ent_draw(e, 0, 0, 0);
        if (tick) {
            if (grid && e->state != ES_BLACK_HOLE) grid_pairs(e);
            else naive_pairs(e);
        }
        // Set after e's tests so later entities skip pairing with it.
        e->processed = 1;
        if (tick) ent_update(e);
    }
    g_particle_count = g_particle_count_run;
    g_hostile_count -= 1;
    // Entities created after the pass are not treated as born in it.
    g_ent_pass_serial = 0;
    g_ent_in_pass = 0;
    s_grid.built = false;
    ent_bury_graveyard();
    return g_particle_count;
}
