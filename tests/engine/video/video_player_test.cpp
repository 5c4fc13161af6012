// The video player on a tiny clip encoded here with FFmpeg's MJPEG encoder.
#include "engine/video/video_player.h"


#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/engine/video/test_clip.h"

namespace engine {
namespace {

using test_clips::encode_clip;

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char t[] = "/tmp/overrun-video-XXXXXX";
        ASSERT_TRUE(mkdtemp(t));
        dir = t;
        clip = dir + "/clip.avi";
        ASSERT_TRUE(encode_clip(clip, 6));
        player = GameObject::create("video")->add_component<VideoPlayer>();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Frames until `pred`, giving the background prepare real time to finish.
    bool run_until(const std::function<bool()>& pred, int max_frames = 600) {
        for (int i = 0; i < max_frames && !pred(); ++i) {
            world.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }

    World world;
    std::string dir, clip;
    VideoPlayer* player = nullptr;
};

TEST_F(VideoPlayerTest, PreparesPlaysFramesInOrderAndReportsTheEnd) {
    int prepared = 0, ended = 0;
    player->prepare_completed().add_listener([&](VideoPlayer&) { ++prepared; });
    player->loop_point_reached().add_listener([&](VideoPlayer&) { ++ended; });
    player->url = clip;
    player->prepare();
    ASSERT_TRUE(run_until([&] { return player->is_prepared(); }));
    EXPECT_EQ(prepared, 1);
    ASSERT_TRUE(player->texture());
    EXPECT_EQ(player->texture()->width(), 32);
    EXPECT_EQ(player->texture()->height(), 16);
    EXPECT_NE(player->texture_handle(), 0u);
    Vec4 first = player->texture()->pixel(5, 5);
    EXPECT_GT(first.x, 0.8f);  // red
    EXPECT_LT(first.y, 0.3f);

    player->play();
    ASSERT_TRUE(run_until([&] { return player->time() > 0.05; }));
    Vec4 second = player->texture()->pixel(5, 5);
    EXPECT_GT(second.y, 0.6f);  // green
    EXPECT_LT(second.x, 0.3f);

    ASSERT_TRUE(run_until([&] { return ended > 0; }));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(player->is_playing());
}

TEST_F(VideoPlayerTest, LoopsWhenTheEndHandlerStopsAndPreparesAgain) {
    // The cross-promotion's handlers: end -> stop + prepare, prepared -> play.
    int ended = 0;
    player->loop_point_reached().add_listener([&](VideoPlayer& p) {
        ++ended;
        p.stop();
        p.prepare();
    });
    player->prepare_completed().add_listener([](VideoPlayer& p) { p.play(); });
    player->source = VideoPlayer::Source::Clip;
    player->clip = std::make_shared<VideoClip>(VideoClip{clip});
    player->prepare();
    ASSERT_TRUE(run_until([&] { return ended >= 2; }, 1200));
    EXPECT_TRUE(run_until([&] { return player->is_playing(); }));
}

// A player reused for another game (the loading panel on its next visit) must show the
// new video, whether the old one had finished preparing or was still on its way.
TEST_F(VideoPlayerTest, ANewSourceReplacesWhatWasPrepared) {
    const std::string red = dir + "/red.avi", green = dir + "/green.avi";
    ASSERT_TRUE(encode_clip(red, 3, {0}));
    ASSERT_TRUE(encode_clip(green, 3, {1}));
    for (bool wait_for_first : {true, false}) {
        SCOPED_TRACE(wait_for_first ? "prepared" : "in flight");
        player->stop();
        player->url = red;
        player->prepare();
        if (wait_for_first) {
            ASSERT_TRUE(run_until([&] { return player->is_prepared(); }));
        }
        player->url = green;
        player->prepare();
        ASSERT_TRUE(run_until([&] { return player->is_prepared() && !player->is_preparing(); }));
        world.run_frames(3);  // a late red prepare must not land on top
        Vec4 c = player->texture()->pixel(5, 5);
        EXPECT_GT(c.y, 0.6f);
        EXPECT_LT(c.x, 0.3f);
    }
}

TEST_F(VideoPlayerTest, BadSourcesAreReportedAndNeverPrepare) {
    log::Capture cap;
    std::string errors;
    player->error_received().add_listener([&](VideoPlayer&, const std::string& e) { errors += e + ";"; });
    player->prepare();  // no source at all
    EXPECT_EQ(errors, "no source;");

    std::string junk = dir + "/junk.mp4";
    FILE* f = fopen(junk.c_str(), "wb");
    fputs("this is not a video", f);
    fclose(f);
    // Only regular files and https (or loopback http) are opened: a FIFO would hold the
    // opening thread for good, the other schemes read what no video should.
    const std::string fifo = dir + "/pipe.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (std::string where : {dir + "/missing.mp4", junk, fifo, dir, std::string("ftp://127.0.0.1:9/v.mp4"),
                              "concat:" + clip + "|" + clip, std::string("http://video.example/v.mp4"),
                              std::string("data:video/mp4;base64,AAAA")}) {
        errors.clear();
        player->url = where;
        player->play();
        ASSERT_TRUE(run_until([&] { return !player->is_preparing(); }));
        EXPECT_FALSE(player->is_prepared()) << where;
        EXPECT_FALSE(player->is_playing());
        EXPECT_FALSE(errors.empty()) << where;
    }
    EXPECT_TRUE(cap.contains("missing.mp4"));
    EXPECT_TRUE(cap.contains("pipe.mp4: refused: not a regular file"));
    EXPECT_TRUE(cap.contains("ftp://127.0.0.1:9/v.mp4: refused: the ftp: protocol is refused"));
    EXPECT_TRUE(cap.contains("plain http is refused"));
}

}  // namespace
}  // namespace engine
