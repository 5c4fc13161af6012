#pragma once
// PublisherConfig: where the publisher's server and the store live, and the API key.
// The key is a deployment secret: it comes from OVERRUN_API_KEY or the config file
// ($XDG_CONFIG_HOME/overrun/publisher.json, else ~/.config/overrun/publisher.json,
// keys "url", "key", "store"), never from the program, and is never written to the log.
// The base address comes from --publisher-url, then OVERRUN_PUBLISHER_URL, then the
// file, then kDefaultBaseUrl.

#include <filesystem>
#include <string>
#include <string_view>

class PublisherConfig {
public:
    /// A reserved name that never resolves: without configuration the requests fail
    /// fast as network errors and the ad fallbacks run.
    static constexpr std::string_view kDefaultBaseUrl = "https://publisher.overrun.example";
    static constexpr std::string_view kDefaultStoreUrl = "https://play.google.com";

    /// Reads the environment and the config file (`file` empty: the default place).
    /// Later calls read again; set_* values given before are kept.
    static void load(const std::filesystem::path& file = {});

    static const std::string& base_url();
    static const std::string& api_key();
    static const std::string& store_url();

    /// --publisher-url; also for tests. A trailing "/" is dropped.
    static void set_base_url(std::string url);
    static void set_api_key(std::string key);
    static void set_store_url(std::string url);
    /// Back to nothing set (tests).
    static void reset();

    static std::filesystem::path default_file();
};
