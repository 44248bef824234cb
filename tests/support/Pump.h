#pragma once
// Test helpers for code that waits on real I/O (a loopback server): step engine frames until a
// condition holds, bounded in real time, and run a routine as a free task to its end.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

namespace testsupport {

inline bool pump(const std::function<bool()>& pred, double seconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Engine::step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the routine to its end (true) or gives up after `seconds` of real time.
inline bool runRoutine(engine::Routine r, double seconds = 5.0) {
    auto c = engine::startTask(std::move(r));
    return pump([&] { return !c.running(); }, seconds);
}

}  // namespace testsupport
