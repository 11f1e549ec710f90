// The behaviour switch: every state first caps thrust at max_speed, then runs its behaviour.
#include "entities/ent.h"

void ent_behave(Entity* e) {
    if (e->thrust > e->max_speed) e->thrust = e->max_speed;
    switch (e->state) {
        default:  // states without a behaviour of their own only move, age and draw
            break;
    }
}
