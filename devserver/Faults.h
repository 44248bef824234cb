#pragma once
// Fault injection for reliability tests: per server script, for static files, or for every
// request. Off unless a flag or the admin endpoint turns a fault on.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devserver/Catalog.h"

namespace devserver {

enum class FaultKind { Delay, Drop, Truncate, Corrupt, Http500, EmptyArray, Html };

struct Fault {
    std::string target = "all";  // a script name ("login.php"), "files" (GET and PUT), or "all"
    FaultKind kind = FaultKind::Delay;
    int delayMs = 0;
    int remaining = -1;  // how many more requests it hits; -1: until cleared
};

const char* faultKindName(FaultKind kind);

class FaultInjector {
public:
    // "[TARGET:]KIND[=MS][*COUNT]", such as "login.php:drop", "delay=300", "all:http500*2".
    static std::optional<Fault> parse(const std::string& spec, std::string& error);
    // {"target", "kind", "ms", "count"}, the admin endpoint's form.
    static std::optional<Fault> fromJson(const Json& j, std::string& error);

    void add(const Fault& fault);
    void clear();
    Json describe() const;

    struct Plan {
        int delayMs = 0;
        std::optional<FaultKind> mutation;
    };
    // What to do to one request for `target`; counts the faults that hit it.
    Plan take(const std::string& target);

private:
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

}  // namespace devserver
