/*
 * Turns a stored picture file into a sprite, giving null at the first step that fails. An empty
 * path is refused without a log line here.
 */
#include "word_games/common/Pictures.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "services/FileService.h"

namespace wordgames {

engine::SpritePtr loadPicture(const std::string& path) {
    FileService* files = FileService::Instance();
    if (!files || path.empty()) return nullptr;
    auto bytes = files->loadFile(path);
    if (!bytes) return nullptr;
    // The texture takes the picture's size when the bytes decode.
    auto texture = engine::Texture::create(2, 2);
    if (!texture->loadImage(*bytes)) {
        engine::error("Picture does not decode: " + path);
        return nullptr;
    }
    // A picture of 400 by 300 pixels becomes 4 by 3 world units.
    return engine::Sprite::create(texture, 100.0f);
}

}  // namespace wordgames
