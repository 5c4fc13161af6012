#include "app/windowed.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "engine/audio/openal_output.h"
#include "engine/core/log.h"
#include "engine/devices/devices.h"
#include "engine/devices/lifecycle_events.h"
#include "engine/platform/lifecycle.h"
#include "engine/platform/system.h"
#include "engine/platform/data_folder.h"
#include "engine/render/render_system.h"
#include "engine/ui/screen_area.h"
#include "engine/window/window.h"
#include "game/common/profile_keys.h"

namespace app {

bool display_available() { return engine::display_available(); }

namespace {
// Android's loop blocks inside SDL while the app is away, so the game hears of it only when
// it is back; the sound device is paused from SDL's own thread at once instead.
int pause_sound_at_once(void* sound, SDL_Event* e) {
    auto* out = static_cast<engine::OpenAlOutput*>(sound);
    if (e->type == SDL_APP_WILLENTERBACKGROUND) out->pause_device(true);
    if (e->type == SDL_APP_DIDENTERFOREGROUND) out->pause_device(false);
    return 1;
}

std::string screenshot_name() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "overrun-%Y%m%d-%H%M%S", &tm);
    static int n = 0;
    return std::string(buf) + "-" + std::to_string(++n) + ".png";
}
}  // namespace

int run_windowed(const AppOptions& opt, engine::World& world, std::function<void()> after_frame,
                 std::vector<double>* step_us) {
    using clock = std::chrono::steady_clock;
    engine::Window window;
    engine::WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.fullscreen = opt.fullscreen;
    wo.gles = opt.gles;
    if (!window.open(wo)) return 1;

    // The insets are given in window points; the UI works in drawable pixels.
    if (window.width() > 0 && window.height() > 0) {
        const float kx = static_cast<float>(window.drawable_width()) / static_cast<float>(window.width());
        const float ky = static_cast<float>(window.drawable_height()) / static_cast<float>(window.height());
        engine::set_screen_area({opt.safe_area[0] * kx, opt.safe_area[1] * ky, opt.safe_area[2] * kx,
                                 opt.safe_area[3] * ky, opt.dpi});
    }

    auto& render = world.system<engine::RenderSystem>();
    if (!render.attach(&window)) engine::log::warning("windowed: running without a renderer");

    engine::OpenAlOutput sound;
    if (sound.open()) engine::Audio::install(&sound);
    const bool watch = engine::Application::is_phone() && sound.is_open();
    if (watch) SDL_AddEventWatch(pause_sound_at_once, &sound);
    world.system<engine::AudioSync>();

    bool shot_wanted = false;
    {
        engine::Devices devices(world, &window);
        engine::LifecycleEvents lifecycle(world, &window);
        auto& life = world.system<engine::AppLifecycle>();
        devices.on_fullscreen = [&] { window.toggle_fullscreen(); };
        devices.on_screenshot = [&] { shot_wanted = true; };

        const double cap = 1.0 / std::max(1, opt.fps);
        double dt = cap;
        long frames = 0;
        auto last = clock::now();
        while (!window.close_requested() && !world.quit_requested() && (opt.frames < 0 || frames < opt.frames)) {
            auto frame_start = clock::now();
            window.pump_events();
            if (life.in_background() && engine::Application::is_phone()) {
                // A phone in the background has no surface to draw on: no frames until it
                // is back (a desktop window that lost focus keeps drawing its paused game).
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                last = clock::now();
                continue;
            }
            // Gyro aim follows the settings as the player changes them.
            devices.gyro_aim = game::profile::get_int(game::profile::kGyroAim, 0) == 1;
            devices.gyro_sensitivity = game::profile::get_float(game::profile::kGyroSensitivity, 1.0f);
            devices.end_events();
            const auto step_start = clock::now();
            world.step(dt);
            if (step_us) step_us->push_back(std::chrono::duration<double, std::micro>(clock::now() - step_start).count());
            if (after_frame) after_frame();
            ++frames;
            if (shot_wanted) {
                shot_wanted = false;
                std::string err;
                auto folder = engine::DataFolder::resolve(opt.data_dir, &err);
                if (folder)
                    render.save_screenshot((folder->path() / "screenshots" / screenshot_name()).string());
                else
                    engine::log::error("windowed: no data folder for screenshots: " + err);
            }
            if (!window.vsync()) {
                // No vsync: hold the frame rate at --fps.
                auto target = frame_start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(cap));
                std::this_thread::sleep_until(target);
            }
            auto now = clock::now();
            // Real time, but a stall (a window drag, a debugger) counts as at most 0.1 s. A
            // screenshot run steps 1/fps per frame so its picture repeats (and the desktop
            // and GLES contexts can be compared).
            dt = opt.screenshot.empty() ? std::min(0.1, std::chrono::duration<double>(now - last).count()) : cap;
            last = now;
        }
    }

    int code = 0;
    if (!opt.screenshot.empty() && !render.save_screenshot(opt.screenshot)) code = 1;
    if (watch) SDL_DelEventWatch(pause_sound_at_once, &sound);
    engine::Audio::install(nullptr);
    sound.close();
    render.attach(nullptr);
    window.close();
    return code;
}

}  // namespace app
