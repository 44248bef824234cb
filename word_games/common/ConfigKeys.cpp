/*
 * Reads required members of a JSON object and remembers the first thing wrong with it. The typed
 * readers fetch their value through member, and an absent key or a wrong form goes to fail, which
 * stores and logs the problem. From then on they return an empty text, 0, false or an empty list
 * without looking further. A caller can thus read a run of keys and check for failure once, but
 * must do so before trusting a value, since 0 or false may also be real content.
 */
#include "word_games/common/ConfigKeys.h"

#include <cctype>

#include "engine/core/Log.h"

namespace wordgames {

RequiredKeys::RequiredKeys(const engine::Json& object, std::string where)
    : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) {
        ok_ = false;
        problem_ = where_ + " is not an object";
        engine::error("Word game configuration: " + problem_);
    }
}

const engine::Json* RequiredKeys::member(std::string_view key) {
    if (!ok_) return nullptr;
    const engine::Json* v = engine::jsonMember(object_, key);
    if (!v) fail(key, "is missing");
    return v;
}

void RequiredKeys::fail(std::string_view key, const std::string& what) {
    // Keeps the first problem, so one mistake gives one log line.
    if (!ok_) return;
    ok_ = false;
    problem_ = where_ + " \"" + std::string(key) + "\" " + what;
    engine::error("Word game configuration: " + problem_);
}

std::string RequiredKeys::text(std::string_view key) {
    const engine::Json* v = member(key);
    if (!v) return {};
    auto t = engine::jsonText(*v);
    if (!t) {
        fail(key, "is not a text");
        return {};
    }
    return *t;
}

long long RequiredKeys::integer(std::string_view key) {
    const engine::Json* v = member(key);
    if (!v) return 0;
    auto i = engine::jsonInt(*v);
    if (!i) {
        fail(key, "is not a whole number");
        return 0;
    }
    return *i;
}

bool RequiredKeys::flag(std::string_view key) {
    const engine::Json* v = member(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (s == "true") return true;
        if (s == "false") return false;
    }
    // The numbers 1 and 0 count as a flag; 2 falls through to the failure.
    if (auto i = engine::jsonInt(*v); i && (*i == 0 || *i == 1)) return *i == 1;
    fail(key, "is not true or false");
    return false;
}

const engine::Json& RequiredKeys::array(std::string_view key) {
    // Static, because a reference to it is returned and must stay valid after the call. Looping
    // over it does nothing.
    static const engine::Json empty = engine::Json::array();
    const engine::Json* v = member(key);
    if (!v) return empty;
    if (!v->is_array()) {
        fail(key, "is not a list");
        return empty;
    }
    return *v;
}

}  // namespace wordgames
