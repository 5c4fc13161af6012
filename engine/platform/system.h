#pragma once
// The system the game runs on: package identifier, platform, internet reachability,
// opening a web address in the browser, quitting and the screen-sleep setting.
// Process-wide settings; main thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalArea };

/// The screen-sleep timeout in seconds, or one of these.
constexpr int kScreenNeverSleep = -1;
constexpr int kScreenSystemSleep = -2;

namespace Application {

/// "com.overrun.game" unless set.
const std::string& package_id();
void set_package_id(std::string id);

/// "linux" (the default), "android" or "ios".
const std::string& platform();
/// Accepts only the three names above; anything else is logged and ignored.
bool set_platform(std::string_view name);
bool is_phone();  // android or ios

/// Whether the machine has a way out: a default route over a non-loopback interface
/// (IPv4 or IPv6). Reads the routing tables; sends nothing. A phone platform reports
/// ViaCarrierData, a desktop ViaLocalArea.
Reachability internet_reachability();
/// Pins the answer (tests, --offline); empty goes back to checking.
void set_reachability_override(std::optional<Reachability> r);
/// Where the routing tables are read from ("/proc" unless set); for tests.
void set_proc_root(std::filesystem::path root);

/// Opens an http:// or https:// address with the launcher (xdg-open unless set),
/// started directly with the address as its only argument, never through a shell.
/// Anything else (javascript:, file:, no host, control characters) is refused with a
/// log line. True if the launcher was started.
bool open_url(std::string_view url);
/// The program open_url starts (looked up on PATH when it has no slash); for tests.
void set_url_launcher(std::string program);
/// True for an address open_url would pass on.
bool is_openable_url(std::string_view url);

/// Asks the current world to stop after this frame.
void quit();

/// The screen-sleep timeout (kScreenSystemSleep unless set); the presentation layer
/// reads it and keeps the display on accordingly.
int screen_sleep_timeout();
void set_screen_sleep_timeout(int seconds_or_constant);

}  // namespace Application
}  // namespace engine
