// The boss fight and the sub-boss of world 1.
#include "entities/behave.h"
#include "entities/boss.h"

namespace beh {

bool behave_boss_w1(Entity* e) {
    switch (e->state) {
        default: return false;
    }
}

}  // namespace beh
