#pragma once
// Built-in resources by path, as app code names them: "Words/image/cat", "SFX/pop",
// "Games/IdentifyShapeAndColor/". A path has no extension; the loader tries the kinds that fit
// (pictures .png/.jpg, sounds .ogg/.mp3/.wav, text .json/.txt/.xml/.html). Files come from the
// built-in assets folder. Pictures and clips are cached for the run. Templates by path are the
// engine's Templates.
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

class Resources {
public:
    static TexturePtr loadTexture(const std::string& path);
    static SpritePtr loadSprite(const std::string& path);
    static AudioClipPtr loadAudioClip(const std::string& path);
    static std::optional<std::string> loadText(const std::string& path);

    // Every asset of a kind in a folder, in the order the resource system gives: by file name.
    static std::vector<std::pair<std::string, SpritePtr>> loadAllSprites(const std::string& folder);
    static std::vector<std::pair<std::string, AudioClipPtr>> loadAllAudioClips(const std::string& folder);

    // The file a path stands for, none when no file of a fitting kind exists. Paths with an
    // absolute start or a ".." step are refused.
    static std::optional<std::string> resolve(const std::string& path, const std::vector<std::string>& extensions);
    static void clearCache();
};

}  // namespace engine
