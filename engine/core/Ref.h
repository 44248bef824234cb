#pragma once
// A handle to an engine object that reads as none once the object is destroyed. Keep these across
// frames instead of raw pointers: a callback that arrives after its scene has gone finds it empty.
#include <memory>

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(const std::shared_ptr<T>& p) : p_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : p_(other.weak()) {}

    T* get() const {
        auto s = p_.lock();
        if (!s || s->isDestroyed()) return nullptr;
        return s.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* o) const { return get() == o; }

    const std::weak_ptr<T>& weak() const { return p_; }
    void reset() { p_.reset(); }

private:
    std::weak_ptr<T> p_;
};

}  // namespace engine
