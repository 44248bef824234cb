/*
 * Turns fault descriptions into Fault records and decides, request by request, which of them
 * strike. The text form is only a front end: parse() splits it with a pattern and hands the pieces
 * to fromJson(), so both forms pass the same checks. Accepted faults wait in a list guarded by a
 * mutex. take() walks it in the order of adding, merges the matching faults into one plan and
 * drops those whose count has run out.
 */
#include "devserver/Faults.h"

#include <regex>

namespace devserver {

namespace {

// Read in both directions, by kindNamed() and by faultKindName(); a kind without a row here can't
// be requested and is described as "?".
const std::pair<const char*, FaultKind> kinds[] = {
    {"delay", FaultKind::Delay},        {"drop", FaultKind::Drop},   {"truncate", FaultKind::Truncate},
    {"corrupt", FaultKind::Corrupt},    {"http500", FaultKind::Http500}, {"empty-array", FaultKind::EmptyArray},
    {"html", FaultKind::Html},
};

std::optional<FaultKind> kindNamed(const std::string& name) {
    for (const auto& [n, k] : kinds)
        if (name == n) return k;
    return std::nullopt;
}

bool validTarget(const std::string& t) {
    static const std::regex form(R"(all|files|[A-Za-z0-9_]+\.php)");
    return std::regex_match(t, form);
}

}  // namespace

const char* faultKindName(FaultKind kind) {
    for (const auto& [n, k] : kinds)
        if (k == kind) return n;
    return "?";
}

std::optional<Fault> FaultInjector::parse(const std::string& spec, std::string& error) {
    // "login.php:delay=300*2" gives target login.php, kind delay, 300 ms and count 2. The limits
    // of seven and six digits keep std::stoi below within an int.
    static const std::regex form(R"((?:([A-Za-z0-9_.]+):)?([a-z0-9-]+)(?:=([0-9]{1,7}))?(?:\*([0-9]{1,6}))?)");
    std::smatch m;
    if (!std::regex_match(spec, m, form)) {
        error = "a fault is written [TARGET:]KIND[=MS][*COUNT], not \"" + spec + "\"";
        return std::nullopt;
    }
    Json j{{"kind", m[2].str()}};
    if (m[1].matched) j["target"] = m[1].str();
    if (m[3].matched) j["ms"] = std::stoi(m[3].str());
    if (m[4].matched) j["count"] = std::stoi(m[4].str());
    return fromJson(j, error);
}

std::optional<Fault> FaultInjector::fromJson(const Json& j, std::string& error) {
    Fault f;
    if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) {
        error = "a fault needs a \"kind\"";
        return std::nullopt;
    }
    auto kind = kindNamed(j["kind"].get<std::string>());
    if (!kind) {
        error = "unknown fault kind \"" + j["kind"].get<std::string>() +
                "\" (delay, drop, truncate, corrupt, http500, empty-array, html)";
        return std::nullopt;
    }
    f.kind = *kind;
    if (j.contains("target")) {
        if (!j["target"].is_string() || !validTarget(j["target"].get<std::string>())) {
            error = "a fault's target is a script name, \"files\" or \"all\"";
            return std::nullopt;
        }
        f.target = j["target"].get<std::string>();
    }
    if (j.contains("ms")) {
        if (!j["ms"].is_number_integer() || j["ms"].get<int>() < 0 || j["ms"].get<int>() > 600000) {
            error = "a fault's \"ms\" is a whole number of milliseconds up to 600000";
            return std::nullopt;
        }
        f.delayMs = j["ms"].get<int>();
    }
    // A delay given without a time, or with 0, becomes one second; otherwise it would use up its
    // count with no effect.
    if (f.kind == FaultKind::Delay && f.delayMs == 0) f.delayMs = 1000;
    if (j.contains("count")) {
        if (!j["count"].is_number_integer() || j["count"].get<int>() < 1) {
            error = "a fault's \"count\" is a whole number from 1";
            return std::nullopt;
        }
        f.remaining = j["count"].get<int>();
    }
    return f;
}

void FaultInjector::add(const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

void FaultInjector::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

Json FaultInjector::describe() const {
    std::lock_guard lock(mutex_);
    Json out = Json::array();
    for (const auto& f : faults_) {
        Json j{{"target", f.target}, {"kind", faultKindName(f.kind)}};
        if (f.kind == FaultKind::Delay) j["ms"] = f.delayMs;
        // A negative count means no limit, so it is left out, just as fromJson() reads a missing
        // count.
        if (f.remaining >= 0) j["count"] = f.remaining;
        out.push_back(j);
    }
    return out;
}

FaultInjector::Plan FaultInjector::take(const std::string& target) {
    Plan plan;
    std::lock_guard lock(mutex_);
    for (auto& f : faults_) {
        if (f.remaining == 0 || (f.target != "all" && f.target != target)) continue;
        // Delays add up, so 300 and 500 hold one request for 800 ms, and they combine with a
        // mutation. Of several mutations the earliest added wins.
        if (f.kind == FaultKind::Delay) {
            plan.delayMs += f.delayMs;
        } else if (!plan.mutation) {
            plan.mutation = f.kind;
        } else {
            continue;  // one change of the reply at a time; the next fault waits for a later request
        }
        // Reached only by faults that went into the plan. The default of -1 is not counted down
        // and lasts until clear().
        if (f.remaining > 0) --f.remaining;
    }
    std::erase_if(faults_, [](const Fault& f) { return f.remaining == 0; });
    return plan;
}

}  // namespace devserver
