// The video player on a tiny clip encoded here with FFmpeg's MJPEG encoder.
#include "engine/video/video_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Writes `frames` frames of 32x16 at 10 fps into an AVI: frame i is red, then green, ...
bool encode_clip(const std::string& path, int frames) {
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "avi", path.c_str()) < 0) return false;
    const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(enc);
    c->width = 32;
    c->height = 16;
    c->pix_fmt = AV_PIX_FMT_YUVJ420P;
    c->time_base = AVRational{1, 10};
    c->framerate = AVRational{10, 1};
    bool ok = avcodec_open2(c, enc, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, c) >= 0;
    st->time_base = c->time_base;
    ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
    AVFrame* f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = c->width;
    f->height = c->height;
    av_frame_get_buffer(f, 0);
    AVPacket* pkt = av_packet_alloc();
    // Full-range YCbCr for red and green.
    const int ycc[2][3] = {{76, 85, 255}, {150, 44, 21}};
    auto drain = [&] {
        while (avcodec_receive_packet(c, pkt) == 0) {
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(oc, pkt);
        }
    };
    for (int i = 0; ok && i < frames; ++i) {
        av_frame_make_writable(f);
        const int* col = ycc[i % 2];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(col[0]);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(col[1]);
                f->data[2][y * f->linesize[2] + x] = static_cast<uint8_t>(col[2]);
            }
        f->pts = i;
        avcodec_send_frame(c, f);
        drain();
    }
    avcodec_send_frame(c, nullptr);
    drain();
    if (ok) av_write_trailer(oc);
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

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
    for (std::string where : {dir + "/missing.mp4", junk}) {
        errors.clear();
        player->url = where;
        player->play();
        ASSERT_TRUE(run_until([&] { return !player->is_preparing(); }));
        EXPECT_FALSE(player->is_prepared()) << where;
        EXPECT_FALSE(player->is_playing());
        EXPECT_FALSE(errors.empty()) << where;
    }
    EXPECT_TRUE(cap.contains("missing.mp4"));
}

}  // namespace
}  // namespace engine
