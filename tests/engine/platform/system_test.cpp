#include "engine/platform/system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "temp_dir.h"

namespace engine {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// A launcher that records how many arguments it got and each one, one per line.
class RecordingLauncher {
public:
    // The script writes its record under a temporary name and then renames it. A rename within one
    // folder is atomic, so once argv.txt exists it is complete and wait_record() cannot read half
    // of it. The argument count comes first, which tells one argument containing spaces from
    // several.
    RecordingLauncher() {
        script_ = dir_ / "launcher.sh";
        record_ = dir_ / "argv.txt";
        write_file(script_, "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } > \"" + record_.string() +
                                ".tmp\" && mv \"" + record_.string() + ".tmp\" \"" + record_.string() + "\"\n");
        // A newly written file is not executable, and the launcher could not be started without
        // this.
        chmod(script_.c_str(), 0755);
        Application::set_url_launcher(script_.string());
    }
    ~RecordingLauncher() { Application::set_url_launcher("xdg-open"); }

    // What the launcher recorded, waiting for it up to `seconds`; "" if it never ran.
    std::string wait_record(double seconds) const {
        // Polls every 5 ms against a clock that does not jump when the system time is changed, and
        // looks once more after the deadline.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!std::filesystem::exists(record_) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::filesystem::exists(record_) ? read_file(record_) : "";
    }
    const std::filesystem::path& dir() const { return dir_.path(); }

private:
    TempDir dir_;
    std::filesystem::path script_, record_;
};

// Files in /tmp that `touch /tmp/p$(id)` would make if a shell ever saw the address.
bool shell_trace_in_tmp() {
    for (auto& e : std::filesystem::directory_iterator("/tmp")) {
        // If a shell expanded the address, $(id) would become text starting with "uid=", which
        // makes the name start with "puid=". The literal name covers a shell that ran touch
        // without expanding it.
        std::string n = e.path().filename().string();
        if (n.rfind("puid=", 0) == 0 || n == "p$(id)") return true;
    }
    return false;
}

TEST(OpenUrl, ShellCharactersReachTheLauncherAsOneArgument) {
    // A trace left by an earlier run would look like a failure of this one, so the test insists on
    // starting without any.
    ASSERT_FALSE(shell_trace_in_tmp()) << "clean /tmp of p$(id) traces first";
    RecordingLauncher launcher;
    const std::string url = "https://x.test/a;touch /tmp/p$(id)";
    ASSERT_TRUE(Application::open_url(url));
    EXPECT_EQ(launcher.wait_record(5.0), "1\n" + url + "\n");
    // Looked at only after the launcher's record has arrived, when any such command would have had
    // its chance to run.
    EXPECT_FALSE(shell_trace_in_tmp());
}

TEST(OpenUrl, OnlyHttpAndHttpsAddressesAreOpened) {
    RecordingLauncher launcher;
    log::Capture capture;
    const char* refused[] = {"javascript:alert(1)", "JavaScript://x.test/%0aalert(1)", "file:///etc/passwd",
                             "ftp://x.test/f", "mailto:a@x.test", "http://", "https:///path", "x.test/page",
                             "http://x.test/\nline", "", "-https://x.test"};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        capture.clear();
        EXPECT_FALSE(Application::open_url(url));
        // The capture is cleared for each address, so every refusal has to log exactly one warning
        // of its own.
        EXPECT_EQ(capture.count(log::Level::Warning), 1);
    }
    EXPECT_EQ(launcher.wait_record(0.2), "");  // the launcher never ran

    // Shows that the launcher works, so the empty record above means it was not called. The scheme
    // is matched without regard to case, and the address is passed on as written.
    EXPECT_TRUE(Application::open_url("HTTPS://x.test/game?id=com.overrun.game"));
    EXPECT_EQ(launcher.wait_record(5.0), "1\nHTTPS://x.test/game?id=com.overrun.game\n");
}

TEST(OpenUrl, MissingLauncherIsLoggedNotFatal) {
    log::Capture capture;
    Application::set_url_launcher("/nonexistent/overrun-launcher");
    // The failure to start the program has to get back to the caller as false, not just into the
    // log.
    EXPECT_FALSE(Application::open_url("https://x.test/"));
    Application::set_url_launcher("xdg-open");
    EXPECT_TRUE(capture.contains("/nonexistent/overrun-launcher"));
}

TEST(Application, SettingsQuitAndPlatform) {
    EXPECT_EQ(Application::package_id(), "com.overrun.game");
    EXPECT_EQ(Application::platform(), "linux");
    EXPECT_FALSE(Application::is_phone());
    EXPECT_TRUE(Application::set_platform("android"));
    EXPECT_TRUE(Application::is_phone());
    {
        log::Capture capture;
        // An unknown platform name is refused and leaves the earlier one in force, which is why
        // "android" is still expected below.
        EXPECT_FALSE(Application::set_platform("windows"));
        EXPECT_EQ(capture.count(log::Level::Error), 1);
    }
    EXPECT_EQ(Application::platform(), "android");
    EXPECT_TRUE(Application::set_platform("linux"));

    EXPECT_EQ(Application::screen_sleep_timeout(), kScreenSystemSleep);
    Application::set_screen_sleep_timeout(kScreenNeverSleep);
    EXPECT_EQ(Application::screen_sleep_timeout(), kScreenNeverSleep);
    Application::set_screen_sleep_timeout(kScreenSystemSleep);

    World w;
    EXPECT_FALSE(w.quit_requested());
    Application::quit();
    // quit() is not told about this world, yet the world sees the request: the two share it behind
    // the scenes.
    EXPECT_TRUE(w.quit_requested());
}

TEST(Application, ReachabilityFollowsTheDefaultRoute) {
    const std::string v4_header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // An IPv6 address in the kernel's table is 32 hex digits, so this is the all-zero address;
    // with prefix length 00 it stands for the default route.
    const std::string zeros(32, '0');
    struct Case {
        const char* name;
        std::string v4, v6;
        const char* platform;
        Reachability expected;
    };
    // In the IPv4 rows a default route has destination and mask 00000000. Flags are hex bits, 1
    // for up and 2 for gateway: 0003 is a usable default route, while 0002 has a gateway but is
    // down. The subnet row is up but has mask 00FFFFFF, so it leads only to local machines. The
    // phone row shows that the platform, not the interface name wlan0, decides between carrier
    // data and local area.
    const Case cases[] = {
        {"ipv4 default via eth0",
         v4_header + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "", "linux",
         Reachability::ViaLocalArea},
        {"phone over the same route",
         v4_header + "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "", "android",
         Reachability::ViaCarrierData},
        {"only a local subnet", v4_header + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         "", "linux", Reachability::NotReachable},
        {"default route that is down",
         v4_header + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", "", "linux",
         Reachability::NotReachable},
        {"ipv6 default via wlan0", v4_header,
         zeros + " 00 " + zeros + " 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n",
         "linux", Reachability::ViaLocalArea},
        {"ipv6 reject route on lo", v4_header,
         zeros + " 00 " + zeros + " 00 " + zeros + " ffffffff 00000001 00000000 00200200       lo\n", "linux",
         Reachability::NotReachable},
        {"no routing tables at all", "", "", "linux", Reachability::NotReachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir proc;
        // A row without text for a table gets no file, so a missing table is covered as well as
        // one holding just its header.
        if (!c.v4.empty()) write_file(proc / "net/route", c.v4);
        if (!c.v6.empty()) write_file(proc / "net/ipv6_route", c.v6);
        Application::set_proc_root(proc.path());
        Application::set_platform(c.platform);
        EXPECT_EQ(Application::internet_reachability(), c.expected);
    }
    Application::set_platform("linux");
    Application::set_reachability_override(Reachability::NotReachable);
    EXPECT_EQ(Application::internet_reachability(), Reachability::NotReachable);
    // Removes the override, so later calls go back to reading the routing tables.
    Application::set_reachability_override(std::nullopt);
    Application::set_proc_root("/proc");
}

TEST(Device, ReadsTheFixtureAndSaysUnknownForWhatIsMissing) {
    TempDir root;
    write_file(root / "etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    write_file(root / "proc/sys/kernel/hostname", "overrun-box\n");
    write_file(root / "proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    write_file(root / "sys/class/dmi/id/sys_vendor", "LENOVO\n");
    write_file(root / "sys/class/dmi/id/product_name", "ThinkPad X1\n");
    write_file(root / "sys/class/power_supply/AC/online", "1\n");
    write_file(root / "sys/class/power_supply/BAT1/capacity", "10\n");
    write_file(root / "sys/class/power_supply/BAT0/capacity", "83\n");
    write_file(root / "sys/class/power_supply/BAT0/status", "Not charging\n");
    Device::set_roots({root / "etc", root / "sys", root / "proc"});
    EXPECT_EQ(Device::model(), "LENOVO ThinkPad X1");
    EXPECT_EQ(Device::name(), "overrun-box");
    // Built from PRETTY_NAME, not NAME, followed by the kernel release.
    EXPECT_EQ(Device::operating_system(), "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64");
    EXPECT_FLOAT_EQ(Device::battery_level(), 0.83f);  // BAT0 comes first
    EXPECT_EQ(Device::battery_status(), BatteryStatus::NotCharging);

    // The roots are not set again, so the new answers below show that battery files are read on
    // each call and not remembered.
    write_file(root / "sys/class/power_supply/BAT0/capacity", "full\n");
    write_file(root / "sys/class/power_supply/BAT0/status", "Charging\n");
    EXPECT_EQ(Device::battery_level(), -1.0f);  // unreadable is unknown, not 0
    EXPECT_EQ(Device::battery_status(), BatteryStatus::Charging);

    TempDir empty;
    Device::set_roots({empty / "etc", empty / "sys", empty / "proc"});
    EXPECT_EQ(Device::model(), "unknown");
    EXPECT_EQ(Device::name(), "unknown");
    EXPECT_EQ(Device::operating_system(), "unknown");
    EXPECT_EQ(Device::battery_level(), -1.0f);
    EXPECT_EQ(Device::battery_status(), BatteryStatus::Unknown);

    // Length 23 is the 22 visible characters plus the closing NUL that device-tree strings carry.
    // The NUL must not show up in the model name.
    write_file(empty / "sys/firmware/devicetree/base/model", std::string("Raspberry Pi 4 Model B\0", 23));
    EXPECT_EQ(Device::model(), "Raspberry Pi 4 Model B");
    Device::set_roots({});
}

TEST(Device, RealMachineNameMatchesTheHostName) {
    // Passing one byte less than the zeroed buffer holds keeps the last byte zero, so the name is
    // terminated even if it was cut short.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(Device::name(), host);
    EXPECT_NE(Device::operating_system(), "unknown");
}

}  // namespace
}  // namespace engine
