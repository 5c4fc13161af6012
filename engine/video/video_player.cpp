#include "engine/video/video_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/remote_media.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}
std::int64_t after(double seconds) { return now_ns() + static_cast<std::int64_t>(seconds * 1e9); }

constexpr std::size_t kFramesAhead = 2;

// Demuxers a game video may use; nothing that opens further files or addresses of its own.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,ogg,mpegts,mjpeg";

// FFmpeg, and the hundred libraries behind its codecs, load with the first video instead
// of with the game: start-up does not wait for them and a run without videos never pays.
#define OVERRUN_AV_FUNCTIONS(X) \
    X(util, av_dict_free) \
    X(util, av_dict_set) \
    X(util, av_dict_set_int) \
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
    X(format, avformat_alloc_context) \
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
    a.av_log_set_level(AV_LOG_QUIET);  // our own log line says what went wrong
    return a;
}

const AvApi& av() {
    static const AvApi api = load_av();
    return api;
}


}  // namespace

// Between the player and its decoding thread; everything below `mutex` is guarded by it.
struct VideoPlayer::Session {
    std::atomic<bool> cancelled{false};
    std::atomic<std::int64_t> deadline{0};  // steady ns; a blocking FFmpeg call past it gives up
    std::mutex mutex;
    std::condition_variable wake;
    enum class State { Opening, Ready, Failed } state = State::Opening;
    std::string error;
    int width = 0, height = 0;
    double frame_duration = 1.0 / 25.0;
    struct Frame {
        std::vector<std::uint8_t> rgba;
        double pts = 0.0;
        int generation = 0;
    };
    std::deque<Frame> frames;                    // decoded, not yet taken
    std::vector<std::vector<std::uint8_t>> spare;  // buffers handed back by the player
    int wanted_generation = 0;                   // rewinds the player asked for
    int generation = 0;                          // rewinds done
    bool ended = false;                          // no more frames in this generation
    std::string end_error;

    void cancel() {
        cancelled = true;
        wake.notify_all();
    }
};

// Everything FFmpeg, owned by the decoding thread alone.
struct VideoPlayer::Decoder {
    Session* session = nullptr;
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
    std::vector<std::uint8_t> rgba;  // the frame just decoded, sized once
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

    static int interrupted(void* user) {
        auto* s = static_cast<Session*>(user);
        return s->cancelled.load(std::memory_order_relaxed) || now_ns() > s->deadline.load(std::memory_order_relaxed);
    }

    bool timed_out() const { return now_ns() > session->deadline.load() && !session->cancelled.load(); }
    std::string why(const std::string& what, int rc) const {
        if (timed_out()) return what + ": gave up (no answer in time)";
        return what + ": " + av_text(rc);
    }

    // What FFmpeg may open for `location`: a regular local file, https, or http on loopback.
    bool admit(const std::string& location, std::string& target, const char*& protocols) {
        std::size_t colon = location.find(':');
        std::size_t slash = location.find('/');
        bool has_scheme = colon != std::string::npos && colon > 1 && (slash == std::string::npos || colon < slash);
        std::string path = location;
        if (has_scheme && location.rfind("file://", 0) == 0) {
            path = location.substr(7);
            has_scheme = false;
        }
        if (has_scheme) {
            std::string refusal = remote_media_refusal(location);
            if (!refusal.empty()) return fail("refused: " + refusal);
            target = location;
            protocols = is_loopback_http(location) ? "http,tcp" : "https,tls,tcp";
            return true;
        }
        // Non-blocking open: a FIFO answers at once here instead of holding the thread.
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return fail("cannot open: no such file");
        struct stat st {};
        bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        if (!regular) return fail("refused: not a regular file");
        target = "file:" + path;  // never read as another protocol ("concat:", "pipe:")
        protocols = "file";
        return true;
    }

    bool open(const std::string& location, double open_timeout) {
        if (!av().ok) return fail(av().error);  // loaded here, on the decoding thread
        std::string target;
        const char* protocols = nullptr;
        if (!admit(location, target, protocols)) return false;
        session->deadline = after(open_timeout);
        format = av().avformat_alloc_context();
        if (!format) return fail("out of memory");
        format->interrupt_callback.callback = &Decoder::interrupted;
        format->interrupt_callback.opaque = session;
        AVDictionary* opts = nullptr;
        av().av_dict_set(&opts, "protocol_whitelist", protocols, 0);
        av().av_dict_set(&opts, "format_whitelist", kFormats, 0);
        // A second of stream is plenty to know a promotional clip; the default five would
        // hold a slow source's first frame back that long.
        av().av_dict_set_int(&opts, "analyzeduration", 1000000, 0);
        av().av_dict_set_int(&opts, "rw_timeout", static_cast<std::int64_t>(open_timeout * 1e6), 0);
        int rc = av().avformat_open_input(&format, target.c_str(), nullptr, &opts);
        av().av_dict_free(&opts);
        if (rc < 0) return fail(why("cannot open", rc));
        if ((rc = av().avformat_find_stream_info(format, nullptr)) < 0) return fail(why("no stream info", rc));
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
        // Promotional clips are at most 2048 pixels a side; a header claiming more is refused
        // before a frame is decoded.
        if (width <= 0 || height <= 0 || width > 2048 || height > 2048) return fail("bad frame size");
        time_base = av_q2d(st->time_base);
        AVRational rate = av().av_guess_frame_rate(format, st, nullptr);
        if (rate.num > 0 && rate.den > 0) frame_duration = av_q2d(av_inv_q(rate));
        if (!(frame_duration > 0.0) || frame_duration > 10.0) frame_duration = 1.0 / 25.0;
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
                if (rc != AVERROR_EOF && (timed_out() || session->cancelled)) return fail(why("read", rc));
                draining = true;
                av().avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) av().avcodec_send_packet(codec, packet);
            av().av_packet_unref(packet);
        }
    }

    void convert() {
        // Frames whose size changes mid-stream are scaled to the size the player was opened with.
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

    // Copies the frame just decoded into the queue (reusing a buffer the player gave back).
    static void push(Session& s, Decoder& d, std::unique_lock<std::mutex>& lock) {
        std::vector<std::uint8_t> buf;
        if (!s.spare.empty()) {
            buf = std::move(s.spare.back());
            s.spare.pop_back();
        }
        lock.unlock();
        buf.assign(d.rgba.begin(), d.rgba.end());
        lock.lock();
        s.frames.push_back({std::move(buf), d.pts, s.generation});
    }

    // The decoding thread: opens, then keeps a few frames ahead until told to give up.
    static void run(std::shared_ptr<Session> s, std::string location, double open_timeout, double frame_timeout) {
        Decoder d;
        d.session = s.get();
        bool ok = !s->cancelled && d.open(location, open_timeout);
        std::unique_lock lock(s->mutex);
        if (!ok) {
            s->state = Session::State::Failed;
            s->error = d.error;
            return;  // the decoder is closed here, off the main thread
        }
        s->state = Session::State::Ready;
        s->width = d.width;
        s->height = d.height;
        s->frame_duration = d.frame_duration;
        push(*s, d, lock);
        for (;;) {
            s->wake.wait(lock, [&] {
                return s->cancelled || s->wanted_generation != s->generation ||
                       (!s->ended && s->frames.size() < kFramesAhead);
            });
            if (s->cancelled) return;
            if (s->wanted_generation != s->generation) {
                int wanted = s->wanted_generation;
                lock.unlock();
                s->deadline = after(frame_timeout);
                d.error.clear();
                bool got = d.rewind();
                lock.lock();
                s->generation = wanted;
                for (auto& f : s->frames) s->spare.push_back(std::move(f.rgba));
                s->frames.clear();
                s->ended = !got;
                s->end_error = got ? std::string() : (d.error.empty() ? "cannot rewind" : d.error);
                if (got) push(*s, d, lock);
                continue;
            }
            lock.unlock();
            s->deadline = after(frame_timeout);
            bool got = d.next();
            lock.lock();
            if (s->cancelled) return;
            if (got) {
                push(*s, d, lock);
            } else {
                s->ended = true;
                s->end_error = d.error;
            }
        }
    }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() { drop_session(); }

std::string VideoPlayer::source_location() const {
    if (source == Source::Clip) return clip ? clip->path : std::string();
    return url;
}

bool VideoPlayer::is_preparing() const {
    if (!session_ || prepared_) return false;
    return true;  // until update() has taken the outcome
}

unsigned VideoPlayer::texture_handle() const { return texture_ ? textures::handle(texture_) : 0; }

void VideoPlayer::drop_session() {
    // Tells the thread to give up and lets it finish on its own: nothing here waits for it.
    if (session_) session_->cancel();
    session_.reset();
    prepared_ = false;
    need_frame_ = false;
}

void VideoPlayer::drop_other_source() {
    if (!session_) return;
    if (opened_from_ == source_location()) return;
    // Pointed elsewhere since: what was prepared (or is on its way) belongs to the old source.
    playing_ = false;
    play_time_ = 0.0;
    shown_pts_ = 0.0;
    drop_session();
}

void VideoPlayer::prepare() {
    drop_other_source();
    if (session_) return;
    std::string where = source_location();
    if (where.empty()) {
        log::warning("VideoPlayer: nothing to prepare (no url or clip)");
        error_received_.invoke(*this, "no source");
        return;
    }
    opened_from_ = where;
    generation_ = 0;
    session_ = std::make_shared<Session>();
    try {
        std::thread(&Decoder::run, session_, where, open_timeout, frame_timeout).detach();
    } catch (const std::system_error& e) {
        // No thread to spare: reported like any source that cannot be opened (next update).
        std::lock_guard lock(session_->mutex);
        session_->state = Session::State::Failed;
        session_->error = std::string("cannot start the decoding thread: ") + e.what();
    }
}

void VideoPlayer::play() {
    drop_other_source();
    if (prepared_) {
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
    drop_session();
}

void VideoPlayer::adopt() {
    Session& s = *session_;
    std::string why;
    {
        std::lock_guard lock(s.mutex);
        if (s.state == Session::State::Opening) return;
        if (s.state == Session::State::Failed) {
            why = s.error;
        } else {
            width_ = s.width;
            height_ = s.height;
            frame_duration_ = s.frame_duration;
        }
    }
    if (!why.empty()) {
        std::string where = opened_from_.substr(0, opened_from_.find('?'));  // an address's query stays out of the log
        log::warning("VideoPlayer: " + where + ": " + why);
        session_.reset();
        play_when_prepared_ = false;
        error_received_.invoke(*this, why);
        return;
    }
    prepared_ = true;
    play_time_ = 0.0;
    need_frame_ = true;
    take_frame();
    show_current();
    prepare_completed_.invoke(*this);
    if (play_when_prepared_ && prepared_) {
        play_when_prepared_ = false;
        playing_ = true;
    }
}

// Moves the oldest waiting frame of the current generation on show; false when none waits.
bool VideoPlayer::take_frame() {
    Session& s = *session_;
    std::lock_guard lock(s.mutex);
    while (!s.frames.empty() && s.frames.front().generation != generation_) {
        s.spare.push_back(std::move(s.frames.front().rgba));
        s.frames.pop_front();
    }
    if (s.frames.empty()) return false;
    Session::Frame& f = s.frames.front();
    current_.swap(f.rgba);
    shown_pts_ = f.pts;
    s.spare.push_back(std::move(f.rgba));
    s.frames.pop_front();
    need_frame_ = false;
    s.wake.notify_all();
    return true;
}

void VideoPlayer::show_current() {
    if (current_.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u || width_ <= 0)
        return;
    if (!texture_) {
        texture_ = std::make_shared<Texture>(width_, height_, current_, "video");
        textures::handle(texture_);
    } else {
        texture_->set_pixels(width_, height_, current_.data());
    }
}

void VideoPlayer::update() {
    if (session_ && !prepared_) adopt();
    if (!playing_ || !prepared_ || !session_) return;
    play_time_ += World::current().clock().delta_time();
    // Catch up to the clock; frames that fall behind are taken but not uploaded. A decoder
    // that is behind is simply waited for in a later frame.
    bool advanced = false;
    while (need_frame_ || shown_pts_ + frame_duration_ <= play_time_ + 1e-9) {
        if (take_frame()) {
            advanced = true;
            continue;
        }
        bool ended = false;
        std::string why;
        {
            std::lock_guard lock(session_->mutex);
            ended = session_->generation == generation_ && session_->ended && session_->frames.empty();
            why = session_->end_error;
        }
        if (!ended) break;
        if (advanced) show_current();
        if (!why.empty()) log::warning("VideoPlayer: " + why);
        playing_ = false;
        if (is_looping && why.empty()) {
            ++generation_;
            {
                std::lock_guard lock(session_->mutex);
                session_->wanted_generation = generation_;
            }
            session_->wake.notify_all();
            need_frame_ = true;
            playing_ = true;
            play_time_ = 0.0;
        }
        loop_point_reached_.invoke(*this);  // may stop() or prepare again
        return;
    }
    if (advanced) show_current();
}

void VideoPlayer::on_destroy() {
    playing_ = false;
    drop_session();
}

}  // namespace engine
