// The menus against a hostile publisher on loopback: videos that drip, stall or stop
// halfway, media of any protocol, images whose header claims a huge picture, answers far
// over any sensible size or nested thousands deep, a descriptor listing forty games.
// Whatever the server does, no main-thread frame may stall, nothing outside https (or
// loopback http) is opened, and the media cache stays within its bounds.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "content/menu/menu_scenes.h"
#include "engine/platform/prefs.h"
#include "engine/video/video_player.h"
#include "game/common/profile_keys.h"
#include "server/CrossPromoUtils.h"
#include "server/CrossPromotion.h"
#include "server/CrossPromotionServer.h"
#include "tests/engine/video/test_clip.h"
#include "tests/server/server_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest frame allowed while the server misbehaves: well above a busy test machine's
// hiccups, well below the faults this suite guards against (0.8 s to a frozen game).
// Sanitizer builds run slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kFrameBudget = 0.5;
#else
constexpr double kFrameBudget = 0.25;
#endif

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The longest main-thread frame seen in this suite, printed at the end.
double g_longest_frame = 0.0;
std::string g_longest_where;

// A server on raw sockets: each path is a behaviour that owns the connection, so it can
// drip, stall or cut off the way no well-behaved server library would.
class RawServer {
public:
    using Behaviour = std::function<void(int fd, const std::atomic<bool>& stop)>;

    RawServer() {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_fd_, 64);
        socklen_t len = sizeof a;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        accept_thread_ = std::thread([this] { accept_loop(); });
    }
    ~RawServer() {
        stop_ = true;
        accept_thread_.join();
        ::close(listen_fd_);
        std::lock_guard l(m_);
        for (auto& t : conns_) t.join();
    }
    void on(const std::string& path, Behaviour b) {
        std::lock_guard l(m_);
        routes_[path] = std::move(b);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    int connections() const { return connections_; }

    // Sends all of `data` unless stopped or the peer left; false then.
    static bool send_all(int fd, std::string_view data) {
        while (!data.empty()) {
            ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Sleeps `ms`, waking early when stopped; false when stopped.
    static bool nap(const std::atomic<bool>& stop, int ms) {
        for (int i = 0; i < ms / 5 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !stop;
    }

private:
    void accept_loop() {
        while (!stop_) {
            pollfd p{listen_fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections_;
            std::lock_guard l(m_);
            conns_.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        std::string path;
        if (auto sp = request.find(' '); sp != std::string::npos)
            path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
        path = path.substr(0, path.find('?'));
        Behaviour b;
        {
            std::lock_guard l(m_);
            if (auto it = routes_.find(path); it != routes_.end()) b = it->second;
        }
        if (b) b(fd, stop_);
        else send_all(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        ::close(fd);
    }

    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread accept_thread_;
    std::mutex m_;
    std::map<std::string, Behaviour> routes_;
    std::vector<std::thread> conns_;
};

constexpr const char* kStreamHead = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\n\r\n";

// Headers, then one byte every 50 ms for as long as anyone listens (up to 30 s).
RawServer::Behaviour drip(std::string first = {}) {
    return [first](int fd, const std::atomic<bool>& stop) {
        if (!RawServer::send_all(fd, kStreamHead) || !RawServer::send_all(fd, first)) return;
        for (int i = 0; i < 600 && RawServer::nap(stop, 50); ++i)
            if (!RawServer::send_all(fd, "\0")) return;
    };
}
// Reads the request and never answers (up to 30 s).
RawServer::Behaviour stall() {
    return [](int, const std::atomic<bool>& stop) { RawServer::nap(stop, 30000); };
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A valid grey PNG of w x h pixels, all black: tiny on the wire, huge once decoded.
std::string black_png(int w, int h) {
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        std::string body = type + data;
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
    };
    std::string ihdr = be32(static_cast<std::uint32_t>(w)) + be32(static_cast<std::uint32_t>(h)) +
                       std::string("\x08\x00\x00\x00\x00", 5);
    z_stream z{};
    deflateInit(&z, 9);
    std::string row(static_cast<std::size_t>(w) + 1, '\0');  // filter byte 0, then black
    std::string idat;
    std::vector<unsigned char> out(1 << 16);
    for (int y = 0; y <= h; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = y < h ? static_cast<uInt>(row.size()) : 0;
        int flush = y < h ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00"
    "\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x0c\x10\x0a\x00\x1f"
    "\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73);

class HostileServerTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        data_dir_ = std::filesystem::path(dir) / "tables";
        std::filesystem::create_directories(data_dir_);
        ::setenv("OVERRUN_DATA_DIR", data_dir_.c_str(), 1);
        set_descriptor_url(http.url("/cp/GeneralCrossPromotion.json"));
        descriptor = R"({"Version":1,"AppsList-Android":[]})";
        more_games = R"({"AppList":[]})";
        http.server.Get("/cp/GeneralCrossPromotion.json", [this](const httplib::Request&, httplib::Response& r) {
            std::lock_guard l(answers_);
            r.set_content(descriptor, "application/json");
        });
        http.server.Get("/api/MoreGameLink/get", [this](const httplib::Request&, httplib::Response& r) {
            std::lock_guard l(answers_);
            r.set_content(more_games, "application/json");
        });
        http.server.Get("/api/VideoStats/get",
                        [](const httplib::Request&, httplib::Response& r) { r.set_content("{}", "application/json"); });
        content::register_menu_scenes(world);
        engine::Prefs::install(store_.get());
        game::profile::set_int(game::profile::kMissionId, 3);  // a returning player stays at the menus
    }
    void TearDown() override {
        ::unsetenv("OVERRUN_DATA_DIR");
        engine::Prefs::install(nullptr);
        ServerFixture::TearDown();
        std::printf("[ hostile  ] longest main-thread frame so far: %.1f ms (%s)\n", g_longest_frame * 1000.0,
                    g_longest_where.c_str());
    }
    void set_descriptor_url(const std::string& url) {
        std::ofstream(data_dir_ / "links.json")
            << R"({"developerPage":"https://dev.example","privacyPolicy":"https://privacy.example",
                  "crossPromotionDescriptor":")" + url + R"("})";
    }
    // One frame, timed: the time the main thread spent in it, whatever the server does.
    void frame() {
        auto t = Clock::now();
        world.run_frames(1);
        double s = seconds_since(t);
        worst = std::max(worst, s);
        if (s > g_longest_frame) {
            g_longest_frame = s;
            g_longest_where = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool until(const std::function<bool()>& pred, double max_seconds) {
        auto t = Clock::now();
        while (!pred() && seconds_since(t) < max_seconds) frame();
        return pred();
    }
    void for_seconds(double s) {
        auto t = Clock::now();
        while (seconds_since(t) < s) frame();
    }
    engine::GameObject* live(const std::string& name) {
        for (auto& o : world.objects())
            if (!o->destroy_pending() && o->name() == name) return o.get();
        return nullptr;
    }
    engine::VideoPlayer* player_of(const std::string& slot) {
        engine::GameObject* g = live(slot);
        return g ? g->get_component<engine::VideoPlayer>() : nullptr;
    }
    unsigned texture_of(const std::string& name) {
        engine::GameObject* g = live(name);
        auto* r = g ? g->get_component<engine::RawImage>() : nullptr;
        return r ? r->texture : 0;
    }
    // The menus, loaded the way the game loads them: at the end of a frame.
    void open_menus() {
        ASSERT_TRUE(world.scenes().load_scene("UI_Screen"));
        frame();
        worst = 0.0;  // building the menus is not the server's doing
    }
    void serve_more_games(const std::string& list) {
        std::lock_guard l(answers_);
        more_games = list;
    }
    void serve_descriptor(const std::string& d) {
        std::lock_guard l(answers_);
        descriptor = d;
    }
    std::size_t media_files() {
        std::size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir)) {
            std::string f = e.path().filename().string();
            n += f.rfind("CP", 0) == 0 && f != "GeneralCrossPromotion.json";
        }
        return n;
    }
    std::uintmax_t media_bytes() {
        std::uintmax_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir)) {
            std::string f = e.path().filename().string();
            if (f.rfind("CP", 0) == 0 && f != "GeneralCrossPromotion.json") n += e.file_size();
        }
        return n;
    }

    RawServer raw;
    double worst = 0.0;
    std::mutex answers_;
    std::string descriptor, more_games;
    std::filesystem::path data_dir_;
    std::unique_ptr<engine::PreferenceStore> store_ = engine::PreferenceStore::in_memory();
};

std::string video_list(const std::vector<std::string>& urls) {
    std::string items;
    for (std::size_t i = 0; i < urls.size(); ++i)
        items += std::string(i ? "," : "") + R"({"CustomName":"Game )" + std::to_string(i) +
                 R"(","GameLinkURL":"com.pub.g)" + std::to_string(i) + R"(","SkipVideoURL":false,"VideoURL":")" +
                 urls[i] + R"("})";
    return R"({"AppList":[)" + items + "]}";
}

// The server row's videos drip a byte at a time, never answer, or stop halfway through a
// real clip. The menus keep running, leaving them never waits for a video still opening,
// and each player gives up in bounded time.
TEST_F(HostileServerTest, VideosThatDripStallOrStopHalfwayNeverHoldAFrame) {
    const std::filesystem::path clip = std::filesystem::path(dir) / "long.avi";
    ASSERT_TRUE(test_clips::encode_clip(clip.string(), 60));
    const std::string bytes = read_file(clip);
    raw.on("/drip.mp4", drip());
    raw.on("/stall.mp4", stall());
    const std::size_t movi = bytes.find("movi");  // the headers, then about a third of the frames
    ASSERT_NE(movi, std::string::npos);
    raw.on("/halfway.avi", drip(bytes.substr(0, movi + (bytes.size() - movi) / 3)));
    serve_more_games(video_list({raw.url("/drip.mp4"), raw.url("/stall.mp4"), raw.url("/halfway.avi")}));
    open_menus();
    ASSERT_TRUE(until([&] { return raw.connections() >= 3; }, 5.0)) << raw.connections();

    // Leaving the menus while the players are still opening.
    ASSERT_TRUE(player_of("ServerGameSlot_0")->is_preparing());
    ASSERT_TRUE(player_of("ServerGameSlot_1")->is_preparing());
    ASSERT_TRUE(world.scenes().load_scene("UI_Screen"));
    auto t = Clock::now();
    frame();
    const double change = seconds_since(t);
    EXPECT_LT(change, 1.0) << "the scene change waited for a video";
    std::printf("[ hostile  ] scene change with videos opening: %.1f ms\n", change * 1000.0);

    // The new menus ask again. The clip cut off after a third plays into the part that
    // never comes; the frames go on.
    worst = 0.0;
    engine::VideoPlayer* dripping = player_of("ServerGameSlot_0");
    engine::VideoPlayer* stalled = player_of("ServerGameSlot_1");
    engine::VideoPlayer* halfway = player_of("ServerGameSlot_2");
    ASSERT_TRUE(dripping && stalled && halfway);
    ASSERT_TRUE(dripping->is_preparing() && stalled->is_preparing());
    auto asked = Clock::now();
    ASSERT_TRUE(until([&] { return halfway->is_playing(); }, 5.0)) << [&] {
        std::string all;
        for (auto& l : cap.lines()) all += l.text + "\n";
        return all;
    }();
    for_seconds(3.0);
    EXPECT_GT(halfway->time(), 1.0);
    EXPECT_LT(worst, kFrameBudget) << "a frame waited for the server";

    // Each player opening gives up within its deadline, and says so.
    EXPECT_TRUE(until([&] { return !dripping->is_preparing() && !stalled->is_preparing(); },
                      dripping->open_timeout + 2.0 - seconds_since(asked)));
    EXPECT_FALSE(dripping->is_prepared());
    EXPECT_FALSE(stalled->is_prepared());
    EXPECT_GE(cap.count("gave up (no answer in time)"), 2);
    EXPECT_LT(worst, kFrameBudget);
}

// Media a server lists may be anything; only https (loopback http here) is ever fetched
// or opened, and each refusal is a log line.
TEST_F(HostileServerTest, MediaOfAnyOtherProtocolOrPathIsRefused) {
    const std::string fifo = (std::filesystem::path(dir) / "video.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string ftp = "ftp://127.0.0.1:" + std::to_string(raw.port()) + "/v.mp4";
    const std::vector<std::string> refused = {"file:///etc/passwd", "/etc/passwd", fifo, ftp,
                                              "http://publisher.overrun.example/v.mp4", "concat:/etc/passwd|/etc/hosts"};
    serve_more_games(video_list({refused[0], refused[1], refused[2]}));
    std::string apps;
    for (std::size_t i = 0; i < refused.size(); ++i)
        apps += std::string(i ? "," : "") + R"({"AppTitle":"G)" + std::to_string(i) + R"(","VideoURL":")" +
                refused[i] + R"(","IconURL":")" + refused[(i + 1) % refused.size()] + R"(","LoadingImageURL":")" +
                (i < 3 ? refused[(i + 2) % refused.size()] : std::string("-")) + R"(","Id":"com.pub.g)" +
                std::to_string(i) + R"("})";
    // Six games: all of them fit in the cache's game count, so every address is tried.
    serve_descriptor(R"({"Version":1,"AppsList-Android":[)" + apps + "]}");
    open_menus();
    ASSERT_TRUE(until([&] { return cap.count("CrossPromotionServer: video") >= 3; }, 5.0));
    // Three server videos; six descriptor videos, three pictures and three icons (a game
    // whose picture failed leaves its icon for the next run).
    ASSERT_TRUE(until([&] { return cap.count("refused") >= 3 + 6 + 3 + 3; }, 5.0)) << cap.count("refused");
    for_seconds(0.3);
    for (int s = 0; s < 3; ++s) {
        engine::VideoPlayer* p = player_of("ServerGameSlot_" + std::to_string(s));
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->is_preparing() || p->is_prepared()) << s;
    }
    EXPECT_EQ(raw.connections(), 0) << "the ftp address was contacted";
    EXPECT_EQ(media_files(), 0u) << "something was fetched";
    EXPECT_TRUE(cap.contains("file:///etc/passwd refused: the file: protocol is refused"));
    EXPECT_TRUE(cap.contains("refused: a local path, not an https address"));
    EXPECT_TRUE(cap.contains("plain http is refused"));
    EXPECT_LT(worst, kFrameBudget);
    // Nothing may still be reading the FIFO: a writer would find a reader waiting.
    int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_LT(w, 0) << "the FIFO was opened";
    if (w >= 0) ::close(w);
}

// Icons and promotional art whose header claims 16000 x 16000 pixels (a few hundred KB
// on the wire) are refused before decoding; real ones still show.
TEST_F(HostileServerTest, ImagesOverTheSizeLimitAreRefusedBeforeDecoding) {
    const std::string huge = black_png(16000, 16000);
    ASSERT_LT(huge.size(), CrossPromoUtils::kMaxIconBytes);
    http.server.Get("/huge.png", [&](const httplib::Request&, httplib::Response& r) { r.set_content(huge, "image/png"); });
    http.server.Get("/small.png", [&](const httplib::Request&, httplib::Response& r) { r.set_content(kPng, "image/png"); });
    serve_more_games(R"({"AppList":[{"CustomName":"Huge","GameLinkURL":"com.pub.huge","SkipVideoURL":true,"IconURL":")" +
                     http.url("/huge.png") + R"("}]})");
    serve_descriptor(R"({"Version":1,"AppsList-Android":[{"AppTitle":"Big Art","VideoURL":"-","IconURL":")" +
                     http.url("/small.png") + R"(","LoadingImageURL":")" + http.url("/huge.png") +
                     R"(","Id":"com.pub.bigart","AccountName":"Pub"}]})");
    open_menus();
    ASSERT_TRUE(until([] { return engine::DataFiles::folder().exists("CPServerIcon_0.png"); }, 5.0));
    ASSERT_TRUE(until([] { return engine::DataFiles::folder().exists("CPPromo_0.png"); }, 5.0));
    // The menus built again show the server's cached icon: refused.
    ASSERT_TRUE(world.scenes().load_scene("UI_Screen"));
    frame();
    ASSERT_TRUE(until([&] { return cap.contains("CPServerIcon_0.png refused"); }, 5.0));
    EXPECT_TRUE(cap.contains("image of 16000 x 16000 pixels is over the limit of 2048 x 2048"));
    EXPECT_EQ(texture_of("ServerGameIcon_0"), 0u);
    // The loading panel: the real icon shows, the huge promotional picture does not.
    worst = 0.0;
    ASSERT_TRUE(until([&] { return texture_of("MoreGamesIcon_0") != 0; }, 5.0));
    live("LoadingScreen")->set_active(true);
    ASSERT_TRUE(until([&] { return texture_of("LoadingPromoIcon") != 0; }, 5.0));
    ASSERT_TRUE(until([&] { return cap.contains("CPPromo_0.png refused"); }, 5.0));
    EXPECT_EQ(texture_of("LoadingPromoImage"), 0u);
    EXPECT_LT(worst, kFrameBudget);
}

// Answers far over what each is for are cut off; nesting past the limit is refused
// before parsing; neither costs a frame, and the game goes on with what it had.
TEST_F(HostileServerTest, OversizedAndDeeplyNestedAnswersAreRefused) {
    std::string big = R"({"AppList":[)";
    while (big.size() < (26u << 20))
        big += R"({"CustomName":"Padding padding padding padding","GameLinkURL":"com.pub.pad","SkipVideoURL":true},)";
    big += R"({"CustomName":"Last"}]})";
    const std::string nested = std::string(60000, '[') + std::string(60000, ']');
    http.server.Get("/api/GameInfo/getdata", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"UserApp":)" + nested + "}", "application/json");
    });
    http.server.Get("/api/PlacementData/get", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"Placement":{"x":)" + std::string(40, '[') + std::string(40, ']') + "}}", "application/json");
    });
    serve_more_games(big);
    serve_descriptor(std::string(R"({"Version":1,"AppsList-Android":[)") + std::string(10u << 20, ' ') + "]}");
    open_menus();
    ASSERT_TRUE(until([&] { return cap.count("larger than the limit") >= 2; }, 10.0));
    ASSERT_TRUE(until([&] { return cap.count("nested deeper than 32 levels") >= 2; }, 10.0));
    for_seconds(0.5);
    EXPECT_GE(cap.count("larger than the limit of"), 2) << "the list and the descriptor";
    EXPECT_FALSE(Root::Instance && Root::Instance->AppList) << "an oversized list was read";
    EXPECT_FALSE(Root::Instance && Root::Instance->UserApp);
    EXPECT_LT(worst, kFrameBudget);
}

// A descriptor listing forty games, each with a video, an icon and a picture: only the
// first games are fetched, and the cache never passes its file and byte bounds.
TEST_F(HostileServerTest, AFortyGameDescriptorKeepsTheMediaCacheBounded) {
    const std::string video(3u << 20, 'v');
    http.server.Get(R"(/m/(video|icon|promo)(\d+))", [&](const httplib::Request& q, httplib::Response& r) {
        r.set_content(q.matches[1] == "video" ? video : kPng, q.matches[1] == "video" ? "video/mp4" : "image/png");
    });
    // Stale media of an earlier list, older than anything fetched now.
    auto& folder = engine::DataFiles::folder();
    for (int i = 0; i < 40; ++i) {
        std::string name = "CPServerIcon_" + std::to_string(i) + ".png";
        ASSERT_TRUE(folder.write_text(name, std::string(200u << 10, 'x')));
        std::filesystem::last_write_time(folder.file(name),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
    std::string apps;
    for (int i = 0; i < 40; ++i) {
        std::string n = std::to_string(i);
        apps += std::string(i ? "," : "") + R"({"AppTitle":"G)" + n + R"(","VideoURL":")" + http.url("/m/video" + n) +
                R"(","IconURL":")" + http.url("/m/icon" + n) + R"(","LoadingImageURL":")" + http.url("/m/promo" + n) +
                R"(","Id":"com.pub.g)" + n + R"("})";
    }
    serve_descriptor(R"({"Version":1,"AppsList-Android":[)" + apps + "]}");
    open_menus();
    const std::string last = "CPVideo_" + std::to_string(CrossPromoUtils::kMaxGames - 1) + ".mp4";
    ASSERT_TRUE(until([&] { return folder.exists(last) && folder.exists("CPIcon_5.png"); }, 20.0));
    for_seconds(1.0);
    engine::wait_for_background(5000);
    EXPECT_FALSE(folder.exists("CPVideo_" + std::to_string(CrossPromoUtils::kMaxGames) + ".mp4"));
    EXPECT_LE(media_files(), CrossPromoUtils::kMaxCacheFiles);
    EXPECT_LE(media_bytes(), CrossPromoUtils::kMaxCacheBytes);
    // The oldest went first: every game fetched now is still there.
    for (int i = 0; i < CrossPromoUtils::kMaxGames; ++i) {
        EXPECT_TRUE(folder.exists("CPIcon_" + std::to_string(i) + ".png")) << i;
        EXPECT_TRUE(folder.exists("CPPromo_" + std::to_string(i) + ".png")) << i;
    }
    EXPECT_FALSE(folder.exists("CPServerIcon_0.png"));
    EXPECT_LT(worst, kFrameBudget);
}

// A cache over its bounds from an earlier run is trimmed at start, even when nothing new is
// fetched.
TEST_F(HostileServerTest, ACacheOverItsBoundsIsTrimmedAtStart) {
    auto& folder = engine::DataFiles::folder();
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(folder.write_text("CPServerIcon_" + std::to_string(i) + ".png", "x"));
    open_menus();
    ASSERT_TRUE(until([&] { return media_files() <= CrossPromoUtils::kMaxCacheFiles; }, 5.0)) << media_files();
    EXPECT_LT(worst, kFrameBudget);
}

}  // namespace
