#pragma once
// The app's local requests for stored sounds ("file://" addresses and plain paths): the file is
// the request's answer, its clip is taken from it. A missing or unreadable file is the request's
// error; bytes that are no sound are an error of taking the clip.
#include <string>

#include "engine/audio/AudioClip.h"

namespace game_detail {

struct LocalClip {
    std::string requestError;  // not empty: the request failed, there is nothing to take
    std::string clipError;     // not empty: the bytes came but hold no sound
    engine::AudioClipPtr clip;
};

LocalClip requestLocalClip(const std::string& address, engine::AudioLoadMode mode);

}  // namespace game_detail
