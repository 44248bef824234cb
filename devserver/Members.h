#pragma once
// Typed reading of a request's JSON members. A member of the wrong kind, or a required one that is
// missing, is recorded once as the request's problem; handlers check failed() and answer with an
// error envelope instead of guessing.
#include <cstdint>
#include <optional>
#include <string>

#include "devserver/Catalog.h"

namespace devserver {

class Members {
public:
    explicit Members(const Json& object, std::string where = {});

    // A whole number: a JSON integer, or a text of digits (the app's readers accept both).
    std::optional<std::int64_t> integer(const char* key, bool required = true);
    std::optional<std::string> text(const char* key, bool required = true);
    std::optional<bool> flag(const char* key, bool required = true);
    // The object under key, or an empty object when it is missing and not required.
    const Json& object(const char* key, bool required = true);
    bool has(const char* key) const;

    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    const Json* find(const char* key, bool required);
    void wrong(const char* key, const char* kind);

    const Json& object_;
    std::string where_;
    std::string problem_;
};

}  // namespace devserver
