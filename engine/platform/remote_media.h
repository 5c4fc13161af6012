#pragma once
// What the game fetches or plays when a server names it. A server's list is not trusted:
// only https addresses are taken (plain http only on this machine's loopback, where the
// tests serve). Local paths, file:, ftp:, data: and every other scheme are refused, so a
// listed "video" can never be /etc/passwd or a FIFO that blocks forever.

#include <string>
#include <string_view>

namespace engine {

/// "" when `url` may be fetched as server-listed media, else why not (for a log line).
std::string remote_media_refusal(std::string_view url);

/// True for http://127.0.0.1, http://localhost and http://[::1] (any port).
bool is_loopback_http(std::string_view url);

}  // namespace engine
