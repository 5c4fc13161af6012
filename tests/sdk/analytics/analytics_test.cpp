// The analytics stand-ins write one JSON object per line into the data folder.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/event_reporter.h"

namespace an = sdk::analytics;
using nlohmann::json;

namespace {

// Checks what the analytics classes write by reading their files back from the data folder. Events
// go in through static calls, and file_lines() parses the file into one JSON value per line, which
// the tests compare with the lists kept in memory. A missing file gives an empty list, so "nothing
// written yet" needs no special case, while a malformed line makes the parser throw and fails the
// test. State lives in the classes and on disk rather than in the fixture, so both are cleared
// before each test.
std::vector<json> file_lines(const char* name) {
    std::vector<json> out;
    auto text = engine::DataFiles::folder().read_text(name);
    if (!text) return out;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

class AnalyticsFiles : public ::testing::Test {
protected:
    // Resetting the classes is not enough: a reset leaves the files in place and later events are
    // appended to them, so lines from an earlier test would upset the counts.
    void SetUp() override {
        engine::log::set_terminal(false);
        an::Analytics::reset();
        an::EventReporter::reset();
        engine::DataFiles::folder().remove(an::Analytics::kFileName);
        engine::DataFiles::folder().remove(an::EventReporter::kFileName);
    }
    void TearDown() override { engine::log::set_terminal(true); }
};

TEST_F(AnalyticsFiles, EachKindWritesItsFields) {
    an::Analytics::initialize();
    an::Analytics::custom_event("Play_Button");
    // The type of the third argument picks the field: the number 0 is written as "score", while
    // the string "12.5" in the next call becomes "progression02" and leaves "score" out.
    an::Analytics::progression_event(an::ProgressionStatus::Fail, "Failed_Level_3", 0);
    an::Analytics::progression_event(an::ProgressionStatus::Complete, "Boss", "12.5");
    an::Analytics::resource_event(an::ResourceFlowType::Sink, "VirtualCurrency", 100.0f, "FreeCash", "");
    an::Analytics::business_event("USD", 3, "IAP Purchase", "offer_1", "Remove Ads \"pack\"");
    an::Analytics::ad_event(an::AdAction::RewardReceived, an::AdType::RewardedVideo, "admob", "");

    auto lines = file_lines(an::Analytics::kFileName);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]["category"], "design");
    EXPECT_EQ(lines[0]["event_id"], "Play_Button");
    EXPECT_EQ(lines[1]["status"], "Fail");
    EXPECT_EQ(lines[1]["progression01"], "Failed_Level_3");
    EXPECT_EQ(lines[1]["score"], 0);
    EXPECT_EQ(lines[2]["progression02"], "12.5");
    EXPECT_FALSE(lines[2].contains("score"));
    EXPECT_EQ(lines[3]["flow"], "Sink");
    EXPECT_EQ(lines[3]["amount"], 100.0);
    // An empty item id is still written as a field, not dropped.
    EXPECT_EQ(lines[3]["item_id"], "");
    EXPECT_EQ(lines[4]["cart_type"], "Remove Ads \"pack\"");  // quotes survive the line format
    EXPECT_EQ(lines[5]["action"], "RewardReceived");
    EXPECT_EQ(lines[5]["ad_type"], "RewardedVideo");
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["seq"], static_cast<int>(i) + 1);
    EXPECT_EQ(an::Analytics::events().size(), 6u);
}

// An event sent before initialize() is listed in memory at once but reaches the file only when
// initialize() runs, ahead of anything sent later.
TEST_F(AnalyticsFiles, EventsBeforeInitialiseWaitAndKeepTheirOrder) {
    an::Analytics::custom_event("early");
    EXPECT_TRUE(file_lines(an::Analytics::kFileName).empty());
    ASSERT_EQ(an::Analytics::events().size(), 1u);
    an::Analytics::initialize();
    an::Analytics::custom_event("late");
    auto lines = file_lines(an::Analytics::kFileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event_id"], "early");
    EXPECT_EQ(lines[1]["event_id"], "late");
}

// A long session keeps only a short history in memory; every event is in the file. A game
// that never initialises holds a bounded number.
TEST_F(AnalyticsFiles, MemoryHoldsABoundedHistoryWhileTheFileHoldsEverything) {
    // Ten more than the queue holds: the oldest ten give way. Numbers are given when an event is
    // made, not when it is written, so the first line in the file carries 11 and the gap shows the
    // loss.
    for (std::size_t i = 0; i < an::Analytics::kMaxWaiting + 10; ++i) an::Analytics::custom_event("early");
    EXPECT_EQ(an::Analytics::waiting(), an::Analytics::kMaxWaiting);
    an::Analytics::initialize();
    EXPECT_EQ(an::Analytics::waiting(), 0u);
    for (int i = 0; i < 3000; ++i) an::Analytics::custom_event("late_" + std::to_string(i));
    EXPECT_EQ(an::Analytics::events().size(), an::Analytics::kRecentEvents);
    EXPECT_NE(an::Analytics::events().back().json.find("late_2999"), std::string::npos);
    auto lines = file_lines(an::Analytics::kFileName);
    // The queue's full content plus the 3000 later events: the limit on recent events trims the
    // list in memory, not the file.
    ASSERT_EQ(lines.size(), an::Analytics::kMaxWaiting + 3000);
    EXPECT_EQ(lines.front()["seq"], 11);  // the ten oldest waiting ones were dropped
    EXPECT_EQ(lines.back()["event_id"], "late_2999");

    // The reporter has the same split: all 1000 lines reach the file, while sent() keeps only the
    // latest kRecentSent, ending with the newest.
    for (int i = 0; i < 1000; ++i) an::EventReporter::report_event("sent_" + std::to_string(i));
    an::EventReporter::send_events_buffer();
    EXPECT_EQ(an::EventReporter::sent().size(), an::EventReporter::kRecentSent);
    EXPECT_EQ(an::EventReporter::sent().back(), "sent_999");
    EXPECT_EQ(file_lines(an::EventReporter::kFileName).size(), 1000u);
}

// The reset stands for a restart: it clears the state in memory, and the next initialize() must
// continue the existing file, so "a" stays as the first line.
TEST_F(AnalyticsFiles, LinesAreAppendedNotReplaced) {
    an::Analytics::initialize();
    an::Analytics::custom_event("a");
    an::Analytics::reset();  // a new run of the game
    an::Analytics::initialize();
    an::Analytics::custom_event("b");
    auto lines = file_lines(an::Analytics::kFileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event_id"], "b");
}

// Reported events collect in pending() and touch no file until send_events_buffer() writes them in
// order and moves them to sent(). Emptying the buffer there is what makes a second send harmless.
TEST_F(AnalyticsFiles, ReporterWritesOnlyWhenTheBufferIsSent) {
    an::EventReporter::report_event("Game_Pause_Home");
    an::EventReporter::report_event("Start_Level_2");
    EXPECT_TRUE(file_lines(an::EventReporter::kFileName).empty());
    EXPECT_EQ(an::EventReporter::pending().size(), 2u);
    an::EventReporter::send_events_buffer();
    auto lines = file_lines(an::EventReporter::kFileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "Game_Pause_Home");
    EXPECT_EQ(lines[1]["event"], "Start_Level_2");
    EXPECT_TRUE(an::EventReporter::pending().empty());
    EXPECT_EQ(an::EventReporter::sent().size(), 2u);
    an::EventReporter::send_events_buffer();  // nothing new: nothing written twice
    EXPECT_EQ(file_lines(an::EventReporter::kFileName).size(), 2u);
}

}  // namespace
