#pragma once
// The referee's HUD on the 1280 x 720 reference canvas, wired to the score, rage and
// timer behaviours. Object names a script or the bot may look up:
//   RefereeHUD (Canvas, tag "HITCanves": pop-up texts land here)
//     KillsText "Kills : n"      WaveText "Wave : n"      ZombiesToKillText "Zombies : a/b"
//     KillStreakText (hidden while the streak is 0)        TimerText "Time : n"
//     NextWaveText, MissionSuccessIMG, MissionFailedIMG (banners)
//     RageLeftBTN, RageRightBTN (buttons), RageFillerL/R (meter fills), RageTextL/R (signs),
//     RageFlareL/R, FireButtonIMG_L/R, RageTimeText
//   MissionEndScreens (Canvas, drawn above the HUD)
//     MissionSuccessScreen, MissionFailScreen: each with KillsTEXT, KillStreaksTEXT,
//       RewardsTEXT and the buttons NextBTN (success only), RestartBTN, HomeBTN
//     HeaderScreen, FooterScreen
//   RageEffects (the ghosting and blood-vision screen effects, off until rage)
// The pop-up texts (streak announcements, "Head Shot") come from floating_text_prefab.

#include "engine/core/game_object.h"
#include "engine/core/world.h"

class Score_Script;
class RageMode_Script;
class Timer_Script;
class MissionProgression_Script;

namespace engine {
class Text;
class Image;
class Button;
}  // namespace engine

namespace content {

struct RefereeHud {
    engine::GameObject* canvas = nullptr;
    engine::GameObject* end_canvas = nullptr;
    engine::Text* kills = nullptr;
    engine::Text* wave = nullptr;
    engine::Text* zombies_to_kill = nullptr;
    engine::Text* streak = nullptr;
    engine::Text* timer = nullptr;
    engine::GameObject* next_wave = nullptr;
    engine::GameObject* success_banner = nullptr;
    engine::GameObject* failed_banner = nullptr;
    engine::GameObject* success_screen = nullptr;
    engine::GameObject* fail_screen = nullptr;
    engine::GameObject* header = nullptr;
    engine::GameObject* footer = nullptr;
    MissionProgression_Script* success_progression = nullptr;
    MissionProgression_Script* fail_progression = nullptr;
    engine::Button* rage_buttons[2] = {};
    engine::Image* rage_fill[2] = {};
    engine::Image* rage_sign[2] = {};
    engine::Image* rage_flare[2] = {};
    engine::GameObject* fire_decor[2] = {};
    engine::Text* rage_time = nullptr;
    engine::GameObject* rage_effects = nullptr;
};

/// Builds the HUD in the scene being built and fills the fields of whichever of the three
/// behaviours are given (any may be null). Banners, end screens, rage signs, flares,
/// decorations, rage timer and effects start hidden or off; the score's pop-up template
/// is set when the score has none.
RefereeHud build_referee_hud(Score_Script* score, RageMode_Script* rage, Timer_Script* timer);

}  // namespace content
