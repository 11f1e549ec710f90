// The entity pass, headless and seeded: the plain all-pairs walk against the grid broad phase on
// the same scenarios, side by side. Per scenario: time per pass (median, p95), pairs reaching the
// circle, polygon and triangle tests per tick, allocations per tick, and whether the two passes
// left the same state after every tick.
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../entities/ent_internal.h"
#include "../game/spawn.h"
#include "../tests/support/ent_world.h"

// Allocation counting: every malloc family call of the process goes through these.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
static std::atomic<uint64_t> s_allocs{0};
void* malloc(size_t n) {
    s_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
    s_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
    s_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}
static uint64_t allocs() { return s_allocs.load(); }
#else
static uint64_t allocs() { return 0; }
#endif

namespace {

struct Run {
    std::vector<double> ms;
    std::vector<uint64_t> hashes;
    EntPassStats stats;
    uint64_t allocs = 0;
    double live = 0, particles = 0;
    int ring = 0, orbs = 0, strikes = 0;  // Freya's fight: what stands at the end, gate strikes seen
};

Run run(const entw::Scenario& s, unsigned seed, bool grid) {
    Run r;
    entw::scenario_start(s, seed);
    g_ent_use_grid = grid;
    for (int i = 0; i < ENT_POOL_MAX; ++i) ent_cache_one();
    for (int t = 0; t < s.ticks; ++t) {
        // The frame start and the top-ups are not part of the pass.
        entw::scenario_prepare(s);
        r.live += entw::count(g_entities);
        uint64_t a0 = allocs();
        auto t0 = std::chrono::steady_clock::now();
        ent_process_all(1);
        auto t1 = std::chrono::steady_clock::now();
        r.allocs += allocs() - a0;
        r.particles += g_particle_count;
        r.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        r.hashes.push_back(entw::world_hash());
    }
    r.stats = g_ent_stats;
    ent_clear_all();
    g_ent_use_grid = 1;
    return r;
}

// Real behaviours: the enemies of a world-3 level (spawned again whenever the ship has cleared
// them) against the ship firing the Porcupine while it turns; its hull is restored every tick.
void spawn_world3_level(int node) {
    if (node == 2) {
        spawn_bubble();
        spawn_bubble();
        spawn_starfish();
        spawn_starfish();
    } else {
        spawn_wall_blockc();
        spawn_starfish();
    }
}

bool hostile_left() {
    for (ListNode* list : {g_entities, g_entities_pending})
        for (ListNode* n = list; n; n = n->next) {
            const Entity* e = static_cast<const Entity*>(n->data);
            if ((e->flags & EF_HOSTILE_SIDE) && (e->flags & EF_DESTRUCTIBLE) && !(e->flags & EF_PROJECTILE))
                return true;
        }
    return false;
}

Run run_real(int node, unsigned seed, bool grid, int ticks) {
    Run r;
    entw::Scenario none;
    entw::scenario_start(none, seed);  // the ship at the centre, no synthetic population
    g_ent_use_grid = grid;
    g_difficulty = 2;
    g_node = -1;
    g_weapon_reload[2] = 60;
    g_weapon_owned[2] = 1;
    Entity* ship = g_player;
    ship->max_speed = 3;
    ent_set_weapon(ship, 3);
    for (int i = 0; i < ENT_POOL_MAX; ++i) ent_cache_one();
    for (int t = 0; t < ticks; ++t) {
        ent_merge_pending();
        if (!hostile_left()) spawn_world3_level(node);
        ship->hull = ship->shown_hull = ship->max_hull = 1e6f;
        ship->target_angle += 0.02f;
        ship->thrust = (t / 120) % 2 ? 0.5f : 0;
        ent_fire(ship);
        r.live += entw::count(g_entities);
        uint64_t a0 = allocs();
        auto t0 = std::chrono::steady_clock::now();
        ent_process_all(1);
        auto t1 = std::chrono::steady_clock::now();
        r.allocs += allocs() - a0;
        r.particles += g_particle_count;
        r.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        r.hashes.push_back(entw::world_hash());
        if (g_emp_timer > 0) --g_emp_timer;
    }
    r.stats = g_ent_stats;
    ent_clear_all();
    g_ent_use_grid = 1;
    return r;
}

// Freya's fight at difficulty 3: her ring of eight around her first state, then (scripted) her
// second state cut short after 20 ticks so that four ring parts outlive it and turn around the
// orb she releases; the orb is kept alive. The ship stands off to one side firing the Porcupine
// at her, its hull restored every tick.
Run run_freya(unsigned seed, bool grid, int ticks) {
    Run r;
    entw::Scenario none;
    entw::scenario_start(none, seed);
    g_ent_use_grid = grid;
    g_difficulty = 3;
    g_node = -1;
    g_weapon_reload[2] = 60;
    g_weapon_owned[2] = 1;
    Entity* ship = g_player;
    ship->x = 120;
    ship->y = 400;
    ship->max_speed = 3;
    ent_set_weapon(ship, 3);
    for (int i = 0; i < ENT_POOL_MAX; ++i) ent_cache_one();
    spawn_freya();
    Entity* body = g_boss;
    for (int t = 0; t < ticks; ++t) {
        ent_merge_pending();
        if (t == 600 || t == 620) body->hull = 20;  // into her second state, then her third
        if (g_boss && g_boss != body) g_boss->hull = g_boss->shown_hull = 100;  // the orb lives on
        ship->hull = ship->shown_hull = ship->max_hull = 1e6f;
        if (g_boss) ship->target_angle = ent_angle_to(ship, g_boss) + 1.570796f;
        ent_fire(ship);
        r.live += entw::count(g_entities);
        uint64_t a0 = allocs();
        auto t0 = std::chrono::steady_clock::now();
        ent_process_all(1);
        auto t1 = std::chrono::steady_clock::now();
        r.allocs += allocs() - a0;
        r.particles += g_particle_count;
        r.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        r.hashes.push_back(entw::world_hash());
        if (g_emp_timer > 0) --g_emp_timer;
        for (ListNode* n = g_entities; n; n = n->next) {
            const Entity* e = static_cast<const Entity*>(n->data);
            r.strikes += e->state == ES_FREYA_STRIKE && e->born_pass == g_ent_pass_counter;
        }
    }
    for (ListNode* n = g_entities; n; n = n->next) {
        const Entity* e = static_cast<const Entity*>(n->data);
        r.ring += e->state == ES_FREYA_RING;
        r.orbs += e->state == ES_FREYA_ORB;
    }
    r.stats = g_ent_stats;
    ent_clear_all();
    g_ent_use_grid = 1;
    return r;
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * (v.size() - 1) + 0.5);
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    install_allegro(SYSTEM_NONE, &errno, nullptr);
    // entity_pass [scenario [grid]]: one scenario; "grid" times the grid pass alone (for profiling).
    const char* only = argc > 1 ? argv[1] : nullptr;
    bool grid_only = argc > 2 && std::string(argv[2]) == "grid";
    for (entw::Scenario s : entw::standard_scenarios()) {
        if (only && s.name != only) continue;
        s.ticks = s.enemies + s.shots + s.particles >= 2000 ? 200 : 300;
        Run grid = run(s, 12345, true);
        Run naive = grid_only ? grid : run(s, 12345, false);
        bool same = naive.hashes == grid.hashes;
        double ticks = s.ticks;
        int n = static_cast<int>(grid.live / ticks + 0.5);
        auto detail = [&](const char* what, const Run& r) {
            printf("#   %-5s median %.3f ms  p95 %.3f ms  circle %.0f  polygon %.0f  triangle %.0f  touches %.1f  allocs %.1f per tick"
                   "  (live %.0f, particles %.0f)\n",
                   what, quantile(r.ms, 0.5), quantile(r.ms, 0.95), r.stats.circle_tests / ticks,
                   r.stats.polygon_tests / ticks, r.stats.triangle_tests / ticks, r.stats.touches / ticks,
                   r.allocs / ticks, r.live / ticks, r.particles / ticks);
        };
        printf("# %s: %d ticks, seed 12345\n", s.name.c_str(), s.ticks);
        detail("naive", naive);
        detail("grid", grid);
        printf("scenario=%s n=%d naive_median_ms=%.3f naive_p95_ms=%.3f grid_median_ms=%.3f grid_p95_ms=%.3f hash=%s\n",
               s.name.c_str(), n, quantile(naive.ms, 0.5), quantile(naive.ms, 0.95), quantile(grid.ms, 0.5),
               quantile(grid.ms, 0.95), same ? "same" : "DIFFERENT");
        fflush(stdout);
    }
    for (int node : {2, 5}) {
        std::string name = node == 2 ? "world3_bubbles" : "world3_wall";
        if (only && name != only) continue;
        const int ticks = 3600;
        Run naive = run_real(node, 12345, false, ticks);
        Run grid = run_real(node, 12345, true, ticks);
        bool same = naive.hashes == grid.hashes;
        double t = ticks;
        auto detail = [&](const char* what, const Run& r) {
            printf("#   %-5s median %.3f ms  p95 %.3f ms  max %.3f ms  circle %.0f  polygon %.0f  triangle %.0f  allocs %.1f"
                   " per tick  (live %.0f, particles %.0f)\n",
                   what, quantile(r.ms, 0.5), quantile(r.ms, 0.95), quantile(r.ms, 1.0), r.stats.circle_tests / t,
                   r.stats.polygon_tests / t, r.stats.triangle_tests / t, r.allocs / t, r.live / t, r.particles / t);
        };
        printf("# %s: real behaviours, ship firing the Porcupine, %d ticks, seed 12345\n", name.c_str(), ticks);
        detail("naive", naive);
        detail("grid", grid);
        printf("scenario=%s n=%d naive_median_ms=%.3f naive_p95_ms=%.3f grid_median_ms=%.3f grid_p95_ms=%.3f hash=%s\n",
               name.c_str(), static_cast<int>(grid.live / t + 0.5), quantile(naive.ms, 0.5), quantile(naive.ms, 0.95),
               quantile(grid.ms, 0.5), quantile(grid.ms, 0.95), same ? "same" : "DIFFERENT");
        fflush(stdout);
    }
    if (!only || std::string(only) == "world6_freya") {
        const int ticks = 3600;
        Run naive = run_freya(12345, false, ticks);
        Run grid = run_freya(12345, true, ticks);
        bool same = naive.hashes == grid.hashes;
        double t = ticks;
        auto detail = [&](const char* what, const Run& r) {
            printf("#   %-5s median %.3f ms  p95 %.3f ms  max %.3f ms  circle %.0f  polygon %.0f  triangle %.0f  allocs %.1f"
                   " per tick  (live %.0f, particles %.0f)\n",
                   what, quantile(r.ms, 0.5), quantile(r.ms, 0.95), quantile(r.ms, 1.0), r.stats.circle_tests / t,
                   r.stats.polygon_tests / t, r.stats.triangle_tests / t, r.allocs / t, r.live / t, r.particles / t);
        };
        printf("# world6_freya: Freya at d = 3 with her ring and the orb, ship firing the Porcupine, %d ticks, seed 12345\n",
               ticks);
        detail("naive", naive);
        detail("grid", grid);
        printf("#   at the end: %d ring parts around %d orb; %d hell-gate strikes fired\n", grid.ring, grid.orbs,
               grid.strikes);
        printf("scenario=world6_freya n=%d naive_median_ms=%.3f naive_p95_ms=%.3f grid_median_ms=%.3f grid_p95_ms=%.3f hash=%s\n",
               static_cast<int>(grid.live / t + 0.5), quantile(naive.ms, 0.5), quantile(naive.ms, 0.95),
               quantile(grid.ms, 0.5), quantile(grid.ms, 0.95), same ? "same" : "DIFFERENT");
        fflush(stdout);
    }
    return 0;
}
END_OF_MAIN()
