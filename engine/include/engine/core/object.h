// engine/core/object.h — the base of everything in a scene, and weak references to it.
//
// Every GameObject and Component is an Object. An Object is alive from its creation until it is
// destroyed (DestroyImmediate, or the end-of-frame pass after Destroy). A Ref<T> to it reads as
// empty from that moment on and can never dangle: this is how tweens, routines, delayed calls and
// event handlers that outlive their target come to do nothing. The memory of a destroyed Object is
// reclaimed only at the end of the frame, so a raw pointer held by a walk that is in progress stays
// readable (IsAlive() is false) until the walk is over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
// Shared between an Object and its references; cleared when the object dies.
struct LifeToken {
    Object* object = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    /// Unique for the life of the process; never reused.
    std::uint64_t InstanceId() const { return id_; }
    /// False once the object has been destroyed.
    bool IsAlive() const { return token_->object != nullptr; }

    /// The token its references share (engine internal).
    const std::shared_ptr<detail::LifeToken>& LifeToken() const { return token_; }

protected:
    /// Marks the object dead: every reference reads as empty from now on.
    void MarkDestroyed() { token_->object = nullptr; }

private:
    friend class Scene;
    std::shared_ptr<detail::LifeToken> token_;
    std::string name_;
    std::uint64_t id_;
};

/// A weak reference to an Object of type T; reads as empty once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { Reset(other.Get()); }

    void Reset(T* object = nullptr) {
        if (object && object->IsAlive()) {
            token_ = static_cast<const Object*>(object)->LifeToken();
            ptr_ = object;
        } else {
            token_.reset();
            ptr_ = nullptr;
        }
    }
    /// The object, or nullptr when empty or destroyed.
    T* Get() const { return token_ && token_->object ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    /// Two references are equal when they read as the same object (two empty ones are equal).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    std::shared_ptr<detail::LifeToken> token_;
    T* ptr_ = nullptr;
};

template <class T>
Ref(T*) -> Ref<T>;

}  // namespace engine
