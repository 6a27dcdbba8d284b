/*
 * Constructs an Object with the next id and a shared token whose pointer its destructor clears.
 */
#include "engine/core/object.h"

namespace engine {
namespace {
std::uint64_t g_nextInstanceId = 1;
}

Object::Object() : token_(std::make_shared<detail::LifeToken>()), id_(g_nextInstanceId++) {
    token_->object = this;
}

Object::~Object() {
    token_->object = nullptr;
}

}  // namespace engine
