/*
 * Keeps one list of hooks for every phase and runs those of the requested phase in the order they
 * were added, with ids that count up and are not reused on removal.
 */
#include "engine/core/FrameHooks.h"

#include <vector>

namespace engine {

namespace {
struct Hook {
    int id;
    FramePhase phase;
    std::string name;
    std::function<void()> fn;
};
// A function-local static, so it exists even when a hook is added during static initialisation.
std::vector<Hook>& hooks() {
    static std::vector<Hook> h;
    return h;
}
int g_nextId = 1;
}  // namespace

int addFrameHook(FramePhase phase, std::string name, std::function<void()> fn) {
    int id = g_nextId++;
    hooks().push_back({id, phase, std::move(name), std::move(fn)});
    return id;
}

void removeFrameHook(int id) {
    auto& h = hooks();
    for (auto it = h.begin(); it != h.end(); ++it)
        if (it->id == id) {
            h.erase(it);
            return;
        }
}

void runFrameHooks(FramePhase phase) {
    // Copy: a hook may add or remove hooks while it runs.
    auto snapshot = hooks();
    for (auto& hook : snapshot)
        if (hook.phase == phase && hook.fn) hook.fn();
}

}  // namespace engine
