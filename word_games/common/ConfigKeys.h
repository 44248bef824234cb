#pragma once
// Reads the required keys of one object of a game's "custom_config". The first key that is
// missing or of the wrong kind is logged and makes the reader fail; the caller then does not
// begin the game. Later reads of a failed reader give empty values and log nothing more.
#include <string>
#include <string_view>

#include "engine/io/Json.h"

namespace wordgames {

class RequiredKeys {
public:
    // `where` names the object in log lines ("question_list[2]").
    RequiredKeys(const engine::Json& object, std::string where);

    // A string as it is, or a number's decimal text.
    std::string text(std::string_view key);
    // A whole number, or a text of digits.
    long long integer(std::string_view key);
    // true or false, also written as the text "true" / "false" or the number 1 / 0.
    bool flag(std::string_view key);
    // An array; a failed read gives an empty one.
    const engine::Json& array(std::string_view key);

    bool ok() const { return ok_; }
    const std::string& problem() const { return problem_; }

private:
    const engine::Json* member(std::string_view key);
    void fail(std::string_view key, const std::string& what);

    const engine::Json& object_;
    std::string where_;
    bool ok_ = true;
    std::string problem_;
};

}  // namespace wordgames
