#pragma once
// How each kind of toast looks and lives, apart from any drawing, so the rules can be checked alone.
#include <string>

#include "engine/render/Color.h"

using ToastColor = engine::Color32;

struct ToastStyle {
    ToastColor color;
    float dismiss_time = 5.0f;  // seconds as given to setUp; 5 means "by the message's length"
    bool allow_user_dismiss = true;
};

// The style of a toast kind (ToastMessageTool::TYPE); unknown kinds are white with the 5 s rule.
ToastStyle toastStyleFor(int type);

// The life of a toast: a dismiss_time of exactly 5 becomes (characters / 5) + 5 seconds, counting
// characters, not bytes, so a Chinese message lives as long as an English one of the same length.
float toastLifeSeconds(const std::string& message, float dismiss_time);

// Characters of a UTF-8 text (bytes that do not continue a sequence).
int utf8Length(const std::string& text);
