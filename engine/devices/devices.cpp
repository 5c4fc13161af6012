#include "engine/devices/devices.h"

#include <algorithm>
#include <cstdint>

#include <SDL2/SDL.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "engine/window/sdl_events_internal.h"
#include "engine/window/window.h"

namespace engine {

namespace {

// ---- the fixed keys; every other control is named and mapped through the bindings
enum class Target { Fullscreen, Screenshot, Capture };

struct KeyBinding {
    SDL_Keycode key;
    Target target;
};

const KeyBinding kFixedKeys[] = {
    {SDLK_F11, Target::Fullscreen},
    {SDLK_F12, Target::Screenshot},
    {SDLK_TAB, Target::Capture},
};

const char* mouse_control(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return "Mouse Left";
        case SDL_BUTTON_RIGHT: return "Mouse Right";
        case SDL_BUTTON_MIDDLE: return "Mouse Middle";
        case SDL_BUTTON_X1: return "Mouse X1";
        case SDL_BUTTON_X2: return "Mouse X2";
        default: return nullptr;
    }
}
constexpr const char* kMouseControls[] = {"Mouse Left", "Mouse Right", "Mouse Middle", "Mouse X1", "Mouse X2"};

const char* pad_control(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "Pad A";
        case SDL_CONTROLLER_BUTTON_B: return "Pad B";
        case SDL_CONTROLLER_BUTTON_X: return "Pad X";
        case SDL_CONTROLLER_BUTTON_Y: return "Pad Y";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "Pad LB";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "Pad RB";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "Pad LS";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "Pad RS";
        case SDL_CONTROLLER_BUTTON_START: return "Pad Start";
        case SDL_CONTROLLER_BUTTON_BACK: return "Pad Back";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "Pad Up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "Pad Down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "Pad Left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "Pad Right";
        default: return nullptr;
    }
}

// Sticks: left → Horizontal/Vertical, right → Mouse X/Mouse Y (per frame); the triggers
// are the controls "Pad RT" / "Pad LT", pressed past half way.
constexpr float kStickDeadZone = 0.18f;
constexpr float kTriggerPress = 0.5f;

float stick(Sint16 v) {
    float f = static_cast<float>(v) / 32767.0f;
    f = std::max(-1.0f, std::min(1.0f, f));
    if (std::fabs(f) < kStickDeadZone) return 0.0f;
    return (f - std::copysign(kStickDeadZone, f)) / (1.0f - kStickDeadZone);
}

}  // namespace

class Devices::Sink final : public SdlEventSink {
public:
    explicit Sink(Devices& d) : d_(d) {}
    void on_sdl_event(const SDL_Event& e) override;
    void end_events();

    Devices& d_;
    std::vector<SDL_Keycode> held_keys;
    Vec2 mouse_delta{0.0f};
    float left_x = 0, left_y = 0, right_x = 0, right_y = 0;
    bool pad_fire = false, pad_aim = false;
    bool pad_moved = false;
    bool look_moved = false;  // the devices set the look axes last frame
    std::vector<SDL_GameController*> pads;
    std::vector<SDL_Sensor*> sensors;
    std::vector<int> gyros;           // instance ids
    Vec2 gyro_degrees{0.0f};          // this frame's turn: x yaw (right +), y pitch (up +)
    std::uint64_t gyro_last_us = 0;   // time of the last reading
    void gyro_reading(const SDL_SensorEvent& s) {
        if (std::find(gyros.begin(), gyros.end(), s.which) == gyros.end()) return;
        const std::uint64_t t = s.timestamp_us ? s.timestamp_us : static_cast<std::uint64_t>(s.timestamp) * 1000u;
        const double dt = gyro_last_us && t > gyro_last_us ? static_cast<double>(t - gyro_last_us) * 1e-6 : 0.0;
        gyro_last_us = t;
        // A gap (the app paused, the first reading) adds nothing rather than a jump.
        if (dt <= 0.0 || dt > 0.1) return;
        constexpr double kDeg = 57.29577951308232;
        // Turning the phone to the left (a positive yaw rate) turns the view to the left.
        gyro_degrees.x += static_cast<float>(-s.data[1] * dt * kDeg);
        gyro_degrees.y += static_cast<float>(s.data[0] * dt * kDeg);
    }
    // SDL's finger ids are 64-bit (a touch object's address on iOS): each finger down gets
    // a small id of its own, free again once it lifts, so no two fingers can ever share one.
    std::array<SDL_FingerID, InputSystem::kMaxTouches> fingers{};
    std::array<bool, InputSystem::kMaxTouches> finger_used{};
    int finger_slot(SDL_FingerID f, bool create) {
        for (int k = 0; k < InputSystem::kMaxTouches; ++k)
            if (finger_used[k] && fingers[k] == f) return k;
        if (!create) return -1;
        for (int k = 0; k < InputSystem::kMaxTouches; ++k)
            if (!finger_used[k]) {
                finger_used[k] = true;
                fingers[k] = f;
                return k;
            }
        return -1;  // more fingers than the screen reports at once: this one is ignored
    }
    void forget_fingers() { finger_used.fill(false); }

    InputSystem& in() { return d_.world_.system<InputSystem>(); }
    Vec2 screen() const {
        if (d_.window_ && d_.window_->is_open())
            return Vec2(static_cast<float>(d_.window_->drawable_width()), static_cast<float>(d_.window_->drawable_height()));
        return d_.screen_size;
    }
    // SDL gives window points with y down; input wants drawable pixels with y up.
    Vec2 to_screen(int x, int y) const {
        Vec2 s = screen();
        float kx = 1.0f, ky = 1.0f;
        if (d_.window_ && d_.window_->is_open() && d_.window_->width() > 0 && d_.window_->height() > 0) {
            kx = s.x / static_cast<float>(d_.window_->width());
            ky = s.y / static_cast<float>(d_.window_->height());
        }
        return Vec2(static_cast<float>(x) * kx, s.y - static_cast<float>(y) * ky);
    }
    bool held(SDL_Keycode k) const {
        for (SDL_Keycode h : held_keys)
            if (h == k) return true;
        return false;
    }
    void control(const char* name, bool down) {
        if (!name) return;
        if (down)
            in().key_press(name);
        else
            in().key_release(name);
    }
};

void Devices::Sink::on_sdl_event(const SDL_Event& e) {
    InputSystem& i = in();
    switch (e.type) {
        case SDL_SENSORUPDATE: gyro_reading(e.sensor); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode k = e.key.keysym.sym;
            if (down && e.key.repeat) return;
            if (down) {
                if (!held(k)) held_keys.push_back(k);
            } else {
                for (std::size_t n = 0; n < held_keys.size(); ++n)
                    if (held_keys[n] == k) {
                        held_keys.erase(held_keys.begin() + static_cast<long>(n));
                        break;
                    }
            }
            const char* key_name = SDL_GetKeyName(k);
            if (key_name && *key_name) {
                if (down)
                    i.key_press(key_name);
                else
                    i.key_release(key_name);
            }
            if (k == SDLK_ESCAPE && down) d_.set_captured(false);
            for (const KeyBinding& b : kFixedKeys) {
                if (b.key != k || !down) continue;
                switch (b.target) {
                    case Target::Fullscreen:
                        if (d_.on_fullscreen) d_.on_fullscreen();
                        break;
                    case Target::Screenshot:
                        if (d_.on_screenshot) d_.on_screenshot();
                        break;
                    case Target::Capture: d_.set_captured(!d_.captured_); break;
                }
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // fingers arrive as touches
            if (d_.captured_)
                mouse_delta += Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel));
            else
                i.pointer_move(to_screen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (d_.captured_) {
                control(mouse_control(e.button.button), down);
            } else {
                // Rebinding in the settings hears a click too.
                if (i.listening() && down) control(mouse_control(e.button.button), true);
                int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                Vec2 p = to_screen(e.button.x, e.button.y);
                if (down)
                    i.pointer_press(b, p);
                else
                    i.pointer_release(b, p);
                if (down && b == 0 && d_.capture_on_click) {
                    UiSystem* ui = d_.world_.find_system<UiSystem>();
                    if (!ui || !ui->raycast(p)) d_.set_captured(true);
                }
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            i.add_scroll(Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Vec2 s = screen();
            Vec2 p(e.tfinger.x * s.x, (1.0f - e.tfinger.y) * s.y);
            // A motion or lift of a finger never seen going down (it went down before the
            // app came back) is not a touch.
            int id = finger_slot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN) i.touch_begin(id, p);
            if (e.type == SDL_FINGERMOTION) i.touch_move(id, p);
            if (e.type == SDL_FINGERUP) {
                i.touch_move(id, p);
                i.touch_end(id);
                finger_used[static_cast<std::size_t>(id)] = false;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (c) {
                pads.push_back(c);
                log::info(str("devices: controller ", SDL_GameControllerName(c)));
            }
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            for (std::size_t n = 0; n < pads.size(); ++n)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[n])) == e.cdevice.which) {
                    SDL_GameControllerClose(pads[n]);
                    pads.erase(pads.begin() + static_cast<long>(n));
                    break;
                }
            left_x = left_y = right_x = right_y = 0;
            pad_moved = true;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            control(pad_control(e.cbutton.button), down);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            float v = stick(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: left_x = v; pad_moved = true; break;
                case SDL_CONTROLLER_AXIS_LEFTY: left_y = -v; pad_moved = true; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: right_x = v; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: right_y = -v; break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
                    bool on = static_cast<float>(e.caxis.value) / 32767.0f > kTriggerPress;
                    if (on != pad_fire) control("Pad RT", on);
                    pad_fire = on;
                    break;
                }
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
                    bool on = static_cast<float>(e.caxis.value) / 32767.0f > kTriggerPress;
                    if (on != pad_aim) control("Pad LT", on);
                    pad_aim = on;
                    break;
                }
                default: break;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                held_keys.clear();
                i.release_all();
                d_.set_captured(false);
                forget_fingers();
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_TERMINATING:
            // The system takes the screen: fingers on it are cancelled (no clicks), held
            // keys and buttons let go.
            held_keys.clear();
            i.release_all();
            d_.set_captured(false);
            forget_fingers();
            break;
        default: break;
    }
}

void Devices::Sink::end_events() {
    InputSystem& i = in();
    // Look: mouse motion of this frame plus the right stick. The axes are written while a
    // device looks and zeroed once when it stops; otherwise they keep what another source
    // (a script, the bot) set.
    Vec2 look = mouse_delta * d_.mouse_sensitivity + Vec2(right_x, right_y) * d_.stick_look_speed;
    if (d_.gyro_aim) look += gyro_degrees * (Devices::kGyroUnitsPerDegree * d_.gyro_sensitivity);
    gyro_degrees = Vec2(0.0f);
    const bool looking = look.x != 0.0f || look.y != 0.0f;
    if (looking || look_moved) {
        i.set_axis("Mouse X", look.x);
        i.set_axis("Mouse Y", look.y);
    }
    look_moved = looking;
    mouse_delta = Vec2(0.0f);
    if (pad_moved) {
        // The stick wins while it is off centre; at rest the keys decide again.
        if (left_x != 0 || left_y != 0) {
            i.set_axis("Horizontal", left_x);
            i.set_axis("Vertical", left_y);
        } else {
            i.refresh_key_axes();
        }
        pad_moved = left_x != 0 || left_y != 0;
    }
    if (UiSystem* ui = d_.world_.find_system<UiSystem>()) ui->set_screen_size(screen());
}

Devices::Devices(World& world, Window* window) : world_(world), window_(window), sink_(new Sink(*this)) {
    // Controllers present at start arrive as SDL_CONTROLLERDEVICEADDED too.
    if (window_) window_->add_sink(sink_);
    // Gyroscopes (phones): opened so that SDL sends their readings; read only with gyro aim on.
    if (window_ && SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        for (int n = 0; n < SDL_NumSensors(); ++n)
            if (SDL_SensorGetDeviceType(n) == SDL_SENSOR_GYRO)
                if (SDL_Sensor* g = SDL_SensorOpen(n)) {
                    sink_->sensors.push_back(g);
                    add_gyro(SDL_SensorGetInstanceID(g));
                }
    }
}

void Devices::add_gyro(int instance_id) { sink_->gyros.push_back(instance_id); }

Devices::~Devices() {
    if (window_) window_->remove_sink(sink_);
    for (SDL_GameController* c : sink_->pads) SDL_GameControllerClose(c);
    for (SDL_Sensor* g : sink_->sensors) SDL_SensorClose(g);
    if (window_ && SDL_WasInit(SDL_INIT_SENSOR)) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    delete sink_;
}

void Devices::end_events() { sink_->end_events(); }

SdlEventSink* Devices::sink() { return sink_; }

void Devices::set_captured(bool on) {
    captured_ = on;
    if (window_) window_->set_relative_mouse(on);
    if (!on) {
        // Buttons held by the captured mouse must not stay down.
        InputSystem& i = world_.system<InputSystem>();
        for (const char* m : kMouseControls)
            if (i.key(m) || i.key_down(m)) i.key_release(m);
    }
}

}  // namespace engine
