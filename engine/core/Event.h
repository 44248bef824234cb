#pragma once
// A multicast event: several subscribers, removable by the id add() returns. Used for static
// events that many components listen to.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    int add(Handler h) {
        int id = nextId_++;
        handlers_.emplace_back(id, std::move(h));
        return id;
    }
    void remove(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->first == id) {
                handlers_.erase(it);
                return;
            }
    }
    void clear() { handlers_.clear(); }
    // Replaces every handler with one (a button whose action is set anew each time).
    int set(Handler h) {
        clear();
        return add(std::move(h));
    }
    std::size_t size() const { return handlers_.size(); }
    bool empty() const { return handlers_.empty(); }

    void invoke(Args... args) {
        auto snapshot = handlers_;  // a handler may add or remove handlers
        for (auto& [id, h] : snapshot)
            if (h) h(args...);
    }
    void operator()(Args... args) { invoke(args...); }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 1;
};

}  // namespace engine
