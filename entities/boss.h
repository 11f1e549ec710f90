// What the boss fights share: the charge particles made while a boss or part holds its charged
// weapon.
#pragma once
#include "entities/ent.h"

enum BossChargeKind {
    BOSS_CHARGE_MOTE = 0,  // Triton fan: drawn to the boss
    BOSS_CHARGE_SPRAY,     // Jormungand head
    BOSS_CHARGE_ORBIT60,   // Triton body alone: circles the boss within 60
    BOSS_CHARGE_ORBIT80,   // Zero: circles within 80
    BOSS_CHARGE_STORM,     // Satellite
    BOSS_CHARGE_GATE,      // Freya
};

// One charge particle of the given kind for e (pending, glow flags, random facing).
void boss_charge_particle(Entity* e, int kind);
