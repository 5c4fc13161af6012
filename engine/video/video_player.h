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

#include <future>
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

    void prepare();
    void play();  // prepares first when needed, then plays once prepared
    void stop();
    void pause();

    bool is_preparing() const { return preparing_.valid(); }
    bool is_prepared() const;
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

private:
    std::string source_location() const;
    void drop_other_source();
    void adopt(std::unique_ptr<Decoder> d);
    void show_current();

    std::future<std::unique_ptr<Decoder>> preparing_;
    std::vector<std::future<std::unique_ptr<Decoder>>> abandoned_;
    std::unique_ptr<Decoder> decoder_;
    std::string opened_from_;  // the source of decoder_ or of the prepare in flight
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
