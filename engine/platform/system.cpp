/*
 * Keeps the process-wide settings in one function-local object and answers system questions from
 * it: reachability from the kernel's routing tables, web addresses by starting a launcher program.
 * internet_reachability() gives a pinned answer first and reads the tables only without one.
 * open_url() runs is_openable_url() before it touches the launcher, then spawns it and leaves the
 * wait to a detached thread. Nothing here takes a lock, so setters and getters belong on one
 * thread.
 */
#include "engine/platform/system.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"

extern char** environ;

namespace engine::Application {
namespace {

struct Settings {
    std::string package_id = "com.overrun.game";
    std::string platform = "linux";
    std::optional<Reachability> reachability;
    std::filesystem::path proc = "/proc";
    std::string launcher = "xdg-open";
    int sleep_timeout = kScreenSystemSleep;
};

// The object is built at the first call, so a setter may run before any other part of the program
// has touched the settings.
Settings& settings() {
    static Settings s;
    return s;
}

// /proc/net/route: Iface Destination Gateway Flags RefCnt Use Metric Mask ...
bool ipv4_default_route(const std::filesystem::path& file) {
    // A file that cannot be opened yields no lines, so the answer is false, the same as for a
    // table without a default route.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
        // Lines with fewer than eight fields are skipped; further columns are ignored.
        if (!(ls >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        if (iface != "lo" && dest == "00000000" && mask == "00000000" && (f & 0x1)) return true;  // RTF_UP
    }
    return false;
}

// /proc/net/ipv6_route: dest plen src splen nexthop metric refcnt use flags iface
bool ipv6_default_route(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string dest, plen, src, splen, nexthop, metric, refcnt, use, flags, iface;
        if (!(ls >> dest >> plen >> src >> splen >> nexthop >> metric >> refcnt >> use >> flags >> iface)) continue;
        unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        bool up = (f & 0x1) && !(f & 0x200);  // RTF_UP, not RTF_REJECT
        if (iface != "lo" && plen == "00" && dest == std::string(32, '0') && up) return true;
    }
    return false;
}

}  // namespace

const std::string& package_id() { return settings().package_id; }
void set_package_id(std::string id) { settings().package_id = std::move(id); }

const std::string& platform() { return settings().platform; }
bool set_platform(std::string_view name) {
    if (name != "linux" && name != "android" && name != "ios") {
        log::error(str("platform: unknown platform \"", name, "\" (linux, android or ios)"));
        return false;
    }
    settings().platform = std::string(name);
    return true;
}
bool is_phone() { return settings().platform != "linux"; }

Reachability internet_reachability() {
    auto& s = settings();
    if (s.reachability) return *s.reachability;
    // The IPv6 table is read only when the IPv4 one shows no default route.
    if (!ipv4_default_route(s.proc / "net" / "route") && !ipv6_default_route(s.proc / "net" / "ipv6_route"))
        return Reachability::NotReachable;
    return is_phone() ? Reachability::ViaCarrierData : Reachability::ViaLocalArea;
}
void set_reachability_override(std::optional<Reachability> r) { settings().reachability = r; }
void set_proc_root(std::filesystem::path root) { settings().proc = std::move(root); }

bool is_openable_url(std::string_view url) {
    if (url.size() > 8192) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    std::size_t colon = url.find("://");
    if (colon == std::string_view::npos) return false;
    std::string scheme;
    for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return false;
    std::string_view rest = url.substr(colon + 3);
    std::size_t host_end = rest.find_first_of("/?#");
    return rest.substr(0, host_end).size() > 0;
}

bool open_url(std::string_view url) {
    // Never echo a refused address whole: it may be long or carry a secret.
    if (!is_openable_url(url)) {
        // The log gets the text before the first colon, cut to 16 characters; without a colon, the
        // first 16 characters.
        std::string_view head = url.substr(0, std::min<std::size_t>(url.find(':'), 16));
        log::warning(str("open_url: refused \"", head, ":...\": only http and https addresses with a host are opened"));
        return false;
    }
    const std::string& program = settings().launcher;
    std::string address(url);
    char* argv[] = {const_cast<char*>(program.c_str()), address.data(), nullptr};

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    // The child would inherit this thread's blocked signals; an empty mask lets the launcher
    // receive them normally.
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    // posix_spawnp returns the error code itself rather than setting errno, so rc is what strerror
    // gets.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        log::error(str("open_url: could not start ", program, ": ", std::strerror(rc)));
        return false;
    }
    // Reap it in the background so no zombie is left; the game does not wait for the browser.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child has ended; only that case is tried
        // again.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void set_url_launcher(std::string program) { settings().launcher = std::move(program); }

void quit() {
    if (World::has_current()) World::current().request_quit();
}

int screen_sleep_timeout() { return settings().sleep_timeout; }
void set_screen_sleep_timeout(int v) { settings().sleep_timeout = v; }

}  // namespace engine::Application
