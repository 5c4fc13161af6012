#include "app/windowed.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "engine/audio/openal_output.h"
#include "engine/core/log.h"
#include "engine/devices/devices.h"
#include "engine/devices/haptics.h"
#include "engine/platform/data_folder.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"

namespace app {

bool display_available() { return engine::display_available(); }

namespace {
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

int run_windowed(const AppOptions& opt, engine::World& world, std::function<void()> after_frame) {
    using clock = std::chrono::steady_clock;
    engine::Window window;
    engine::WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.fullscreen = opt.fullscreen;
    if (!window.open(wo)) return 1;

    auto& render = world.system<engine::RenderSystem>();
    if (!render.attach(&window)) engine::log::warning("windowed: running without a renderer");

    engine::OpenAlOutput sound;
    if (sound.open()) engine::Audio::install(&sound);
    world.system<engine::AudioSync>().listener = []() -> const engine::Transform* {
        engine::Camera* cam = engine::Camera::main();
        return cam ? cam->transform() : nullptr;
    };

    engine::SdlRumble rumble;
    rumble.open();
    engine::Haptics::install(&rumble);

    bool shot_wanted = false;
    {
        engine::Devices devices(world, &window);
        devices.on_fullscreen = [&] { window.toggle_fullscreen(); };
        devices.on_screenshot = [&] { shot_wanted = true; };

        const double cap = 1.0 / std::max(1, opt.fps);
        double dt = cap;
        long frames = 0;
        auto last = clock::now();
        while (!window.close_requested() && !world.quit_requested() && (opt.frames < 0 || frames < opt.frames)) {
            auto frame_start = clock::now();
            window.pump_events();
            devices.end_events();
            world.step(dt);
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
            // Real time, but a stall (a window drag, a debugger) counts as at most 0.1 s.
            dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
            last = now;
        }
    }

    int code = 0;
    if (!opt.screenshot.empty() && !render.save_screenshot(opt.screenshot)) code = 1;
    engine::Haptics::install(nullptr);
    engine::Audio::install(nullptr);
    sound.close();
    render.attach(nullptr);
    window.close();
    return code;
}

}  // namespace app
