// Pictures and sounds from the content store.
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/AppInfo.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "services/GameService.h"
#include "services/game/LocalRequest.h"

namespace game_detail {

LocalClip requestLocalClip(const std::string& address, engine::AudioLoadMode mode) {
    LocalClip out;
    std::string path = address.rfind("file://", 0) == 0 ? address.substr(7) : address;
    if (path.empty() || !engine::files::isFile(path)) {
        out.requestError = "Cannot find the file " + path;
        return out;
    }
    auto bytes = engine::files::readBytes(path);
    if (!bytes) {
        out.requestError = "Cannot read the file " + path;
        return out;
    }
    out.clip = engine::AudioClip::fromBytes(std::move(*bytes), path, &out.clipError, mode);
    // Makes sure a missing clip comes with a reason, since loadAudioClip logs this text.
    if (!out.clip && out.clipError.empty()) out.clipError = "no sound in " + path;
    return out;
}

}  // namespace game_detail

// Returns null for an empty path and for a missing, unreadable or undecodable file; only the last
// of these is logged here.
engine::SpritePtr GameService::loadSpriteFromFile(const std::string& path) {
    if (path.empty() || !engine::files::isFile(path)) return nullptr;
    auto bytes = engine::files::readBytes(path);
    if (!bytes) return nullptr;
    auto texture = engine::Texture::fromImageBytes(*bytes);
    if (!texture) {
        engine::error("Picture does not decode: " + path);
        return nullptr;
    }
    // Covers the whole picture in its own pixels: a 640 by 480 texture gives 0, 0, 640, 480.
    engine::Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return engine::Sprite::create(texture, whole, {0.5f, 0.5f});
}

// The image keeps the sprite it has when the file is missing or does not decode.
void GameService::setImageSprite(engine::Image* image, const std::string& path) {
    if (!image || !engine::files::isFile(path)) return;
    if (auto sprite = loadSpriteFromFile(path)) image->setSprite(sprite);
}

// The type only chooses the branch and is not handed to the loader. On Android each type takes the
// request path below; elsewhere OGGVORBIS is loaded directly.
engine::Routine GameService::loadAudioClip(std::string path, AudioType type, ClipResult a_result) {
    const bool android = engine::platformKind() == engine::PlatformKind::Android;
    if (!android && type == AudioType::OGGVORBIS) {
        // Decoded whole, at once: the caller has its clip before this routine first waits.
        std::string error;
        auto clip = engine::AudioClip::load(path, &error, engine::AudioLoadMode::Decompress);
        if (!clip) engine::log(error + ", " + "loadAudioClip(" + path + ")");
        // Called on failure too, with a null clip, so the callback must test what it gets.
        if (a_result) a_result(clip);
        co_return;
    }
    std::string address = path;
    // requestLocalClip strips this prefix again, so both forms of the address read the same file.
    if (android) address = "file://" + path;
    // A request answers on a later frame.
    co_await engine::nextFrame();
    auto got = game_detail::requestLocalClip(address, engine::AudioLoadMode::Decompress);
    // A request error ends the routine without calling a_result, whereas bytes that hold no sound
    // still reach it as a null clip.
    if (!got.requestError.empty()) {
        engine::log(got.requestError);
        co_return;
    }
    if (!got.clip) engine::log(got.clipError + ", " + "loadAudioClip(" + path + ")");
    if (a_result) a_result(got.clip);
}
