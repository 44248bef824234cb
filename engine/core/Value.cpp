/*
 * Turns a call argument into readable text that starts with its kind, by visiting the variant with
 * one overload per alternative.
 */
#include "engine/core/Value.h"

#include "engine/core/GameObject.h"

namespace engine {

std::string describeValue(const Value& v) {
    struct V {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(int i) const { return "int " + std::to_string(i); }
        std::string operator()(float f) const { return "float " + std::to_string(f); }
        std::string operator()(bool b) const { return b ? "bool true" : "bool false"; }
        std::string operator()(const std::string& s) const { return "text \"" + s + "\""; }
        // A null object pointer is a legal argument and reads "object none", which tells it apart
        // from the plain "none" of an empty Value.
        std::string operator()(GameObject* g) const { return g ? "object " + g->name() : "object none"; }
        std::string operator()(const glm::vec3& p) const {
            return "vector (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
        }
        std::string operator()(const std::vector<int>& l) const { return "list of " + std::to_string(l.size()) + " ints"; }
    };
    return std::visit(V{}, v);
}

}  // namespace engine
