/*
 * Runs HTTP transfers with libcurl on a background thread and hands the results back on the main
 * thread. A request becomes a Job that moves from the incoming queue to the worker's active list,
 * then to the finished queue; run() empties it into its HttpRequest in the Background phase and
 * fires the callback there. The mutex covers the two queues both threads use, while progress is
 * written straight into the request as an atomic. The thread, and with it libcurl, starts with the
 * first request. Shutdown joins the thread before anything it used is freed.
 */
#include "engine/platform/http.h"

#include <curl/curl.h>
#if OVERRUN_CURL_ON_DEMAND
#include <dlfcn.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/remote_media.h"

namespace engine {
namespace {

// libcurl and the TLS and name libraries under it are a quarter of the libraries a run
// would load at start-up; on the desktop it is loaded with the first request instead.
#define OVERRUN_CURL_FUNCTIONS(X)                                                                  \
    X(global_init) X(multi_init) X(multi_cleanup) X(multi_wakeup) X(multi_remove_handle)           \
    X(easy_cleanup) X(slist_free_all) X(easy_init) X(easy_setopt) X(slist_append)                 \
    X(multi_add_handle) X(easy_getinfo) X(easy_strerror) X(multi_perform) X(multi_info_read)       \
    X(multi_poll)

// One pointer per listed function, typed from the curl header through decltype. Calls go through
// this table, so a newly used curl function must be added to the list above.
struct CurlApi {
#define OVERRUN_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
    OVERRUN_CURL_FUNCTIONS(OVERRUN_CURL_POINTER)
#undef OVERRUN_CURL_POINTER
    bool ok = false;
    std::string error;  // why it could not load
};

CurlApi load_curl() {
    CurlApi a;
#if OVERRUN_CURL_ON_DEMAND
    const char* lib = "libcurl.so.4";
    // The handle is not closed after a successful load, because the pointers in the table must
    // stay valid for the rest of the run.
    void* h = dlopen(lib, RTLD_LAZY | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        a.error = std::string("cannot load ") + lib + (why ? std::string(": ") + why : std::string());
        return a;
    }
// The name is pasted after the prefix, so global_init looks up curl_global_init. The first missing
// symbol returns early with ok still false and the later pointers null, so ok must be checked
// before any call.
#define OVERRUN_CURL_LOOKUP(name)                                                     \
    a.name = reinterpret_cast<decltype(&::curl_##name)>(dlsym(h, "curl_" #name));    \
    if (!a.name) {                                                                    \
        a.error = std::string("no curl_") + #name + " in " + lib;                     \
        return a;                                                                     \
    }
    OVERRUN_CURL_FUNCTIONS(OVERRUN_CURL_LOOKUP)
#undef OVERRUN_CURL_LOOKUP
#else
#define OVERRUN_CURL_LINKED(name) a.name = &::curl_##name;
    OVERRUN_CURL_FUNCTIONS(OVERRUN_CURL_LINKED)
#undef OVERRUN_CURL_LINKED
#endif
    a.ok = true;
    return a;
}

const CurlApi& cu() {
    // Initialised once, even when threads race here. A failed load is remembered as well: later
    // requests get the same error and the library is not tried again.
    static const CurlApi api = load_curl();
    return api;
}

// Everything one transfer needs. libcurl keeps raw pointers into it (error buffer, body, callback
// data), so a Job must stay at one address while its transfer lives; the queues therefore move
// unique_ptrs and not Jobs.
struct Job {
    std::shared_ptr<HttpRequest> request;  // the worker touches only `progress`
    // Points into `request`, whose shared_ptr keeps the target alive even if the caller drops its
    // own.
    std::atomic<float>* progress = nullptr;
    std::string url;
    std::string method;
    std::string body;  // POST payload
    std::string content_type;
    HttpOptions options;

    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    bool too_big = false;
    const std::atomic<bool>* stopping = nullptr;

    // Results, handed to the request on the main thread.
    std::string received;
    // A long, because curl_easy_getinfo writes the response code through a long pointer.
    long status = 0;
    std::string error;
    bool transport_failed = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
    auto* job = static_cast<Job*>(user);
    std::size_t bytes = size * n;
    // The limit itself is allowed: with a limit of 10 and 8 bytes received, a chunk of 2 is kept
    // and a chunk of 3 stops the transfer. The flag lets conclude() tell this abort from other
    // write errors.
    if (job->received.size() + bytes > job->options.max_body_bytes) {
        job->too_big = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    job->received.append(data, bytes);
    return bytes;
}

int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* job = static_cast<Job*>(user);
    // The total is 0 while the length is unknown; progress then keeps its last value, and the
    // division is skipped.
    if (dltotal > 0) {
        float p = static_cast<float>(static_cast<double>(dlnow) / static_cast<double>(dltotal));
        job->progress->store(std::clamp(p, 0.0f, 1.0f), std::memory_order_relaxed);
    }
    // Lets shutdown() cut a running transfer short instead of waiting for it to end.
    return job->stopping->load(std::memory_order_relaxed) ? 1 : 0;  // nonzero aborts
}

// The query of `url` must not leak into text that may be logged.
std::string scrub(std::string text, std::string_view url) {
    std::size_t q = url.find('?');
    if (q == std::string_view::npos) return text;
    std::string_view query = url.substr(q + 1);
    std::size_t hash = query.find('#');
    // Without a fragment `hash` is npos and the whole rest is kept; k=1#top leaves k=1.
    query = query.substr(0, hash);
    // A URL ending in a bare '?' has an empty query, which find() would match in every text.
    if (query.empty()) return text;
    for (std::size_t at; (at = text.find(query)) != std::string::npos;) text.replace(at, query.size(), "...");
    return text;
}

// libcurl's global setup has to come before its other calls; the once flag covers several workers
// starting in one process.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { cu().global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Owns the thread, the curl multi handle and every Job not yet handed back. Only the worker thread
// drives transfers; other threads may do no more than queue a job and wake it, until shutdown()
// has joined it.
struct Http::Worker {
    std::mutex mutex;
    std::vector<std::unique_ptr<Job>> incoming;  // guarded
    std::vector<std::unique_ptr<Job>> finished;  // guarded
    std::vector<std::unique_ptr<Job>> handing;   // main thread only; swapped with `finished`
    std::vector<std::unique_ptr<Job>> active;    // worker thread only (until joined)
    std::atomic<bool> stopping{false};
    CURLM* multi = nullptr;  // set by the thread, guarded until then
    std::condition_variable woken;  // for a thread without libcurl
    std::thread thread;

    // The thread opens libcurl itself: the first request does not wait for it to load.
    Worker() {
        thread = std::thread([this] {
            if (open()) loop();
            else fail_all();
        });
    }

    ~Worker() {
        shutdown();
        if (multi) cu().multi_cleanup(multi);
    }

    // Runs on the worker thread. `ok` is tested first because the function pointers may be null
    // otherwise. The handle is published under the lock, since push() and shutdown() read it from
    // the main thread.
    bool open() {
        if (!cu().ok) return false;
        init_curl_once();
        CURLM* m = cu().multi_init();
        std::lock_guard lock(mutex);
        multi = m;
        return m != nullptr;
    }

    // Stops the thread and drops every transfer; safe to call twice.
    void shutdown() {
        if (!thread.joinable()) return;
        {
            std::lock_guard lock(mutex);
            // Set under the lock so that fail_all() cannot test the flag, miss the notification
            // and then sleep for good. The wakeup does the same job for a thread inside
            // multi_poll.
            stopping = true;
            if (multi) cu().multi_wakeup(multi);
        }
        woken.notify_all();
        thread.join();
        // Only safe to touch after the join. Queued and finished jobs hold no curl handles, so the
        // active ones are enough. They stay in the list for ~Http to mark as cancelled, and must
        // be off the multi handle before ~Worker cleans it up.
        for (auto& j : active) release(*j);
    }

    void push(std::unique_ptr<Job> job) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(job));
            // Before the thread has its handle it takes the queue at its first turn anyway.
            if (multi) cu().multi_wakeup(multi);
        }
        // Both wake-ups are sent because the thread may be in loop(), which sleeps in multi_poll,
        // or in fail_all(), which sleeps on the condition variable.
        woken.notify_all();
    }

    // Without libcurl every request fails, saying why.
    void fail_all() {
        const std::string why = cu().ok ? std::string("could not start the transfers") : cu().error;
        std::unique_lock lock(mutex);
        // The queue is emptied before each wait, so jobs pushed before the thread got here are not
        // missed. A spurious wake-up just finds nothing to do.
        while (!stopping) {
            for (auto& j : incoming) {
                j->error = why;
                j->transport_failed = true;
                finished.push_back(std::move(j));
            }
            incoming.clear();
            woken.wait(lock);
        }
    }

    // Order matters: the handle leaves the multi before it is destroyed, and the header list is
    // freed last because the handle refers to it. Pointers are nulled, so a second call does
    // nothing; a job whose configure() failed early is accepted too.
    void release(Job& j) {
        if (j.easy) {
            cu().multi_remove_handle(multi, j.easy);
            cu().easy_cleanup(j.easy);
            j.easy = nullptr;
        }
        cu().slist_free_all(j.headers);
        j.headers = nullptr;
    }

    // Builds the curl handle on the worker thread and adds it to the multi. On false the job may
    // be half set up, and loop() releases it and reports the error.
    bool configure(Job& j) {
        CURL* e = cu().easy_init();
        if (!e) {
            j.error = "could not create a transfer";
            return false;
        }
        j.easy = e;
        j.stopping = &stopping;
        const HttpOptions& o = j.options;
        cu().easy_setopt(e, CURLOPT_PRIVATE, &j);
        cu().easy_setopt(e, CURLOPT_URL, j.url.c_str());
        cu().easy_setopt(e, CURLOPT_ERRORBUFFER, j.errbuf);
        // Keeps libcurl from using signals for timeouts, which would not work in a program with
        // several threads.
        cu().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        cu().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirect targets have their own protocol list, so a request can be stricter about where
        // it is sent on than about where it starts.
        cu().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, o.redirect_protocols.c_str());
        cu().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        cu().easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(o.max_redirects));
        cu().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 demands that the certificate's name matches the host.
        cu().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!o.ca_file.empty()) cu().easy_setopt(e, CURLOPT_CAINFO, o.ca_file.c_str());
        cu().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, o.connect_timeout_ms);
        cu().easy_setopt(e, CURLOPT_TIMEOUT_MS, o.total_timeout_ms);
        // Can refuse an answer by its declared length; on_body() still counts the bytes for
        // answers that declare none.
        cu().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.max_body_bytes));
        cu().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        cu().easy_setopt(e, CURLOPT_USERAGENT, o.user_agent.c_str());
        cu().easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
        cu().easy_setopt(e, CURLOPT_WRITEDATA, &j);
        // libcurl calls the progress function only with this switched off; without it neither
        // progress nor the abort on shutdown would work.
        cu().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        cu().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
        cu().easy_setopt(e, CURLOPT_XFERINFODATA, &j);
        if (j.method == "POST") {
            cu().easy_setopt(e, CURLOPT_POST, 1L);
            // libcurl does not copy this buffer, so `body` must stay unchanged until the handle is
            // released. The explicit size lets it contain NUL bytes.
            cu().easy_setopt(e, CURLOPT_POSTFIELDS, j.body.data());
            cu().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(j.body.size()));
            if (!j.content_type.empty()) {
                j.headers = cu().slist_append(j.headers, ("Content-Type: " + j.content_type).c_str());
                cu().easy_setopt(e, CURLOPT_HTTPHEADER, j.headers);
            }
        }
        if (cu().multi_add_handle(multi, e) != CURLM_OK) {
            j.error = "could not start the transfer";
            return false;
        }
        return true;
    }

    // Turns curl's result into error text. Size is tested first, since an abort by on_body()
    // arrives as a plain write error. A 404 gives "HTTP 404" with transport_failed false, while a
    // timeout sets it true; a 204 leaves the error empty.
    void conclude(Job& j, CURLcode rc) {
        cu().easy_getinfo(j.easy, CURLINFO_RESPONSE_CODE, &j.status);
        if (j.too_big || rc == CURLE_FILESIZE_EXCEEDED) {
            j.error = str("answer larger than the limit of ", j.options.max_body_bytes, " bytes");
            j.received.clear();
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            j.error = str("timed out (", j.errbuf[0] ? j.errbuf : cu().easy_strerror(rc), ")");
        } else if (rc != CURLE_OK) {
            j.error = j.errbuf[0] ? j.errbuf : cu().easy_strerror(rc);
        } else if (j.status < 200 || j.status > 299) {
            j.error = str("HTTP ", j.status);
        }
        // A body cut off by a transport failure would only mislead; an error answer's body is kept.
        if (rc != CURLE_OK || j.too_big) {
            j.received.clear();
            j.transport_failed = true;
        }
        // curl's messages may quote the URL, and run() logs this text.
        j.error = scrub(std::move(j.error), j.url);
    }

    void finish(std::unique_ptr<Job> job) {
        std::lock_guard lock(mutex);
        finished.push_back(std::move(job));
    }

    void loop() {
        std::vector<std::unique_ptr<Job>> fresh;
        while (!stopping) {
            {
                std::lock_guard lock(mutex);
                // Takes the whole queue in one swap, so the lock is not held while transfers are
                // configured.
                fresh.swap(incoming);
            }
            for (auto& j : fresh) {
                if (configure(*j)) {
                    active.push_back(std::move(j));
                } else {
                    j->transport_failed = true;
                    release(*j);
                    finish(std::move(j));
                }
            }
            fresh.clear();

            int running = 0;
            cu().multi_perform(multi, &running);
            int left = 0;
            // Drains every completion of this turn. The result must be read before release(),
            // because the message does not survive removing its handle.
            while (CURLMsg* m = cu().multi_info_read(multi, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(active.begin(), active.end(), [&](auto& j) { return j->easy == m->easy_handle; });
                if (it == active.end()) continue;
                std::unique_ptr<Job> j = std::move(*it);
                active.erase(it);
                conclude(*j, m->data.result);
                release(*j);
                finish(std::move(j));
            }
            // Sleeps until there is socket activity, a wakeup or one second has passed. A wakeup
            // sent before this call is remembered and makes it return at once, so a job pushed
            // since the swap does not wait.
            cu().multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
};

Http::Http(World& world) { world.subscribe(Phase::Background, this); }

// Callers may still hold their requests, so each one not yet handed back is closed as a failure,
// even if its transfer had finished. Callbacks are dropped without being called, which also frees
// what they captured. The worker is joined first, so the lists need no lock.
Http::~Http() {
    if (!worker_) return;
    worker_->shutdown();
    for (auto* list : {&worker_->active, &worker_->incoming, &worker_->finished, &worker_->handing}) {
        for (auto& j : *list) {
            HttpRequest& r = *j->request;
            r.done_ = true;
            r.transport_failed_ = true;
            r.error_ = "cancelled: the HTTP client was shut down";
            r.on_done_ = nullptr;
        }
    }
    worker_.reset();
}

std::shared_ptr<HttpRequest> Http::get(std::string_view url, HttpRequest::Callback on_done) {
    return start("GET", url, {}, {}, std::move(on_done), options_);
}

std::shared_ptr<HttpRequest> Http::get(std::string_view url, const HttpOptions& options,
                                       HttpRequest::Callback on_done) {
    return start("GET", url, {}, {}, std::move(on_done), options);
}

std::shared_ptr<HttpRequest> Http::post(std::string_view url, std::string body, std::string content_type,
                                        HttpRequest::Callback on_done) {
    return start("POST", url, std::move(body), std::move(content_type), std::move(on_done), options_);
}

// Returns at once; even an immediate failure is reported later through run(), so the callback
// cannot fire before the caller has the request.
std::shared_ptr<HttpRequest> Http::start(std::string method, std::string_view url, std::string body,
                                         std::string content_type, HttpRequest::Callback on_done,
                                         const HttpOptions& options) {
    auto req = std::make_shared<HttpRequest>();
    req->method_ = method;
    // The request keeps only the shortened URL for logging; the full one goes into the job.
    req->safe_url_ = safe_url(url);
    req->on_done_ = std::move(on_done);

    auto job = std::make_unique<Job>();
    job->request = req;
    job->progress = &req->progress_;
    job->url = std::string(url);
    job->method = std::move(method);
    job->body = std::move(body);
    job->content_type = std::move(content_type);
    job->options = options;
    if (!worker_) worker_ = std::make_unique<Worker>();
    ++in_flight_;
    worker_->push(std::move(job));
    return req;
}

void Http::run(Phase phase) {
    if (phase != Phase::Background || !worker_) return;
    auto& w = *worker_;
    {
        std::lock_guard lock(w.mutex);
        if (w.finished.empty()) return;
        // Taken out under the lock but processed without it: a callback that starts a request
        // calls push(), which locks the same mutex.
        w.handing.swap(w.finished);
    }
    // Index loop: a callback may start new requests (they go to `incoming`, not here).
    for (std::size_t i = 0; i < w.handing.size(); ++i) {
        std::unique_ptr<Job> j = std::move(w.handing[i]);
        std::shared_ptr<HttpRequest> r = j->request;
        r->status_ = static_cast<int>(j->status);
        r->body_ = std::move(j->received);
        r->error_ = std::move(j->error);
        r->transport_failed_ = j->transport_failed;
        r->done_ = true;
        // Counted down before the callback, so the callback sees the count without its own
        // request.
        --in_flight_;
        if (!r->error_.empty()) log::warning(str("http: ", r->method_, " ", r->safe_url_, " failed: ", r->error_));
        j.reset();  // dropped here, on the main thread
        if (r->on_done_) {
            // Moved out first, so the closure is destroyed after this one call. A callback that
            // captured its own request would otherwise keep it alive for good.
            auto cb = std::move(r->on_done_);
            r->on_done_ = nullptr;
            cb(*r);
        }
    }
    w.handing.clear();
}

std::shared_ptr<HttpRequest> http_get_media(std::string_view url, std::size_t max_body_bytes,
                                            HttpRequest::Callback on_done) {
    Http& http = World::current().system<Http>();
    HttpOptions o = http.options();
    // A caller can only tighten the client's limit: with 8 MB set there, asking for 2 gives 2 and
    // asking for 20 gives 8. The options are a copy, so other requests are unaffected.
    o.max_body_bytes = std::min(o.max_body_bytes, max_body_bytes);
    o.redirect_protocols = is_loopback_http(url) ? "http,https" : "https";
    return http.get(url, o, std::move(on_done));
}

std::string Http::safe_url(std::string_view url) {
    std::string_view scheme;
    std::string_view rest = url;
    if (auto p = url.find("://"); p != std::string_view::npos) {
        scheme = url.substr(0, p);
        rest = url.substr(p + 3);
    }
    // The query and fragment go first, so a '/' or '@' inside them cannot shift the host split
    // below: user:pw@host/a?k=1 becomes user:pw@host/a, then host/a.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string_view host = rest.substr(0, rest.find('/'));
    std::string_view path = rest.substr(host.size());
    if (auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    std::string out;
    if (!scheme.empty()) out = str(scheme, "://");
    out += host;
    out += path;
    return out;
}

}  // namespace engine
