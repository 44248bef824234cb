/*
 * Compares two dotted version texts part by part as whole numbers, and words the update message.
 * compareClientVersion splits both texts and returns at the first part that decides.
 */
#include "scenes/startup/ClientVersion.h"

#include <optional>
#include <vector>

namespace {

std::vector<std::string> splitParts(const std::string& version) {
    // Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part,
    // which wholeNumber rejects.
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    while (true) {
        auto dot = version.find('.', from);
        parts.push_back(version.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    return parts;
}

// A part of digits only, small enough to compare; anything else is no whole number.
std::optional<unsigned long long> wholeNumber(const std::string& part) {
    // Eighteen digits always fit into 64 bits, so the sum below cannot overflow.
    if (part.empty() || part.size() > 18) return std::nullopt;
    unsigned long long n = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned long long>(c - '0');
    }
    return n;
}

}  // namespace

ClientVersionOffer compareClientVersion(const std::string& installed, const std::string& offered) {
    const auto mine = splitParts(installed);
    const auto theirs = splitParts(offered);
    ClientVersionOffer out{false, offered};
    // As numbers, 1.10 is newer than 1.9. Installed 1.2.1 against offered 1.2 leaves the loop with
    // nothing newer; installed 1.2 against offered 1.2.1 runs out of installed parts and returns
    // an empty text.
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        if (i >= mine.size()) return {false, ""};
        auto a = wholeNumber(mine[i]);
        auto b = wholeNumber(theirs[i]);
        if (!a || !b) return {false, ""};
        if (*b > *a) {
            out.newer = true;
            return out;
        }
        if (*a > *b) return out;
    }
    return out;
}

std::string updateMessage(const std::string& shownVersion) {
    return "A new version is available. \n(Version: " + shownVersion + ")";
}
