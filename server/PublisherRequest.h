#pragma once
// PublisherRequest: the routine every call to the publisher's server goes through. It
// sends a GET, logs the progress once per frame, and on an answer stores it as
// Root::Instance and hands it on. Only a transfer that got no answer at all counts as a
// failure; an HTTP error status with a body is read like any answer (a JSON error page
// from the server is still an answer) but is not logged as "Success". An answer cut off
// mid-body, timed out after its headers or over the size cap is a transport failure.
// Log lines name the page (the last path segment), never the address: it carries the key.
// Every answer is configuration or a short list: one over kMaxAnswerBytes is cut off as a
// transport failure, and a whole answer is parsed on the background worker (the routine
// picks the parsed model up in a later frame).

#include <functional>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/coroutine.h"

class Root;

class PublisherRequest {
public:
    static constexpr std::size_t kMaxAnswerBytes = 256u << 10;

    /// Runs as a coroutine of the calling behaviour. `on_answer` runs only for a body that
    /// read as a server model; `on_failure` only for a network error; `on_unreadable` for a
    /// whole answer that is not a server model.
    static engine::Coroutine Run(std::string url, std::function<void(Root&)> on_answer,
                                 std::function<void()> on_failure = {}, std::function<void()> on_unreadable = {});
    /// "getdata" for ".../api/GameInfo/getdata?BundelId=...".
    static std::string PageName(std::string_view url);
};
