/*
 * Gives each object an id and a shared handle, which its destructor clears to empty every Ref.
 */
#include "engine/core/object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> g_next_id{1};
}

Object::Object() : handle_(std::make_shared<ObjectHandle>()), id_(g_next_id++) { handle_->object = this; }

Object::~Object() { handle_->object = nullptr; }

}  // namespace engine
