#pragma once
// The HTTP client. Requests run on a worker thread; their results are queued and handed
// over on the main thread in a later frame (Phase::Background), when the request reads
// as done and its completion callback runs. A failure of any kind is error text on the
// request, never an exception. Only http and https are spoken (redirects included);
// HTTPS certificates are always verified. A URL's query (it may hold an API key) is
// never logged: log lines show scheme://host/path.
//
//   auto req = http_get("https://example.test/api?key=...", [](HttpRequest& r) { ... });
//   // later frames: req->is_done(), req->error(), req->text()

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class HttpRequest {
public:
    using Callback = std::function<void(HttpRequest&)>;

    const std::string& method() const { return method_; }
    /// The address without its query and fragment, safe to show or log.
    const std::string& safe_url() const { return safe_url_; }

    bool is_done() const { return done_; }
    /// True once done when the transfer failed or the server answered outside 200..299.
    bool is_error() const { return done_ && !error_.empty(); }
    /// "" on success; else why: "HTTP 404", "Couldn't connect to server", ...
    const std::string& error() const { return error_; }
    /// True once done when no whole answer arrived: refused, cut off mid-body, timed out
    /// (also after the headers), over the size cap, cancelled. `status()` may still show
    /// what the headers said; the body is then empty.
    bool transport_failed() const { return done_ && transport_failed_; }
    /// The HTTP status (0 when no answer came).
    int status() const { return status_; }
    /// The body as received (also for 4xx/5xx answers).
    std::string_view text() const { return body_; }
    /// Moves the body out (text() is empty afterwards): a large answer handed to a worker uncopied.
    std::string take_text() { return std::move(body_); }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
    }
    /// Download progress 0..1; readable while the request runs (0 while the size is unknown).
    float progress() const { return done_ ? 1.0f : progress_.load(std::memory_order_relaxed); }

private:
    friend class Http;
    std::string method_;
    std::string safe_url_;
    Callback on_done_;
    bool done_ = false;
    std::string error_;
    int status_ = 0;
    bool transport_failed_ = false;
    std::string body_;
    std::atomic<float> progress_{0.0f};
};

struct HttpOptions {
    long connect_timeout_ms = 10000;
    long total_timeout_ms = 30000;
    std::size_t max_body_bytes = 32u << 20;  // larger answers are cut off with an error
    int max_redirects = 5;
    std::string redirect_protocols = "http,https";  // where a redirect may lead
    std::string ca_file;  // "" : the system's certificates
    std::string user_agent = "Overrun/1.0";
};

class Http : public System {
public:
    explicit Http(World& world);
    ~Http() override;  // stops the worker; unfinished requests end as "cancelled"
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    /// Used for requests started afterwards.
    HttpOptions& options() { return options_; }

    std::shared_ptr<HttpRequest> get(std::string_view url, HttpRequest::Callback on_done = {});
    /// With limits of its own (a size cap fitted to what the answer is).
    std::shared_ptr<HttpRequest> get(std::string_view url, const HttpOptions& options,
                                     HttpRequest::Callback on_done = {});
    std::shared_ptr<HttpRequest> post(std::string_view url, std::string body, std::string content_type,
                                      HttpRequest::Callback on_done = {});
    /// Requests started and not yet handed over.
    std::size_t pending() const { return in_flight_; }

    void run(Phase phase) override;

    /// scheme://host[:port]/path of `url`: the query, fragment and any user:password are dropped.
    static std::string safe_url(std::string_view url);

    struct Worker;

private:
    std::shared_ptr<HttpRequest> start(std::string method, std::string_view url, std::string body,
                                       std::string content_type, HttpRequest::Callback on_done,
                                       const HttpOptions& options);

    HttpOptions options_;
    std::unique_ptr<Worker> worker_;
    std::size_t in_flight_ = 0;
};

/// On the current world's client.
inline std::shared_ptr<HttpRequest> http_get(std::string_view url, HttpRequest::Callback on_done = {}) {
    return World::current().system<Http>().get(url, std::move(on_done));
}

/// Media a server listed (its address already passed remote_media_refusal): redirects
/// may lead to https only (http stays allowed from a loopback address, for tests).
std::shared_ptr<HttpRequest> http_get_media(std::string_view url, std::size_t max_body_bytes,
                                            HttpRequest::Callback on_done = {});

/// On the current world's client, with the client's options but a body cap of `max_body_bytes`.
inline std::shared_ptr<HttpRequest> http_get(std::string_view url, std::size_t max_body_bytes,
                                             HttpRequest::Callback on_done = {}) {
    Http& http = World::current().system<Http>();
    HttpOptions o = http.options();
    o.max_body_bytes = std::min(o.max_body_bytes, max_body_bytes);
    return http.get(url, o, std::move(on_done));
}

}  // namespace engine
