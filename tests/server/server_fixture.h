/*
 * Runs an HTTP server on loopback in its own thread and gives each test a new temporary data
 * folder, an engine world and a log capture. Handlers record requests on the server's thread,
 * while the test steps the world frame by frame and reads copies of them under the same mutex.
 * SetUp fills process-wide settings that components read, so derived fixtures call it before
 * adding anything of their own.
 */
#pragma once
// A publisher server on loopback and a world with a fresh data folder.
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/background.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/system.h"
#include "server/PublisherConfig.h"
#include "server/Root.h"

struct LoopbackServer {
    LoopbackServer() {
        // Each connection closes after one request, so no idle connection keeps a server thread
        // busy when the server is stopped.
        server.set_keep_alive_max_count(1);
        // The system picks a free port. Binding before the thread starts means url() has the right
        // port from the beginning.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server.stop();
        // Joined after stop() has ended the listening call; destroying a thread that is still
        // joinable would terminate the program.
        thread.join();
    }
    std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    void log_request(const httplib::Request& r) {
        std::lock_guard<std::mutex> l(m);
        seen.push_back(r);
    }
    std::vector<httplib::Request> requests() {
        std::lock_guard<std::mutex> l(m);
        return seen;
    }
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex m;
    std::vector<httplib::Request> seen;
};

class ServerFixture : public ::testing::Test {
protected:
    static constexpr const char* kKey = "K3yK3yK3yK3yK3yK3yK3yK3";
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array.
        char t[] = "/tmp/overrun-server-XXXXXX";
        ASSERT_TRUE(mkdtemp(t));
        dir = t;
        std::string err;
        auto f = engine::DataFolder::open(dir, &err);
        ASSERT_TRUE(f) << err;
        engine::DataFiles::install(*f);
        PublisherConfig::reset();
        PublisherConfig::set_base_url(http.url());
        PublisherConfig::set_api_key(kKey);
        PublisherConfig::set_store_url("https://store.example");
        Root::Instance = std::make_shared<Root>();
        engine::log::set_terminal(false);
        // The sandbox may have no default route; loopback is all these tests need.
        engine::Application::set_reachability_override(engine::Reachability::ViaLocalArea);
    }
    void TearDown() override {
        engine::log::set_terminal(true);
        engine::Application::set_reachability_override(std::nullopt);
        engine::wait_for_background(5000);  // downloads still being written into the folder
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The condition is checked before each frame and once more at the end. The short sleep gives
    // the network threads real time to answer between frames.
    bool run_until(const std::function<bool()>& pred, int max_frames = 1500) {
        for (int i = 0; i < max_frames && !pred(); ++i) {
            world.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    void run_for(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void expect_key_never_logged() {
        for (const auto& l : cap.lines()) EXPECT_EQ(l.text.find(kKey), std::string::npos) << l.text;
    }
    // Members are destroyed in reverse order, so the server outlives the world and its components.
    LoopbackServer http;
    engine::World world;
    engine::log::Capture cap;
    std::string dir;
};
