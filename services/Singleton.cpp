/*
 * Keeps the list of reset functions that each Singleton type adds on first use, and derives the
 * readable class names used for service objects and log texts.
 */
#include "services/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <vector>

namespace singleton_detail {

namespace {
std::vector<void (*)()>& resets() {
    static std::vector<void (*)()> r;
    return r;
}
}  // namespace

std::string plainTypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Template arguments may hold "::" too; cut namespaces only before them.
    auto angle = name.find('<');
    // For "app::Box<ns::Item>" the search runs backwards from "<", finds the "::" after "app" and
    // leaves "Box<ns::Item>".
    auto scope = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    if (scope != std::string::npos) name = name.substr(scope + 2);
    return name;
}

void registerReset(void (*reset)()) { resets().push_back(reset); }

}  // namespace singleton_detail

void resetSingletonsForTests() {
    for (auto* r : singleton_detail::resets()) r();
}
