/*
 * Keeps followers in two files behind a leader. set_squad() fixes each slot once in the leader's
 * local space, and each follower's update() turns it into a world position again every frame, so
 * the formation turns with the leader.
 */
#include "sdk/soldier_ai/squad.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace sdk::soldier_ai {

void SquadLeader::set_squad(std::vector<engine::Ref<FormationFollower>> members) {
    squad_ = std::move(members);
    // Pairs left and right of a line behind the leader: -1,+1 at one spacing back, then two...
    for (std::size_t i = 0; i < squad_.size(); ++i) {
        // An empty entry still uses up its index, so its place stays open.
        if (!squad_[i]) continue;
        const float side = (i % 2 == 0) ? -1.0f : 1.0f;
        // With spacing 2, member 3 gets side 1 and row 2, so its slot is (2, 0, -4).
        const float row = static_cast<float>(i / 2 + 1);
        squad_[i]->slot = engine::Vec3(side * spacing, 0.0f, -row * spacing);
        squad_[i]->leader = this;
    }
}

void FormationFollower::update() {
    SquadLeader* l = leader.get();
    if (!l) return;
    engine::Transform* lt = l->transform();
    const engine::Vec3 goal = lt->transform_point(slot);
    engine::Transform* t = transform();
    t->set_position(engine::math::move_towards(t->position(), goal, speed * engine::Time::delta_time()));
    t->set_rotation(engine::math::rotate_towards(t->rotation(), lt->rotation(), 180.0f * engine::Time::delta_time()));
}

}  // namespace sdk::soldier_ai
