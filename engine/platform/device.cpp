/*
 * Answers questions about the machine by reading small text files below root folders held in one
 * shared DeviceRoots. Each query builds its path from those roots and reads the file again, so
 * nothing is cached and a change through set_roots shows at the next call. Missing or blank files
 * come back as empty text, which the queries turn into their fallback values.
 */
#include "engine/platform/device.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <vector>

namespace engine {
namespace fs = std::filesystem;

const char* battery_status_name(BatteryStatus s) {
    switch (s) {
        case BatteryStatus::Charging: return "Charging";
        case BatteryStatus::Discharging: return "Discharging";
        case BatteryStatus::NotCharging: return "NotCharging";
        case BatteryStatus::Full: return "Full";
        default: return "Unknown";
    }
}

namespace Device {
namespace {

// Constructed at first use, so the roots are ready however early a query comes.
DeviceRoots& roots_mut() {
    static DeviceRoots r;
    return r;
}

// Cuts spaces, NULs and other control characters at both ends. The unsigned char parameter keeps
// UTF-8 bytes from 0x80 up counted as text; an all-blank string is emptied by the first erase.
std::string trim(std::string s) {
    auto not_space = [](unsigned char c) { return c > ' '; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
    s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
    return s;
}

// First line of a small file, trimmed (device-tree strings end in NUL); empty if absent.
std::string first_line(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    return trim(line);
}

std::string os_release_value(const fs::path& file, std::string_view key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The '=' must follow directly, so NAME does not match a line for NAME_EXTRA; the length
        // test comes first so that this index exists.
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') continue;
        std::string v = trim(line.substr(key.size() + 1));
        // Strips one matching pair of quotes; the size test leaves a value that is a single quote
        // mark alone.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}

// The first power supply named BAT* in name order.
std::optional<fs::path> battery_dir() {
    std::error_code ec;
    std::vector<fs::path> found;
    // With the error code, a machine without this folder yields an empty range instead of an
    // exception.
    for (auto& e : fs::directory_iterator(roots_mut().sys / "class" / "power_supply", ec)) {
        if (e.path().filename().string().rfind("BAT", 0) == 0) found.push_back(e.path());
    }
    if (found.empty()) return std::nullopt;
    // Directory order is unspecified. The sort compares text, so BAT10 would come before BAT2.
    std::sort(found.begin(), found.end());
    return found.front();
}

}  // namespace

void set_roots(DeviceRoots r) { roots_mut() = std::move(r); }
const DeviceRoots& roots() { return roots_mut(); }

std::string model() {
    auto& r = roots_mut();
    std::string vendor = first_line(r.sys / "class" / "dmi" / "id" / "sys_vendor");
    std::string product = first_line(r.sys / "class" / "dmi" / "id" / "product_name");
    std::string m = vendor.empty() ? product : product.empty() ? vendor : vendor + " " + product;
    if (m.empty()) m = first_line(r.sys / "firmware" / "devicetree" / "base" / "model");
    return m.empty() ? "unknown" : m;
}

std::string name() {
    std::string n = first_line(roots_mut().proc / "sys" / "kernel" / "hostname");
    return n.empty() ? "unknown" : n;
}

std::string operating_system() {
    auto& r = roots_mut();
    std::string pretty = os_release_value(r.etc / "os-release", "PRETTY_NAME");
    std::string kernel = first_line(r.proc / "sys" / "kernel" / "osrelease");
    if (pretty.empty() && kernel.empty()) return "unknown";
    if (kernel.empty()) return pretty;
    if (pretty.empty()) return "Linux " + kernel;
    return pretty + ", Linux " + kernel;
}

float battery_level() {
    auto dir = battery_dir();
    if (!dir) return -1.0f;
    std::string text = first_line(*dir / "capacity");
    int pct = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pct);
    // The whole text must be a number: 87 gives 0.87, 87% gives -1, and 104 is clamped to 1.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return -1.0f;
    return static_cast<float>(std::clamp(pct, 0, 100)) / 100.0f;
}

BatteryStatus battery_status() {
    auto dir = battery_dir();
    if (!dir) return BatteryStatus::Unknown;
    std::string s = first_line(*dir / "status");
    if (s == "Charging") return BatteryStatus::Charging;
    if (s == "Discharging") return BatteryStatus::Discharging;
    // The kernel writes this state with a space, unlike battery_status_name.
    if (s == "Not charging") return BatteryStatus::NotCharging;
    if (s == "Full") return BatteryStatus::Full;
    return BatteryStatus::Unknown;
}

}  // namespace Device
}  // namespace engine
