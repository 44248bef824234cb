#pragma once
// A control's reference to a component on its own object or below it (a button's image, a
// toggle's check mark, a scroll view's content). When the control's object is copied, the copy's
// reference points into the copy, at the same place, not back into the original.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class LocalRef {
public:
    LocalRef() = default;
    LocalRef(const LocalRef& o) : ref_(o.ref_), owner_(nullptr) {
        // Note where the target sits relative to the copied owner; the copy looks it up there.
        const GameObject* src = o.owner_;
        T* target = o.ref_.get();
        if (src && target) {
            const GameObject* t = &target->gameObject();
            std::vector<std::string> parts;
            bool inside = false;
            for (const GameObject* g = t; g; g = g->parent()) {
                if (g == src) {
                    inside = true;
                    break;
                }
                parts.push_back(g->name());
            }
            if (inside) {
                path_.clear();
                for (auto it = parts.rbegin(); it != parts.rend(); ++it) path_ += (path_.empty() ? "" : "/") + *it;
                // Which of that object's components of the type it was.
                index_ = 0;
                for (T* c : t->template getAll<T>()) {
                    if (c == target) break;
                    ++index_;
                }
                pending_ = true;
            }
        }
    }
    LocalRef& operator=(const LocalRef&) = delete;

    void set(const GameObject& owner, T* target) {
        owner_ = &owner;
        ref_ = target ? target->template ref<T>() : Ref<T>();
        pending_ = false;
    }
    // The target, found in the owner's copy on the first use after a copy.
    T* get(const GameObject& owner) const {
        if (pending_) {
            pending_ = false;
            owner_ = &owner;
            GameObject* g = path_.empty() ? const_cast<GameObject*>(&owner) : owner.find(path_);
            ref_ = Ref<T>();
            if (g) {
                auto all = g->template getAll<T>();
                if (index_ < static_cast<int>(all.size())) ref_ = all[static_cast<std::size_t>(index_)]->template ref<T>();
            }
        }
        if (!owner_) owner_ = &owner;
        return ref_.get();
    }
    bool pending() const { return pending_; }

private:
    mutable Ref<T> ref_;
    mutable const GameObject* owner_ = nullptr;
    std::string path_;
    int index_ = 0;
    mutable bool pending_ = false;
};

}  // namespace engine
