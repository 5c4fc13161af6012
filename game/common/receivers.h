#pragma once
// The calls that cross the game's layers upwards. The game libraries form one-way layers
// (common, then player and cutscenes, zombies above the player, the mission flow on top);
// where a lower layer must reach a behaviour of a higher one (a bullet meets a zombie, a
// barrel's blast counts kills, the typewriter reads the catalogue) it asks for one of
// these interfaces as a component, and the higher behaviour implements it. Lookups by
// interface find exactly the objects a lookup by the class would.

#include <string>

namespace game {

/// A zombie body part that bullets and blasts hurt (DismemberOnShot).
class ShotTarget {
public:
    /// True exactly when this call killed a living zombie.
    virtual bool OnShot_hit(float GunDamage, float PushForceX) = 0;

protected:
    ~ShotTarget() = default;
};

/// A zombie's health as a share of its full health (Enmy_Stats_Script).
class EnemyLife {
public:
    virtual float GetEnemyLife() const = 0;

protected:
    ~EnemyLife() = default;
};

/// An exploding barrel (Barrel_script).
class BarrelTarget {
public:
    virtual void Barrel_hit(float HitDamageX) = 0;

protected:
    ~BarrelTarget() = default;
};

/// The mission's referee (Score_Script).
class ScoreKeeper {
public:
    /// One kill.
    virtual void SetCountText() = 0;
    /// True: the player was hurt, which ends the streak.
    virtual void KillStreakTextSet(bool IsPlayerhit) = 0;
    /// The player died.
    virtual void MissionFailedSet() = 0;

protected:
    ~ScoreKeeper() = default;
};

/// Rage mode, told of each bullet kill so its aim moves on (RageMode_Script).
class RageKillListener {
public:
    virtual void bullet_killed() = 0;

protected:
    ~RageKillListener() = default;
};

/// The orbit camera of the showcases, which a weapon blocker stops turning (CameraRotate).
class OrbitCamera {
public:
    virtual void set_canrotate(bool on) = 0;

protected:
    ~OrbitCamera() = default;
};

/// The texts of the mission catalogue (MissionData_Loader_Script).
class MissionTexts {
public:
    /// Name and briefing of mission `m`; false when the catalogue has no such mission.
    virtual bool mission_texts(int m, std::string& name, std::string& description) const = 0;

protected:
    ~MissionTexts() = default;
};

}  // namespace game
