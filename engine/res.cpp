/*
 * Defines the storage for every animation and font slot, plus one table that pairs each animation
 * slot with the resource name it loads from. Name and slot lookups in both directions search that
 * table. res_slot_get and res_slot_load fill an empty slot on first use through anim_load or
 * font_load, and they end the program through slot_fatal when nothing comes back. res_free_slots
 * destroys what the slots hold and res_forget_slots only drops the pointers; both leave "imgs" as
 * it is.
 */
#include "engine/res.h"

#include <cstring>

#include "engine/msg.h"

Animation* g_slot_shot_a;
Animation* g_slot_shot_b;
Animation* g_slot_shot_c;
Animation* g_slot_elecbolt_a;
Animation* g_slot_shot_e1f;
Animation* g_slot_jorc;
Animation* g_slot_zeroc;
Animation* g_slot_zerocc;
Animation* g_slot_bubblec;
Animation* g_slot_starfishc;
Animation* g_slot_wowc;
Animation* g_slot_pearlc;
Animation* g_slot_harrierc;
Animation* g_slot_freyac;
Animation* g_slot_player;
Animation* g_slot_imgs;
// Indexed by EnemySlot. Element 0 has no entry in kSlots, so it has no name, the free and forget
// loops never touch it, and loading it is always fatal.
Animation* g_enemy_slots[ENEMY_SLOT_COUNT];
Animation* g_slot_playere;
Animation* g_slot_shockwave;
Animation* g_slot_elecbolt_b;
Animation* g_slot_hud_health;
Animation* g_slot_hud_shield;
Animation* g_slot_blackhole;
Animation* g_slot_glimmer_a;
Animation* g_slot_shield;
Animation* g_slot_pc_logo;
Animation* g_slot_slot;
Animation* g_slot_weapon;
Animation* g_slot_intro;
Animation* g_slot_hud_bhealth;
Animation* g_slot_debris_a;
Animation* g_slot_debris_b;
Animation* g_slot_sorb;
Animation* g_slot_pws;
Animation* g_slot_cloud;
Animation* g_slot_glimmer_b;
Animation* g_slot_cloudb;
Animation* g_slot_tritonc;
Animation* g_slot_gameover;
Animation* g_slot_jor_puff;
Animation* g_slot_devac;
Animation* g_slot_cloudd;
Animation* g_slot_endingp;
Animation* g_slot_guiex;
Animation* g_slot_warning;
Animation* g_slot_world_bg[6];
Animation* g_slot_level_bg[6];
Animation* g_slot_tutobg;
Animation* g_slot_gui_wbo;
Animation* g_slot_wcomp;
Animation* g_slot_lcomp;
Font* g_slot_font1;
Font* g_slot_font2;

namespace {

// The slot's address is the key for res_slot_name, and name is the string handed to anim_load.
struct SlotName {
    Animation** slot;
    const char* name;
};

// Every animation slot with its resource, in the order the game layer frees them: shots and
// charge effects, effects/HUD/screen pictures, enemies, the backgrounds world by world, the
// single pictures; "imgs" last (never freed by the game layer).
const SlotName kSlots[] = {
    {&g_slot_shot_a, "shot_a"}, {&g_slot_shot_b, "shot_b"}, {&g_slot_shot_c, "shot_c"},
    {&g_slot_elecbolt_a, "elecbolt_a"}, {&g_slot_shot_e1f, "shot_e1f"}, {&g_slot_jorc, "jorc"},
    {&g_slot_zeroc, "zeroc"}, {&g_slot_zerocc, "zerocc"}, {&g_slot_bubblec, "bubblec"},
    {&g_slot_starfishc, "starfishc"}, {&g_slot_wowc, "wowc"}, {&g_slot_pearlc, "pearlc"},
    {&g_slot_harrierc, "harrierc"}, {&g_slot_freyac, "freyac"},
    {&g_slot_playere, "playere"}, {&g_slot_shockwave, "shockwave"}, {&g_slot_elecbolt_b, "elecbolt_b"},
    {&g_slot_hud_health, "hud_health"}, {&g_slot_hud_shield, "hud_shield"}, {&g_slot_blackhole, "blackhole"},
    {&g_slot_glimmer_a, "glimmer_a"}, {&g_slot_shield, "shield"}, {&g_slot_pc_logo, "pc_logo"},
    {&g_slot_slot, "slot"}, {&g_slot_weapon, "weapon"}, {&g_slot_intro, "intro"},
    {&g_slot_hud_bhealth, "hud_bhealth"}, {&g_slot_debris_a, "debris_a"}, {&g_slot_debris_b, "debris_b"},
    {&g_slot_sorb, "sorb"}, {&g_slot_pws, "pws"}, {&g_slot_cloud, "cloud"},
    {&g_slot_glimmer_b, "glimmer_b"}, {&g_slot_cloudb, "cloudb"}, {&g_slot_tritonc, "tritonc"},
    {&g_slot_gameover, "gameover"}, {&g_slot_jor_puff, "jor_puff"}, {&g_slot_devac, "devac"},
    {&g_slot_cloudd, "cloudd"}, {&g_slot_endingp, "endingp"}, {&g_slot_guiex, "guiex"},
    {&g_slot_warning, "warning"},
    {&g_enemy_slots[1], "drone"}, {&g_enemy_slots[2], "zoomer"}, {&g_enemy_slots[3], "triton"},
    {&g_enemy_slots[4], "triton_fan"}, {&g_enemy_slots[5], "bcar"}, {&g_enemy_slots[6], "blocke"},
    {&g_enemy_slots[7], "dronel"}, {&g_enemy_slots[8], "jor_body"}, {&g_enemy_slots[9], "jor_head"},
    {&g_enemy_slots[10], "zero"}, {&g_enemy_slots[11], "bubble"}, {&g_enemy_slots[12], "starfish"},
    {&g_enemy_slots[13], "bee"}, {&g_enemy_slots[14], "dfly"}, {&g_enemy_slots[15], "beehive"},
    {&g_enemy_slots[16], "blocka"}, {&g_enemy_slots[17], "blockb"}, {&g_enemy_slots[18], "blockc"},
    {&g_enemy_slots[19], "blockd"}, {&g_enemy_slots[20], "cloudc"}, {&g_enemy_slots[21], "wow"},
    {&g_enemy_slots[22], "peshell"}, {&g_enemy_slots[23], "pearl"}, {&g_enemy_slots[24], "shard"},
    {&g_enemy_slots[25], "deva"}, {&g_enemy_slots[26], "harrier"}, {&g_enemy_slots[27], "ether"},
    {&g_enemy_slots[28], "waterel"}, {&g_enemy_slots[29], "fighter"}, {&g_enemy_slots[30], "freya"},
    {&g_enemy_slots[31], "freyas"}, {&g_enemy_slots[32], "freyaso"}, {&g_enemy_slots[33], "snowman"},
    {&g_enemy_slots[34], "snowhead"}, {&g_enemy_slots[35], "w5b"}, {&g_enemy_slots[36], "w5bx"},
    {&g_enemy_slots[37], "jor_tail"},
    {&g_slot_level_bg[0], "level1bg"}, {&g_slot_world_bg[0], "world1bg"},
    {&g_slot_level_bg[1], "level2bg"}, {&g_slot_world_bg[1], "world2bg"},
    {&g_slot_level_bg[2], "level3bg"}, {&g_slot_world_bg[2], "world3bg"},
    {&g_slot_level_bg[3], "level4bg"}, {&g_slot_world_bg[3], "world4bg"},
    {&g_slot_level_bg[4], "level5bg"}, {&g_slot_world_bg[4], "world5bg"},
    {&g_slot_level_bg[5], "level6bg"}, {&g_slot_world_bg[5], "world6bg"},
    {&g_slot_player, "player"}, {&g_slot_gui_wbo, "gui_wbo"}, {&g_slot_tutobg, "tutobg"},
    {&g_slot_wcomp, "wcomp"}, {&g_slot_lcomp, "lcomp"},
    {&g_slot_imgs, "imgs"},
};
// The static_assert catches an entry added or removed: 14 shots, 28 effects, 37 enemies, 12
// backgrounds, 5 pictures and "imgs" make 97, the count res.h promises for res_anim_slot.
constexpr int32_t kSlotCount = static_cast<int32_t>(sizeof kSlots / sizeof kSlots[0]);
static_assert(kSlotCount == 97, "97 animation slots");

// The code after msg_output assumes a MSG_FATAL message does not return. If it ever did, control
// would reach __builtin_unreachable and behaviour would be undefined.
[[noreturn]] void slot_fatal() {
    msg_output(MSG_FATAL, "Unable to load a required resource file, exiting..\n");
    __builtin_unreachable();
}

}  // namespace


const int32_t g_res_anim_slot_count = kSlotCount;

// Bounds-checked index into kSlots. For example, i = 96 gives &g_slot_imgs, while i = 97 or i = -1
// gives null.
Animation** res_anim_slot(int32_t i) { return i >= 0 && i < kSlotCount ? kSlots[i].slot : nullptr; }

// A linear search that compares addresses, so font slots, g_enemy_slots[0] and any unrelated
// pointer give null.
const char* res_slot_name(Animation** slot) {
    for (const SlotName& s : kSlots)
        if (s.slot == slot) return s.name;
    return nullptr;
}

// Exact, case-sensitive match, and the first entry that matches wins.
Animation** res_slot_find(const char* name) {
    if (!name) return nullptr;
    for (const SlotName& s : kSlots)
        if (strcmp(s.name, name) == 0) return s.slot;
    return nullptr;
}

// Checks run in order: a null slot is fatal, and a filled slot is returned without reloading. An
// unnamed slot is never passed to anim_load, so it stays empty and is fatal like a failed load.
Animation* res_slot_load(Animation** slot) {
    if (!slot) slot_fatal();
    if (*slot) return *slot;
    const char* name = res_slot_name(slot);
    if (name) *slot = anim_load(name);
    if (!*slot) slot_fatal();
    return *slot;
}

// Only the two font globals map to a resource. Any other empty Font** is left null and so ends the
// program.
Font* res_slot_load(Font** slot) {
    if (!slot) slot_fatal();
    if (*slot) return *slot;
    if (slot == &g_slot_font1) *slot = font_load("font1");
    else if (slot == &g_slot_font2) *slot = font_load("font2");
    if (!*slot) slot_fatal();
    return *slot;
}

// Filled slots are returned without a call. Every other case, including a null slot, goes to
// res_slot_load, which loads the resource or ends the program.
Animation* res_slot_get(Animation** slot) { return slot && *slot ? *slot : res_slot_load(slot); }
Font* res_slot_get(Font** slot) { return slot && *slot ? *slot : res_slot_load(slot); }

// Fonts go first, then animations in kSlots order. Each slot is set to null so that a later
// res_slot_get loads it again instead of using a freed pointer. "imgs" is skipped and keeps its
// pointer.
void res_free_slots() {
    for (Font** f : {&g_slot_font1, &g_slot_font2}) {
        if (*f) font_free(*f);
        *f = nullptr;
    }
    for (const SlotName& s : kSlots) {
        if (s.slot == &g_slot_imgs) continue;
        if (*s.slot) anim_destroy(*s.slot);
        *s.slot = nullptr;
    }
}

// Drops the pointers without destroying anything, so whatever they pointed to stays allocated.
// "imgs" is kept, the fonts are kept unless fonts is true, and a later res_slot_get loads every
// emptied slot afresh.
void res_forget_slots(bool fonts) {
    if (fonts) g_slot_font1 = g_slot_font2 = nullptr;
    for (const SlotName& s : kSlots)
        if (s.slot != &g_slot_imgs) *s.slot = nullptr;
}
