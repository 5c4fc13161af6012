/*
 * Decides whether an address named by a server may be fetched, giving an empty string for yes and
 * a reason for no. The raw bytes are checked first, then the scheme, then the host. host_of()
 * splits off the host for both the https branch and the loopback test, so the two agree on what a
 * host is.
 */
#include "engine/platform/remote_media.h"

#include <cctype>

namespace engine {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The host of "scheme://host[:port]/...", or "" when there is none or it carries a user part.
std::string host_of(std::string_view rest) {
    // The authority ends at the first /, ? or #, so an @ further on in a path or query does not
    // count as a user part.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return {};
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return {};
        std::string_view tail = authority.substr(close + 1);
        if (!tail.empty() && tail.front() != ':') return {};
        // [::1]:8080 gives [::1]: the brackets stay and the port goes, which is the form
        // is_loopback_http() compares with.
        return lower(authority.substr(0, close + 1));
    }
    return lower(authority.substr(0, authority.find(':')));
}

}  // namespace

bool is_loopback_http(std::string_view url) {
    if (lower(url.substr(0, 7)) != "http://") return false;
    std::string host = host_of(url.substr(7));
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

std::string remote_media_refusal(std::string_view url) {
    if (url.empty()) return "no address";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "the address holds blanks or control bytes";
    std::size_t colon = url.find(':');
    std::size_t slash = url.find('/');
    // A slash before the colon, as in a/b:c, makes the colon part of a path.
    if (colon == std::string_view::npos || (slash != std::string_view::npos && slash < colon))
        return "a local path, not an https address";
    std::string scheme = lower(url.substr(0, colon));
    if (scheme == "https") {
        if (url.substr(colon, 3) != "://" || host_of(url.substr(colon + 3)).empty()) return "no host in the address";
        return {};
    }
    if (scheme == "http") {
        if (is_loopback_http(url)) return {};
        return "plain http is refused (https only)";
    }
    return "the " + scheme + ": protocol is refused (https only)";
}

}  // namespace engine
