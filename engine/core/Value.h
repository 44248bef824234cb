#pragma once
// The argument of a call by name (sendMessage, startCoroutine by name, button actions bound with a
// constant argument).
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class GameObject;

using Value = std::variant<std::monostate, int, float, bool, std::string, GameObject*, glm::vec3, std::vector<int>>;

std::string describeValue(const Value& v);

// Converts a call argument to the type an operation takes. Numbers convert both ways (a float
// passed to an int operation is truncated toward zero, as the callers expect); nothing else does.
template <class A>
std::optional<A> valueAs(const Value& v) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, int>) {
        if (auto p = std::get_if<int>(&v)) return *p;
        if (auto p = std::get_if<float>(&v)) return static_cast<int>(*p);
        if (auto p = std::get_if<bool>(&v)) return *p ? 1 : 0;
        return std::nullopt;
    } else if constexpr (std::is_same_v<D, float>) {
        if (auto p = std::get_if<float>(&v)) return *p;
        if (auto p = std::get_if<int>(&v)) return static_cast<float>(*p);
        return std::nullopt;
    } else if constexpr (std::is_same_v<D, bool>) {
        if (auto p = std::get_if<bool>(&v)) return *p;
        if (auto p = std::get_if<int>(&v)) return *p != 0;
        return std::nullopt;
    } else {
        if (auto p = std::get_if<D>(&v)) return *p;
        return std::nullopt;
    }
}

}  // namespace engine
