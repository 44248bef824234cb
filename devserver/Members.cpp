/*
 * Reads typed values out of one JSON object and remembers only the first problem, so a handler can
 * read several members in a row and check failed() once. The typed readers share find(), which
 * treats null like an absent key, and report a wrong type through wrong().
 */
#include "devserver/Members.h"

#include <limits>

namespace devserver {

namespace {
// Static, so references to it stay valid after a Members is gone.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}
}  // namespace

// object_ is a reference, not a copy, so the JSON passed in must outlive this object.
Members::Members(const Json& object, std::string where)
    : object_(object.is_object() ? object : emptyObject()), where_(std::move(where)) {}

// True for a member holding null too, unlike find().
bool Members::has(const char* key) const { return object_.contains(key); }

const Json* Members::find(const char* key, bool required) {
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) {
        if (required && problem_.empty()) problem_ = "Missing member \"" + where_ + key + "\".";
        return nullptr;
    }
    return &*it;
}

void Members::wrong(const char* key, const char* kind) {
    if (problem_.empty()) problem_ = "Member \"" + where_ + key + "\" must be " + kind + ".";
}

std::optional<std::int64_t> Members::integer(const char* key, bool required) {
    const Json* v = find(key, required);
    if (!v) return std::nullopt;
    // The JSON reader keeps non-negative numbers unsigned; one beyond the signed range is refused
    // rather than wrapped.
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
    } else if (v->is_number_integer()) {
        return v->get<std::int64_t>();
    }
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        // Eighteen digits always fit a signed 64-bit number, so std::stoll cannot overflow. Signs,
        // spaces and empty text are refused.
        if (!s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos)
            return std::stoll(s);
    }
    wrong(key, "a whole number");
    return std::nullopt;
}

std::optional<std::string> Members::text(const char* key, bool required) {
    const Json* v = find(key, required);
    if (!v) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    wrong(key, "a text");
    return std::nullopt;
}

std::optional<bool> Members::flag(const char* key, bool required) {
    const Json* v = find(key, required);
    if (!v) return std::nullopt;
    if (v->is_boolean()) return v->get<bool>();
    wrong(key, "true or false");
    return std::nullopt;
}

const Json& Members::object(const char* key, bool required) {
    const Json* v = find(key, required);
    if (!v) return emptyObject();
    if (v->is_object()) return *v;
    // The caller still gets an empty object to read from; only failed() tells that the member was
    // wrong.
    wrong(key, "an object");
    return emptyObject();
}

}  // namespace devserver
