#pragma once
// Stand-in for the game-analytics service: custom, progression, resource, business and
// ad events. Each event becomes one JSON object per line in "analytics/events.jsonl" in
// the data folder as it is sent; only the last few stay in memory, for inspection. Events
// sent before initialise() wait in memory (a bounded number, the oldest dropped first) and
// are written, in order, when it runs.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::analytics {

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlowType { Source, Sink };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Loaded };
enum class AdType { Banner, Interstitial, RewardedVideo };

const char* name_of(ProgressionStatus s);  // "Start", "Complete", "Fail"
const char* name_of(ResourceFlowType f);   // "Source", "Sink"
const char* name_of(AdAction a);           // "Clicked", "Show", "FailedShow", "RewardReceived", "Loaded"
const char* name_of(AdType t);             // "Banner", "Interstitial", "RewardedVideo"

struct AnalyticsEvent {
    std::string category;  // "design", "progression", "resource", "business", "ads"
    std::string json;      // the line as written
};

namespace Analytics {
inline constexpr const char* kFileName = "analytics/events.jsonl";
inline constexpr std::size_t kRecentEvents = 256;
inline constexpr std::size_t kMaxWaiting = 4096;

void initialize();
bool is_initialized();

void custom_event(std::string_view eventName);
void progression_event(ProgressionStatus status, std::string_view progression01);
void progression_event(ProgressionStatus status, std::string_view progression01, int score);
void progression_event(ProgressionStatus status, std::string_view progression01, std::string_view progression02);
void resource_event(ResourceFlowType flow, std::string_view currency, float amount, std::string_view itemType,
                    std::string_view itemId);
void business_event(std::string_view currency, int amount, std::string_view itemType, std::string_view itemId,
                    std::string_view cartType);
void ad_event(AdAction action, AdType type, std::string_view sdkName, std::string_view placement);

/// The last kRecentEvents events, in order (also those still waiting for initialize()).
const std::vector<AnalyticsEvent>& events();
/// Events held until initialize().
std::size_t waiting();
/// Forgets the events and the initialisation; for tests.
void reset();
}  // namespace Analytics

}  // namespace sdk::analytics
