// A stand-in for the publisher's server on loopback, for scenarios on the real executable.
//   publisher_server FIXTURES LOG [ANSWER=FILE]...
// Serves the ad configuration, account, placement, more-games and statistics answers and
// the cross-promotion descriptor with its media from the files in FIXTURES ("{BASE}" in a
// JSON file becomes this server's address), appends every request's path and query to LOG,
// one a line, and prints "port N" once it listens. ANSWER=FILE answers with another file
// ("PlacementData.json=PlacementTimed.json"). Runs until killed.
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string with_base(std::string text, const std::string& base) {
    for (std::size_t at; (at = text.find("{BASE}")) != std::string::npos;) text.replace(at, 6, base);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: publisher_server FIXTURES LOG [ANSWER=FILE]...\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::map<std::string, std::string> answers;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        const auto eq = a.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "publisher_server: expected ANSWER=FILE, got '%s'\n", argv[i]);
            return 2;
        }
        answers[a.substr(0, eq)] = a.substr(eq + 1);
    }
    std::ofstream log(argv[2], std::ios::app);
    std::mutex log_mutex;

    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    server.set_logger([&](const httplib::Request& q, const httplib::Response&) {
        std::string line = q.path;
        char sep = '?';
        for (const auto& [k, v] : q.params) {
            line += sep + k + "=" + v;
            sep = '&';
        }
        std::lock_guard<std::mutex> l(log_mutex);
        log << line << '\n';
        log.flush();
    });
    auto json = [&](const std::string& answer) {
        const std::string file = answers.count(answer) ? answers[answer] : answer;
        return [&, file](const httplib::Request&, httplib::Response& r) {
            const std::string body = read_file(dir + "/" + file);
            if (body.empty()) {
                r.status = 404;
                return;
            }
            r.set_content(with_base(body, base), "application/json");
        };
    };
    server.Get("/api/GameInfo/getdata", json("getdata.json"));
    server.Get("/api/Account/GetDetail", json("GetDetail.json"));
    server.Get("/api/PlacementData/get", json("PlacementData.json"));
    server.Get("/api/MoreGameLink/get", json("MoreGameLink.json"));
    server.Get("/api/VideoStats/get", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("{}", "application/json");
    });
    server.Get("/cp/GeneralCrossPromotion.json", json("GeneralCrossPromotion.json"));
    server.Get(R"(/cp/([A-Za-z0-9_]+\.png))", [&](const httplib::Request& q, httplib::Response& r) {
        const std::string body = read_file(dir + "/" + q.matches[1].str());
        if (body.empty()) {
            r.status = 404;
            return;
        }
        r.set_content(body, "image/png");
    });
    std::cout << "port " << port << std::endl;
    server.listen_after_bind();
    return 0;
}
