/*
 * Hands the captain its squad on awake; without a captain, nothing happens.
 */
#include "game/mission/SquadMemberSetter.h"

void SquadMemberSetter::awake() {
    if (captain) captain->set_squad(squadMembers);
}
