#pragma once
// A video player: a file or an http(s) address (or a clip), prepared in the background,
// then played in game time into an RGBA texture that raw images can show.
//
//   player->url = path; player->prepare();      // opens and decodes the first frame
//   player->prepare_completed.add_listener(...)  // main thread, a later frame
//   player->play();                              // frames follow the game clock
//   player->loop_point_reached                   // the last frame has been shown
//
// stop() closes the source and clears the prepared state, so playing again needs a new
// prepare(). A player pointed at another url or clip drops what it had prepared from the
// old one at its next prepare() or play(). Failures (missing file, bad stream) are log lines, never exceptions; the
// player then simply never becomes prepared. Main thread only.
//
// Opening, reading and decoding run on a thread of the player's own that keeps a couple
// of frames ahead; the main thread only picks up finished frames and never waits for that
// thread: stop(), a new source and destroy just tell it to give up. Every blocking FFmpeg
// call has a deadline (`open_timeout` for opening up to the first frame, `frame_timeout`
// for each later frame), so a source that drips or stalls is given up in bounded time.
// Addresses: https, http on loopback only; any other scheme is refused, and so is a local
// path that is not a regular file (a FIFO would block the open).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// A video asset: an encoded file shipped with the game.
struct VideoClip {
    std::string path;
};
using VideoClipRef = std::shared_ptr<VideoClip>;

class VideoPlayer : public Behaviour {
public:
    enum class Source { Url, Clip };

    VideoPlayer();
    ~VideoPlayer() override;

    Source source = Source::Url;
    std::string url;   // a file path, file://, http:// or https:// address
    VideoClipRef clip;
    bool is_looping = false;  // rewind by itself at the end (the end event still fires)
    double open_timeout = 6.0;   // seconds to open a source and decode its first frame
    double frame_timeout = 4.0;  // seconds for each later frame

    void prepare();
    void play();  // prepares first when needed, then plays once prepared
    void stop();
    void pause();

    bool is_preparing() const;
    bool is_prepared() const { return prepared_; }
    bool is_playing() const { return playing_; }
    /// Seconds into the video of the frame on show.
    double time() const { return shown_pts_; }

    UiEvent<VideoPlayer&>& prepare_completed() { return prepare_completed_; }
    UiEvent<VideoPlayer&>& loop_point_reached() { return loop_point_reached_; }
    UiEvent<VideoPlayer&, const std::string&>& error_received() { return error_received_; }

    /// The output: one texture per player, its pixels replaced as frames come.
    const TextureRef& texture() const { return texture_; }
    /// Its handle for RawImage::texture.
    unsigned texture_handle() const;

    void update() override;
    void on_destroy() override;

    struct Decoder;
    struct Session;

private:
    std::string source_location() const;
    void drop_other_source();
    void drop_session();
    void adopt();
    void show_current();
    bool take_frame();

    std::shared_ptr<Session> session_;  // shared with its decoding thread
    std::string opened_from_;           // the source of session_
    bool prepared_ = false;
    bool need_frame_ = false;       // show the next frame that comes, whatever its time (after a rewind)
    int generation_ = 0;            // rewinds asked for in this session
    int width_ = 0, height_ = 0;
    double frame_duration_ = 1.0 / 25.0;
    std::vector<std::uint8_t> current_;  // the frame on show
    TextureRef texture_;
    bool playing_ = false;
    bool play_when_prepared_ = false;
    double play_time_ = 0.0;   // seconds of video played so far
    double shown_pts_ = 0.0;
    UiEvent<VideoPlayer&> prepare_completed_;
    UiEvent<VideoPlayer&> loop_point_reached_;
    UiEvent<VideoPlayer&, const std::string&> error_received_;
};

}  // namespace engine
