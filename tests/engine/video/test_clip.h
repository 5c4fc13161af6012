/*
 * Writes a short AVI whose frames are each one flat colour, so a reader can tell which frame it
 * has from a single pixel. Each picture is filled in, sent to the encoder, and its packets are
 * written to the file. A failed setup skips the frames and the trailer but still reaches the
 * cleanup.
 */
#pragma once
// Tiny test clips encoded here with FFmpeg's MJPEG encoder.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <string>
#include <vector>

namespace test_clips {

// Writes `frames` frames of 32x16 at 10 fps into an AVI; frame i has the colour
// pattern[i % size]: 0 red, 1 green.
inline bool encode_clip(const std::string& path, int frames, std::vector<int> pattern = {0, 1}) {
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "avi", path.c_str()) < 0) return false;
    const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(enc);
    c->width = 32;
    c->height = 16;
    // In 4:2:0 the two chroma planes have half the width and height, which is 16 x 8 here.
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
            // Writing the header may change the stream's time base, so timestamps in tenths of a
            // second are converted to it.
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(oc, pkt);
        }
    };
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold the last picture's buffer; this gives the frame its own copy
        // before it is overwritten.
        av_frame_make_writable(f);
        const int* col = ycc[pattern[static_cast<std::size_t>(i) % pattern.size()] == 0 ? 0 : 1];
        // Rows are stepped by linesize, since alignment can make them longer than the 32 pixels
        // shown.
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
    // A null frame tells the encoder to hand over what it still holds, which must be written
    // before the trailer.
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

}  // namespace test_clips
