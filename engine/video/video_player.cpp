#include "engine/video/video_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// FFmpeg, and the hundred libraries behind its codecs, load with the first video instead
// of with the game: start-up does not wait for them and a run without videos never pays.
#define OVERRUN_AV_FUNCTIONS(X) \
    X(util, av_dict_free) \
    X(util, av_dict_set) \
    X(format, av_find_best_stream) \
    X(util, av_frame_alloc) \
    X(util, av_frame_free) \
    X(util, av_frame_unref) \
    X(format, av_guess_frame_rate) \
    X(util, av_log_set_level) \
    X(codec, av_packet_alloc) \
    X(codec, av_packet_free) \
    X(codec, av_packet_unref) \
    X(format, av_read_frame) \
    X(format, av_seek_frame) \
    X(util, av_strerror) \
    X(codec, avcodec_alloc_context3) \
    X(codec, avcodec_find_decoder) \
    X(codec, avcodec_flush_buffers) \
    X(codec, avcodec_free_context) \
    X(codec, avcodec_open2) \
    X(codec, avcodec_parameters_to_context) \
    X(codec, avcodec_receive_frame) \
    X(codec, avcodec_send_packet) \
    X(format, avformat_close_input) \
    X(format, avformat_find_stream_info) \
    X(format, avformat_open_input) \
    X(scale, sws_scale) \
    X(scale, sws_getCachedContext) \
    X(scale, sws_freeContext)

struct AvApi {
#define OVERRUN_AV_POINTER(lib, name) decltype(&::name) name = nullptr;
    OVERRUN_AV_FUNCTIONS(OVERRUN_AV_POINTER)
#undef OVERRUN_AV_POINTER
    bool ok = false;
    std::string error;  // why it could not load
};

AvApi load_av() {
    AvApi a;
    // Dependencies first; each by the major version the headers were written for.
    const std::string util = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
    const std::string scale = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
    const std::string codec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
    const std::string format = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
    struct Lib {
        const std::string* name;
        void* handle;
    } libs[4] = {{&util, nullptr}, {&scale, nullptr}, {&codec, nullptr}, {&format, nullptr}};
    for (Lib& l : libs) {
        l.handle = dlopen(l.name->c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) {
            const char* why = dlerror();
            a.error = "cannot load " + *l.name + (why ? std::string(": ") + why : std::string());
            return a;
        }
    }
    void* util_h = libs[0].handle;
    void* scale_h = libs[1].handle;
    void* codec_h = libs[2].handle;
    void* format_h = libs[3].handle;
#define OVERRUN_AV_LOOKUP(lib, name)                                                   \
    a.name = reinterpret_cast<decltype(&::name)>(dlsym(lib##_h, #name));              \
    if (!a.name) {                                                                     \
        a.error = std::string("no ") + #name + " in " + lib;                           \
        return a;                                                                      \
    }
    OVERRUN_AV_FUNCTIONS(OVERRUN_AV_LOOKUP)
#undef OVERRUN_AV_LOOKUP
    // The handles stay open for the rest of the run: decoders hold code from them.
    a.ok = true;
    return a;
}

const AvApi& av() {
    static const AvApi api = load_av();
    return api;
}

}  // namespace

// Everything FFmpeg, owned by one player. Built on a worker by prepare(), used on the
// main thread afterwards; never by two threads at once.
struct VideoPlayer::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double time_base = 0.0;
    double frame_duration = 1.0 / 25.0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // the current frame, sized once
    double pts = 0.0;                // of the frame in `rgba`
    bool draining = false;
    std::string error;

    ~Decoder() {
        if (!av().ok) return;  // nothing was made
        av().sws_freeContext(scale);
        av().av_frame_free(&frame);
        av().av_packet_free(&packet);
        av().avcodec_free_context(&codec);
        av().avformat_close_input(&format);
    }

    static std::string av_text(int code) {
        char buf[AV_ERROR_MAX_STRING_SIZE] = {};
        if (av().ok) av().av_strerror(code, buf, sizeof buf);
        return buf;
    }

    bool open(const std::string& location) {
        if (!av().ok) return fail(av().error);
        AVDictionary* opts = nullptr;
        // Network sources must not hang a prepare forever (microseconds).
        av().av_dict_set(&opts, "rw_timeout", "15000000", 0);
        int rc = av().avformat_open_input(&format, location.c_str(), nullptr, &opts);
        av().av_dict_free(&opts);
        if (rc < 0) return fail("cannot open: " + av_text(rc));
        if ((rc = av().avformat_find_stream_info(format, nullptr)) < 0) return fail("no stream info: " + av_text(rc));
        stream = av().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream < 0) return fail("no video stream");
        AVStream* st = format->streams[stream];
        const AVCodec* dec = av().avcodec_find_decoder(st->codecpar->codec_id);
        if (!dec) return fail("no decoder for the stream");
        codec = av().avcodec_alloc_context3(dec);
        if (!codec || av().avcodec_parameters_to_context(codec, st->codecpar) < 0) return fail("bad codec parameters");
        if ((rc = av().avcodec_open2(codec, dec, nullptr)) < 0) return fail("cannot open decoder: " + av_text(rc));
        width = codec->width;
        height = codec->height;
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return fail("bad frame size");
        time_base = av_q2d(st->time_base);
        AVRational rate = av().av_guess_frame_rate(format, st, nullptr);
        if (rate.num > 0 && rate.den > 0) frame_duration = av_q2d(av_inv_q(rate));
        packet = av().av_packet_alloc();
        frame = av().av_frame_alloc();
        if (!packet || !frame) return fail("out of memory");
        rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 0);
        if (!next()) return fail(error.empty() ? "no frames" : error);
        return true;
    }

    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }

    // Decodes the next frame into `rgba`; false at the end of the stream or on an error.
    bool next() {
        for (;;) {
            int rc = av().avcodec_receive_frame(codec, frame);
            if (rc == 0) {
                convert();
                return true;
            }
            if (rc == AVERROR_EOF) return false;
            if (rc != AVERROR(EAGAIN)) return fail("decode: " + av_text(rc));
            if (draining) return false;
            rc = av().av_read_frame(format, packet);
            if (rc < 0) {
                draining = true;
                av().avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) av().avcodec_send_packet(codec, packet);
            av().av_packet_unref(packet);
        }
    }

    void convert() {
        scale = av().sws_getCachedContext(scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scale) {
            std::uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
            int stride[4] = {width * 4, 0, 0, 0};
            av().sws_scale(scale, frame->data, frame->linesize, 0, frame->height, dst, stride);
        }
        std::int64_t ts = frame->best_effort_timestamp;
        pts = ts == AV_NOPTS_VALUE ? pts + frame_duration : static_cast<double>(ts) * time_base;
        av().av_frame_unref(frame);
    }

    bool rewind() {
        if (av().av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
        av().avcodec_flush_buffers(codec);
        draining = false;
        return next();
    }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

std::string VideoPlayer::source_location() const {
    if (source == Source::Clip) return clip ? clip->path : std::string();
    return url;
}

bool VideoPlayer::is_prepared() const { return decoder_ != nullptr; }

unsigned VideoPlayer::texture_handle() const { return texture_ ? textures::handle(texture_) : 0; }

void VideoPlayer::drop_other_source() {
    if (!preparing_.valid() && !decoder_) return;
    if (opened_from_ == source_location()) return;
    // Pointed elsewhere since: what was prepared (or is on its way) belongs to the old source.
    playing_ = false;
    play_time_ = 0.0;
    shown_pts_ = 0.0;
    decoder_.reset();
    if (preparing_.valid()) abandoned_.push_back(std::move(preparing_));
}

void VideoPlayer::prepare() {
    drop_other_source();
    if (preparing_.valid() || decoder_) return;
    std::string where = source_location();
    if (where.empty()) {
        log::warning("VideoPlayer: nothing to prepare (no url or clip)");
        error_received_.invoke(*this, "no source");
        return;
    }
    static const bool quiet = [] {
        if (av().ok) av().av_log_set_level(AV_LOG_QUIET);  // our own log line says what went wrong
        return true;
    }();
    (void)quiet;
    opened_from_ = where;
    preparing_ = std::async(std::launch::async, [where] {
        auto d = std::make_unique<Decoder>();
        d->open(where);
        return d;
    });
}

void VideoPlayer::play() {
    drop_other_source();
    if (decoder_) {
        playing_ = true;
        return;
    }
    play_when_prepared_ = true;
    prepare();
}

void VideoPlayer::pause() { playing_ = false; }

void VideoPlayer::stop() {
    playing_ = false;
    play_when_prepared_ = false;
    play_time_ = 0.0;
    shown_pts_ = 0.0;
    decoder_.reset();
    // A prepare in flight is dropped when it lands; waiting here could hold the frame
    // for as long as a slow network takes.
    if (preparing_.valid()) abandoned_.push_back(std::move(preparing_));
}

void VideoPlayer::adopt(std::unique_ptr<Decoder> d) {
    if (!d->error.empty()) {
        std::string why = d->error;
        std::string where = source_location();
        where = where.substr(0, where.find('?'));  // an address's query stays out of the log
        log::warning("VideoPlayer: " + where + ": " + why);
        error_received_.invoke(*this, why);
        play_when_prepared_ = false;
        return;
    }
    decoder_ = std::move(d);
    play_time_ = 0.0;
    show_current();
    prepare_completed_.invoke(*this);
    if (play_when_prepared_ && decoder_) {
        play_when_prepared_ = false;
        playing_ = true;
    }
}

void VideoPlayer::show_current() {
    if (!decoder_) return;
    shown_pts_ = decoder_->pts;
    if (!texture_) {
        texture_ = std::make_shared<Texture>(decoder_->width, decoder_->height, decoder_->rgba, "video");
        textures::handle(texture_);
    } else {
        texture_->set_pixels(decoder_->width, decoder_->height, decoder_->rgba.data());
    }
}

void VideoPlayer::update() {
    using namespace std::chrono_literals;
    if (preparing_.valid() && preparing_.wait_for(0s) == std::future_status::ready) {
        auto d = preparing_.get();
        adopt(std::move(d));
    }
    for (std::size_t i = 0; i < abandoned_.size();) {
        if (abandoned_[i].wait_for(0s) == std::future_status::ready)
            abandoned_.erase(abandoned_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (!playing_ || !decoder_) return;
    play_time_ += World::current().clock().delta_time();
    // Catch up to the clock; frames that fall behind are decoded but not uploaded.
    bool advanced = false;
    while (decoder_ && decoder_->pts + decoder_->frame_duration <= play_time_ + 1e-9) {
        if (!decoder_->next()) {
            if (!decoder_->error.empty()) log::warning("VideoPlayer: " + decoder_->error);
            playing_ = false;
            if (is_looping && decoder_->rewind()) {
                playing_ = true;
                play_time_ = decoder_->pts;
                show_current();
            }
            loop_point_reached_.invoke(*this);  // may stop() or prepare again
            return;
        }
        advanced = true;
    }
    if (advanced) show_current();
}

void VideoPlayer::on_destroy() {
    playing_ = false;
    preparing_ = {};
    abandoned_.clear();
    decoder_.reset();
}

}  // namespace engine
