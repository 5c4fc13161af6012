#pragma once
// Device information: model, name, operating system and battery, read from the usual
// Linux files. Whatever the machine does not tell reads as "unknown" (texts) or -1
// (battery level). Main thread only.

#include <filesystem>
#include <string>

namespace engine {

enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };
const char* battery_status_name(BatteryStatus s);  // "Charging", ...

/// Where the files are read from; a test points these at a fixture folder.
struct DeviceRoots {
    std::filesystem::path etc = "/etc";
    std::filesystem::path sys = "/sys";
    std::filesystem::path proc = "/proc";
};

namespace Device {

void set_roots(DeviceRoots roots);
const DeviceRoots& roots();

/// "vendor product" from the firmware tables (or the device-tree model on boards).
std::string model();
/// The host name.
std::string name();
/// PRETTY_NAME of os-release and the kernel: "Debian GNU/Linux 12 (bookworm), Linux 6.1.0".
std::string operating_system();
/// 0..1 from the first battery (BAT0, BAT1, ...), -1 without one.
float battery_level();
BatteryStatus battery_status();

}  // namespace Device
}  // namespace engine
