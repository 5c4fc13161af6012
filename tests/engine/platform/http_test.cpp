// The HTTP client against a real server on loopback.
#include <httplib.h>  // built with OpenSSL support by Debian (see cpp-httplib.pc)

#include "engine/platform/http.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "temp_dir.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A server on a thread; handlers that wait watch `stopping` so teardown is quick.
struct TestServer {
    // Binding happens before the thread starts, so `port` is already known when url() is first
    // used. The wait for is_running() makes sure the listen loop is up before a test sends
    // requests or the destructor calls stop().
    explicit TestServer(std::unique_ptr<httplib::Server> s) : server(std::move(s)) {
        // One request per connection: an idle kept-alive client would hold stop() for 5 s.
        server->set_keep_alive_max_count(1);
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(1ms);
    }
    // The order matters: the flag lets waiting handlers return early, stop() ends the listen loop,
    // and only then can join() finish.
    ~TestServer() {
        stopping = true;
        server->stop();
        thread.join();
    }
    // The host is the numeric address, which is also what the test certificate names for the https
    // case.
    std::string url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }
    std::unique_ptr<httplib::Server> server;
    int port = 0;
    std::thread thread;
    // Handlers keep a pointer to this flag. The destructor joins the thread in its body, before
    // any member is destroyed.
    std::atomic<bool> stopping{false};
};

// Routes that wait keep the `stopping` pointer, so the flag must outlive the server's handling of
// requests.
void add_routes(httplib::Server& s, const std::atomic<bool>* stopping) {
    s.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
        r.status = 404;
        r.set_content("no such thing", "text/plain");
    });
    s.Get("/boom", [](const httplib::Request&, httplib::Response& r) {
        r.status = 500;
        r.set_content("broke", "text/plain");
    });
    s.Get("/slow", [stopping](const httplib::Request&, httplib::Response& r) {
        // Waits up to 60 x 50 ms = 3 s, well past the 300 ms limit the failure test sets, unless
        // teardown begins first.
        for (int i = 0; i < 60 && !*stopping; ++i) std::this_thread::sleep_for(50ms);
        r.set_content("late", "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& r) {
        // 1 MiB with its length announced in the headers, so a client can see that it is too large
        // before reading the body.
        r.set_content(std::string(1 << 20, 'b'), "application/octet-stream");
    });
    s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& r) {
        // The same 1 MiB as 64 chunks of 16384 bytes, but with no length in the headers, so the
        // limit can only be enforced by counting what arrives.
        r.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= (1u << 20)) {
                sink.done();
                return true;
            }
            std::string chunk(16384, 'c');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    // 64 KiB in four pieces with pauses, with a length, so progress can be watched.
    s.Get("/trickle", [stopping](const httplib::Request&, httplib::Response& r) {
        // The provider is called again with a growing offset until 65536 bytes are sent. The pause
        // comes before the second, third and fourth pieces, about 240 ms in all, which leaves time
        // to see progress between 0 and 1.
        r.set_content_provider(65536, "application/octet-stream",
                               [stopping](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0 && !*stopping) std::this_thread::sleep_for(80ms);
            std::string piece(16384, 't');
            return sink.write(piece.data(), piece.size());
        });
    });
    // A length is promised, half the body comes, then the connection closes.
    s.Get("/cut", [](const httplib::Request&, httplib::Response& r) {
        // The first call sends 2048 of the 4096 bytes; the next comes with offset 2048 and returns
        // false, which makes the server drop the connection.
        r.set_content_provider(4096, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) return false;
            std::string half(2048, '{');
            return sink.write(half.data(), half.size());
        });
    });
    // The headers (status 200) arrive, then nothing until long after the time-out.
    s.Get("/stall", [stopping](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(64, "application/json", [stopping](size_t, size_t, httplib::DataSink& sink) {
            // Up to 30 x 50 ms = 1.5 s of silence after the headers, against a 300 ms limit in the
            // failure test.
            for (int i = 0; i < 30 && !*stopping; ++i) std::this_thread::sleep_for(50ms);
            std::string rest(64, ' ');
            return sink.write(rest.data(), rest.size());
        });
    });
    s.Get("/hop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/ok"); });
    // Redirects to itself without end, so only a limit on redirects in the client stops it.
    s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
    s.Get("/to-ftp", [](const httplib::Request& q, httplib::Response& r) {
        // Points back at this server's own port, where something does listen, so the expected
        // error has to come from the scheme and not from a refused connection.
        r.set_redirect("ftp://127.0.0.1:" + std::to_string(q.local_port) + "/ok");
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
    s.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
        // Type and body come back joined by "|", so one comparison checks both.
        r.set_content(q.get_header_value("Content-Type") + "|" + q.body, "text/plain");
    });
}

// A port with nothing listening on it.
int closed_port() {
    // Port 0 in the zeroed address lets the system pick a free port, and getsockname() reads back
    // which one. The socket is closed without ever listening, so a connection to that port is
    // refused.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A proxy set in the developer's environment could otherwise take the requests away from
        // the loopback server.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
        log::set_terminal(false);
    }
    void TearDown() override { log::set_terminal(true); }

    // Steps frames until the request is handed over (or 5 s pass); false on time-out.
    bool run_until_done(World& w, const std::shared_ptr<HttpRequest>& r) {
        auto until = Clock::now() + 5s;
        while (!r->is_done() && Clock::now() < until) {
            w.run_frames(1);
            std::this_thread::sleep_for(1ms);
        }
        return r->is_done();
    }

    World world;
    // A reference into `world`, so `world` must stay declared before it.
    Http& http = world.system<Http>();
};

TEST_F(HttpTest, SuccessArrivesOnlyThroughALaterFrameOnTheMainThread) {
    auto plain = std::make_unique<httplib::Server>();
    TestServer server(std::move(plain));
    add_routes(*server.server, &server.stopping);

    int calls = 0;
    std::thread::id called_on;
    // The callback captures locals by reference, which holds because the request is handed over
    // before the test ends.
    auto r = http.get(server.url("/ok"), [&](HttpRequest& req) {
        ++calls;
        called_on = std::this_thread::get_id();
        EXPECT_TRUE(req.is_done());
    });
    // A request counts as pending until its hand-over, not until its answer arrives, so this drops
    // to 0 only after frames have run.
    EXPECT_EQ(http.pending(), 1u);
    std::this_thread::sleep_for(200ms);  // the answer is surely in by now, but no frame ran
    EXPECT_FALSE(r->is_done());
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(run_until_done(world, r));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(called_on, std::this_thread::get_id());
    EXPECT_FALSE(r->is_error());
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->text(), "hello");
    ASSERT_EQ(r->bytes().size(), 5u);
    EXPECT_EQ(r->bytes()[0], 'h');
    EXPECT_EQ(r->progress(), 1.0f);
    EXPECT_EQ(http.pending(), 0u);
    world.run_frames(3);
    EXPECT_EQ(calls, 1);  // handed over once

    // Redirects within http are followed; POST carries its body and type.
    auto hop = http.get(server.url("/hop"));
    auto post = http.post(server.url("/echo"), "{\"a\":1}", "application/json");
    // The frames run while waiting for one request also advance the other, so the second wait may
    // return at once.
    ASSERT_TRUE(run_until_done(world, hop));
    ASSERT_TRUE(run_until_done(world, post));
    EXPECT_EQ(hop->text(), "hello");
    EXPECT_EQ(post->text(), "application/json|{\"a\":1}");
}

TEST_F(HttpTest, FailuresBecomeErrorTextForTheCaller) {
    TestServer server(std::make_unique<httplib::Server>());
    add_routes(*server.server, &server.stopping);
    // The two 1 MiB bodies exceed this limit, while the bodies of the other routes used here fit
    // within it.
    http.options().max_body_bytes = 65536;

    struct Case {
        std::string url;
        // -1 means the status is not checked, for cases that fail after an answer may already have
        // begun.
        int status;
        const char* error_part;
        const char* body;
        bool transport = true;  // no whole answer arrived
    };
    // "onnect" matches the word with either a capital or a small first letter. An empty error part
    // matches any text, so those cases rest on is_error() and the remaining checks. Only the 404
    // and 500 answers arrive whole, so only they keep their body and are not transport failures.
    const Case cases[] = {
        {server.url("/missing"), 404, "HTTP 404", "no such thing", false},
        {server.url("/boom"), 500, "HTTP 500", "broke", false},
        {"http://127.0.0.1:" + std::to_string(closed_port()) + "/ok", 0, "onnect", ""},
        {server.url("/slow"), 0, "timed out", ""},
        {server.url("/stall"), -1, "timed out", ""},
        {server.url("/cut"), -1, "", ""},
        {server.url("/big"), -1, "larger than the limit of 65536 bytes", ""},
        {server.url("/big-chunked"), -1, "larger than the limit of 65536 bytes", ""},
        {server.url("/to-ftp"), -1, "ftp", ""},
        {server.url("/to-file"), -1, "file", ""},
        {server.url("/loop"), -1, "redirect", ""},
        {"file:///etc/passwd", 0, "file", ""},
        {"not a url", 0, "", ""},
    };
    std::vector<std::shared_ptr<HttpRequest>> reqs;
    // Sized in full before the first request, since the callbacks write into it by index.
    std::vector<int> calls(std::size(cases), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Options are taken when a request starts: only the slow one gets a short limit.
        bool slow = cases[i].url.ends_with("/slow") || cases[i].url.ends_with("/stall");
        http.options().total_timeout_ms = slow ? 300 : 10000;
        reqs.push_back(http.get(cases[i].url, [&calls, i](HttpRequest&) { ++calls[i]; }));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.url);
        // Requests may finish in any order; one handed over during an earlier wait is already done
        // when its turn comes.
        ASSERT_TRUE(run_until_done(world, reqs[i]));
        const HttpRequest& r = *reqs[i];
        EXPECT_TRUE(r.is_error());
        EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
        if (c.status >= 0) {
            EXPECT_EQ(r.status(), c.status);
        }
        EXPECT_EQ(r.text(), c.body);
        EXPECT_EQ(r.transport_failed(), c.transport);
        EXPECT_EQ(calls[i], 1);
    }
}

TEST_F(HttpTest, ProgressIsVisibleWhileTheBodyArrives) {
    TestServer server(std::make_unique<httplib::Server>());
    add_routes(*server.server, &server.stopping);
    auto r = http.get(server.url("/trickle"));
    // Stays at -1 if no value strictly between 0 and 1 is seen, which makes the check below fail.
    float seen_between = -1.0f;
    auto until = Clock::now() + 5s;
    while (!r->is_done() && Clock::now() < until) {
        // Progress is read before the hand-over, so it has to be updated while the request is
        // still running.
        float p = r->progress();
        if (p > 0.0f && p < 1.0f) seen_between = p;
        world.run_frames(1);
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(r->is_done());
    EXPECT_GT(seen_between, 0.0f);
    EXPECT_EQ(r->bytes().size(), 65536u);
}

TEST_F(HttpTest, QueryIsNeverLogged) {
    TestServer server(std::make_unique<httplib::Server>());
    add_routes(*server.server, &server.stopping);
    log::Capture capture;
    // Covers both kinds of failure, an HTTP error status and a refused connection, since each
    // produces its own error text and log lines.
    auto r = http.get(server.url("/missing?key=SECRET123&x=1"));
    auto refused = http.get("http://127.0.0.1:" + std::to_string(closed_port()) + "/a?key=SECRET123");
    ASSERT_TRUE(run_until_done(world, r));
    ASSERT_TRUE(run_until_done(world, refused));
    EXPECT_EQ(capture.count("SECRET123"), 0);
    // The address without its query must still be logged exactly once, so an empty log would not
    // pass.
    EXPECT_EQ(capture.count(server.url("/missing")), 1);
    EXPECT_EQ(r->error().find("SECRET123"), std::string::npos);
    EXPECT_EQ(r->safe_url(), server.url("/missing"));

    // User info, query and fragment are dropped, while the port and path stay. The next check has
    // the query directly after the host, with no path to mark where the host ends.
    EXPECT_EQ(Http::safe_url("https://user:pw@api.x.test:8443/api/GameInfo/getdata?key=K#top"),
              "https://api.x.test:8443/api/GameInfo/getdata");
    EXPECT_EQ(Http::safe_url("https://x.test?key=K"), "https://x.test");
}

TEST(HttpShutdown, DestroyingTheWorldStopsTheWorkerPromptly) {
    TestServer server(std::make_unique<httplib::Server>());
    add_routes(*server.server, &server.stopping);
    std::shared_ptr<HttpRequest> r;
    bool called = false;
    auto start = Clock::now();
    {
        // The inner scope destroys the world while the request is still in flight; the shared
        // pointer outside keeps the request readable afterwards.
        World w;
        r = w.system<Http>().get(server.url("/slow"), [&](HttpRequest&) { called = true; });
        w.run_frames(2);
    }
    // The route would answer only after about 3 s, and the server is not stopping yet, so
    // finishing within 1 s shows the request was cancelled and not waited for.
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_TRUE(r->is_done());
    EXPECT_NE(r->error().find("cancelled"), std::string::npos);
    // Cancelling marks the request done with an error but does not run its callback.
    EXPECT_FALSE(called);
}

// ---- HTTPS: a self-signed certificate is refused unless it is the configured CA.

void make_self_signed(const std::filesystem::path& cert, const std::filesystem::path& key) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x = X509_new();
    // The stored value 2 means X.509 version 3, which certificate extensions require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Valid from one minute ago until an hour from now, so it can be used at once.
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Using the subject as issuer is what makes the certificate self-signed. The name is copied,
    // so the CN entry has to be added first.
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    // Clients check a numeric host against an IP entry in the alternative names, so the CN alone
    // would not do. CA:TRUE lets the same certificate serve as the configured CA.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // The certificate takes its own copy of the extension, so this one is freed right after;
        // -1 appends it at the end.
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above.
    X509_sign(x, pkey, EVP_sha256());
    FILE* f = fopen(cert.c_str(), "w");
    PEM_write_X509(f, x);
    fclose(f);
    f = fopen(key.c_str(), "w");
    // No cipher is given, so the key is written unencrypted and the server can load it without a
    // password.
    PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(f);
    X509_free(x);
    EVP_PKEY_free(pkey);
}

TEST_F(HttpTest, HttpsVerifiesTheCertificate) {
    test::TempDir dir;
    make_self_signed(dir / "cert.pem", dir / "key.pem");
    // The constructor reads both files, so they have to be written beforehand; is_valid() then
    // tells whether they loaded.
    auto tls = std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    ASSERT_TRUE(tls->is_valid());
    TestServer server(std::move(tls));
    add_routes(*server.server, &server.stopping);

    // With no CA configured, verification must fail during the handshake, so the error names the
    // certificate and no body is handed over.
    auto untrusted = http.get(server.url("/ok", "https"));
    ASSERT_TRUE(run_until_done(world, untrusted));
    EXPECT_TRUE(untrusted->is_error());
    EXPECT_NE(untrusted->error().find("certificate"), std::string::npos) << untrusted->error();
    EXPECT_EQ(untrusted->text(), "");

    // Options are taken when a request starts, so this affects only the next one. The server and
    // its certificate are unchanged; the configured CA alone turns refusal into success.
    http.options().ca_file = (dir / "cert.pem").string();
    auto trusted = http.get(server.url("/ok", "https"));
    ASSERT_TRUE(run_until_done(world, trusted));
    EXPECT_EQ(trusted->error(), "");
    EXPECT_EQ(trusted->text(), "hello");
}

}  // namespace
}  // namespace engine
