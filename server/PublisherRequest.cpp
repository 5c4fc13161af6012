/*
 * Drives one GET from request to callback as a coroutine. It waits for the transfer frame by
 * frame, moves the body to a background worker for parsing, and waits again for the model. A run
 * that reaches its end calls at most one of the three callbacks.
 */
#include "server/PublisherRequest.h"

#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/platform/background.h"
#include "engine/platform/http.h"
#include "server/Root.h"

std::string PublisherRequest::PageName(std::string_view url) {
    // The query is cut first because it may hold a slash: "api/getdata?n=a/b" must give "getdata",
    // not "b".
    url = url.substr(0, url.find('?'));
    std::size_t slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

// The parameters are taken by value because the coroutine outlives the call; references could
// dangle after the first suspension.
engine::Coroutine PublisherRequest::Run(std::string url, std::function<void(Root&)> on_answer,
                                        std::function<void()> on_failure, std::function<void()> on_unreadable) {
    auto req = engine::http_get(url, kMaxAnswerBytes);
    std::string page = PageName(url);
    url.clear();  // nothing below may log it
    while (!req->is_done()) {
        engine::log::info(std::to_string(req->progress()));
        co_await engine::next_frame();
    }
    // No whole answer (also one cut off after its headers): the failure path, never a parse.
    if (req->transport_failed() || req->status() == 0) {
        engine::log::info(page + ": Error: " + req->error());
        if (on_failure) on_failure();
        co_return;
    }
    if (req->status() >= 200 && req->status() < 300) engine::log::info("Success");
    else engine::log::warning(page + ": HTTP " + std::to_string(req->status()));
    struct Parsed {
        std::optional<Root> model;
        std::string error;
    };
    // The worker owns the moved body and touches only local data. Root::Instance is changed below,
    // in the coroutine itself.
    auto parsed = engine::in_background([body = req->take_text()] {
        Parsed p;
        p.model = Root::Parse(body, &p.error);
        return p;
    });
    req.reset();
    while (!parsed->ready()) co_await engine::next_frame();
    Parsed result = parsed->take();
    auto& model = result.model;
    const std::string& err = result.error;
    if (!model) {
        engine::log::error(page + ": unreadable answer: " + err);
        if (on_unreadable) on_unreadable();
        co_return;
    }
    // Replaced before on_answer runs, so code the callback reaches already sees the new answer.
    // Anyone holding the old shared_ptr keeps a valid old Root.
    Root::Instance = std::make_shared<Root>(std::move(*model));
    if (on_answer) on_answer(*Root::Instance);
}
