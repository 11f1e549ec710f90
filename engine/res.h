// Named resource slots: every sprite, picture and font the game draws, loaded on first use.
// A slot that cannot be loaded ends the program.
#pragma once
#include "engine/anim.h"
#include "engine/font.h"

// Shots and charge effects.
extern Animation* g_slot_shot_a;
extern Animation* g_slot_shot_b;
extern Animation* g_slot_shot_c;
extern Animation* g_slot_elecbolt_a;
extern Animation* g_slot_shot_e1f;
extern Animation* g_slot_jorc;
extern Animation* g_slot_zeroc;
extern Animation* g_slot_zerocc;
extern Animation* g_slot_bubblec;
extern Animation* g_slot_starfishc;
extern Animation* g_slot_wowc;
extern Animation* g_slot_pearlc;
extern Animation* g_slot_harrierc;
extern Animation* g_slot_freyac;
// Player ship and the menu picture set.
extern Animation* g_slot_player;
extern Animation* g_slot_imgs;

// Enemy and boss sprites; element 0 has no resource.
enum EnemySlot : int32_t {
    ENEMY_SLOT_NONE = 0, ENEMY_SLOT_DRONE, ENEMY_SLOT_ZOOMER, ENEMY_SLOT_TRITON, ENEMY_SLOT_TRITON_FAN,
    ENEMY_SLOT_BCAR, ENEMY_SLOT_BLOCKE, ENEMY_SLOT_DRONEL, ENEMY_SLOT_JOR_BODY, ENEMY_SLOT_JOR_HEAD,
    ENEMY_SLOT_ZERO, ENEMY_SLOT_BUBBLE, ENEMY_SLOT_STARFISH, ENEMY_SLOT_BEE, ENEMY_SLOT_DFLY,
    ENEMY_SLOT_BEEHIVE, ENEMY_SLOT_BLOCKA, ENEMY_SLOT_BLOCKB, ENEMY_SLOT_BLOCKC, ENEMY_SLOT_BLOCKD,
    ENEMY_SLOT_CLOUDC, ENEMY_SLOT_WOW, ENEMY_SLOT_PESHELL, ENEMY_SLOT_PEARL, ENEMY_SLOT_SHARD,
    ENEMY_SLOT_DEVA, ENEMY_SLOT_HARRIER, ENEMY_SLOT_ETHER, ENEMY_SLOT_WATEREL, ENEMY_SLOT_FIGHTER,
    ENEMY_SLOT_FREYA, ENEMY_SLOT_FREYAS, ENEMY_SLOT_FREYASO, ENEMY_SLOT_SNOWMAN, ENEMY_SLOT_SNOWHEAD,
    ENEMY_SLOT_W5B, ENEMY_SLOT_W5BX, ENEMY_SLOT_JOR_TAIL, ENEMY_SLOT_COUNT
};
extern Animation* g_enemy_slots[ENEMY_SLOT_COUNT];
// The enemy slots under their own names (g_slot_drone is g_enemy_slots[ENEMY_SLOT_DRONE] ...).
inline Animation*& g_slot_drone = g_enemy_slots[ENEMY_SLOT_DRONE];
inline Animation*& g_slot_zoomer = g_enemy_slots[ENEMY_SLOT_ZOOMER];
inline Animation*& g_slot_triton = g_enemy_slots[ENEMY_SLOT_TRITON];
inline Animation*& g_slot_triton_fan = g_enemy_slots[ENEMY_SLOT_TRITON_FAN];
inline Animation*& g_slot_bcar = g_enemy_slots[ENEMY_SLOT_BCAR];
inline Animation*& g_slot_blocke = g_enemy_slots[ENEMY_SLOT_BLOCKE];
inline Animation*& g_slot_dronel = g_enemy_slots[ENEMY_SLOT_DRONEL];
inline Animation*& g_slot_jor_body = g_enemy_slots[ENEMY_SLOT_JOR_BODY];
inline Animation*& g_slot_jor_head = g_enemy_slots[ENEMY_SLOT_JOR_HEAD];
inline Animation*& g_slot_zero = g_enemy_slots[ENEMY_SLOT_ZERO];
inline Animation*& g_slot_bubble = g_enemy_slots[ENEMY_SLOT_BUBBLE];
inline Animation*& g_slot_starfish = g_enemy_slots[ENEMY_SLOT_STARFISH];
inline Animation*& g_slot_bee = g_enemy_slots[ENEMY_SLOT_BEE];
inline Animation*& g_slot_dfly = g_enemy_slots[ENEMY_SLOT_DFLY];
inline Animation*& g_slot_beehive = g_enemy_slots[ENEMY_SLOT_BEEHIVE];
inline Animation*& g_slot_blocka = g_enemy_slots[ENEMY_SLOT_BLOCKA];
inline Animation*& g_slot_blockb = g_enemy_slots[ENEMY_SLOT_BLOCKB];
inline Animation*& g_slot_blockc = g_enemy_slots[ENEMY_SLOT_BLOCKC];
inline Animation*& g_slot_blockd = g_enemy_slots[ENEMY_SLOT_BLOCKD];
inline Animation*& g_slot_cloudc = g_enemy_slots[ENEMY_SLOT_CLOUDC];
inline Animation*& g_slot_wow = g_enemy_slots[ENEMY_SLOT_WOW];
inline Animation*& g_slot_peshell = g_enemy_slots[ENEMY_SLOT_PESHELL];
inline Animation*& g_slot_pearl = g_enemy_slots[ENEMY_SLOT_PEARL];
inline Animation*& g_slot_shard = g_enemy_slots[ENEMY_SLOT_SHARD];
inline Animation*& g_slot_deva = g_enemy_slots[ENEMY_SLOT_DEVA];
inline Animation*& g_slot_harrier = g_enemy_slots[ENEMY_SLOT_HARRIER];
inline Animation*& g_slot_ether = g_enemy_slots[ENEMY_SLOT_ETHER];
inline Animation*& g_slot_waterel = g_enemy_slots[ENEMY_SLOT_WATEREL];
inline Animation*& g_slot_fighter = g_enemy_slots[ENEMY_SLOT_FIGHTER];
inline Animation*& g_slot_freya = g_enemy_slots[ENEMY_SLOT_FREYA];
inline Animation*& g_slot_freyas = g_enemy_slots[ENEMY_SLOT_FREYAS];
inline Animation*& g_slot_freyaso = g_enemy_slots[ENEMY_SLOT_FREYASO];
inline Animation*& g_slot_snowman = g_enemy_slots[ENEMY_SLOT_SNOWMAN];
inline Animation*& g_slot_snowhead = g_enemy_slots[ENEMY_SLOT_SNOWHEAD];
inline Animation*& g_slot_w5b = g_enemy_slots[ENEMY_SLOT_W5B];
inline Animation*& g_slot_w5bx = g_enemy_slots[ENEMY_SLOT_W5BX];
inline Animation*& g_slot_jor_tail = g_enemy_slots[ENEMY_SLOT_JOR_TAIL];

// Effects, HUD and screen pictures.
extern Animation* g_slot_playere;
extern Animation* g_slot_shockwave;
extern Animation* g_slot_elecbolt_b;
extern Animation* g_slot_hud_health;
extern Animation* g_slot_hud_shield;
extern Animation* g_slot_blackhole;
extern Animation* g_slot_glimmer_a;
extern Animation* g_slot_shield;
extern Animation* g_slot_pc_logo;
extern Animation* g_slot_slot;
extern Animation* g_slot_weapon;
extern Animation* g_slot_intro;
extern Animation* g_slot_hud_bhealth;
extern Animation* g_slot_debris_a;
extern Animation* g_slot_debris_b;
extern Animation* g_slot_sorb;
extern Animation* g_slot_pws;
extern Animation* g_slot_cloud;
extern Animation* g_slot_glimmer_b;
extern Animation* g_slot_cloudb;
extern Animation* g_slot_tritonc;
extern Animation* g_slot_gameover;
extern Animation* g_slot_jor_puff;
extern Animation* g_slot_devac;
extern Animation* g_slot_cloudd;
extern Animation* g_slot_endingp;
extern Animation* g_slot_guiex;
extern Animation* g_slot_warning;

// World-map and level backgrounds by world index 0..5.
extern Animation* g_slot_world_bg[6];
extern Animation* g_slot_level_bg[6];

// Single pictures.
extern Animation* g_slot_tutobg;
extern Animation* g_slot_gui_wbo;
extern Animation* g_slot_wcomp;
extern Animation* g_slot_lcomp;

// Fonts.
extern Font* g_slot_font1;
extern Font* g_slot_font2;

// The slot's resource, loaded on first use; a resource that cannot be loaded is fatal.
Animation* res_slot_get(Animation** slot);
Font* res_slot_get(Font** slot);
Animation* res_slot_load(Animation** slot);
Font* res_slot_load(Font** slot);

// The resource name of a slot ("shot_a" ...), or null for element 0 of g_enemy_slots and
// pointers that are no slot.
const char* res_slot_name(Animation** slot);
// The animation slot named name, or null.
Animation** res_slot_find(const char* name);

// The named animation slots (97) by index 0..96, in the game layer's free order ("imgs" last);
// null past the end. For tests and the benchmark.
Animation** res_anim_slot(int32_t i);
extern const int32_t g_res_anim_slot_count;

// For the game layer's picture groups (every slot but the menu picture set "imgs"):
// frees what each slot holds, fonts first, and empties it.
void res_free_slots();
// Empties those slots without freeing anything; the font slots too when fonts is set.
void res_forget_slots(bool fonts);
