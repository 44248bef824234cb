/*
 * Turns an extensionless asset path into a loaded picture, sound or text by trying a fixed list of
 * extensions under the built-in assets folder. Single loads check their cache first, then resolve
 * the path, decode the file and store the result under the path as it was asked for. The folder
 * loads list file names, strip the extension and go back through the single loads, so both routes
 * share the same two caches. Failed loads are not cached, so asking again looks at the disk again.
 */
#include "engine/platform/Resources.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/AppPaths.h"

namespace engine {

namespace {
const std::vector<std::string> kPictures = {".png", ".jpg", ".jpeg"};
const std::vector<std::string> kSounds = {".ogg", ".mp3", ".wav"};
// The empty entry comes last and matches the path exactly as given, so a text path may also carry
// its own extension: "a/b.csv" is found once "a/b.csv.json" and the others are not.
const std::vector<std::string> kTexts = {".json", ".txt", ".xml", ".html", ""};

// Function-local statics are built on first use, so a load made during static initialization still
// finds a constructed map.
std::map<std::string, TexturePtr>& textures() {
    static std::map<std::string, TexturePtr> m;
    return m;
}
std::map<std::string, AudioClipPtr>& clips() {
    static std::map<std::string, AudioClipPtr> m;
    return m;
}

// Walks the path step by step and refuses only a step that is exactly "..": "a/../b" fails at its
// second step, while "a/..b" passes. Backslashes are refused outright, so '/' is the one separator
// to split on.
bool safeRelative(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    // The bound includes size() because a path ending in '/' leaves start there; substr then
    // yields an empty last step and the loop breaks.
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

bool hasExtension(const std::string& name, const std::vector<std::string>& exts) {
    for (auto& e : exts) {
        // An empty extension would match every name.
        if (e.empty()) continue;
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

// Cuts at the last dot only, so "cat.big.png" becomes "cat.big", and resolve() can add ".png" back
// to find the file.
std::string stem(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
}  // namespace

std::optional<std::string> Resources::resolve(const std::string& path, const std::vector<std::string>& extensions) {
    if (!safeRelative(path)) {
        error("Resource path refused: " + path);
        return std::nullopt;
    }
    std::string base = files::join(paths::builtinAssetsFolder(), path);
    // The order of the list decides: with both cat.png and cat.jpg present, "cat" gives cat.png.
    for (auto& e : extensions)
        if (files::isFile(base + e)) return base + e;
    return std::nullopt;
}

TexturePtr Resources::loadTexture(const std::string& path) {
    auto& cache = textures();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto file = resolve(path, kPictures);
    if (!file) {
        warning("Resource picture not found: " + path);
        return nullptr;
    }
    auto tex = Texture::fromFile(*file);
    if (!tex) {
        error("Resource picture unreadable: " + *file);
        return nullptr;
    }
    cache[path] = tex;
    return tex;
}

// Only the texture is cached; each call creates its sprite anew from it.
SpritePtr Resources::loadSprite(const std::string& path) {
    auto tex = loadTexture(path);
    return tex ? Sprite::create(tex) : nullptr;
}

AudioClipPtr Resources::loadAudioClip(const std::string& path) {
    auto& cache = clips();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto file = resolve(path, kSounds);
    if (!file) {
        warning("Resource sound not found: " + path);
        return nullptr;
    }
    std::string problem;
    auto clip = AudioClip::load(*file, &problem);
    if (!clip) return nullptr;  // the clip loader has logged why
    cache[path] = clip;
    return clip;
}

std::optional<std::string> Resources::loadText(const std::string& path) {
    auto file = resolve(path, kTexts);
    if (!file) {
        warning("Resource text not found: " + path);
        return std::nullopt;
    }
    return files::readText(*file);
}

std::vector<std::pair<std::string, SpritePtr>> Resources::loadAllSprites(const std::string& folder) {
    std::vector<std::pair<std::string, SpritePtr>> out;
    // Trailing slashes go, so "Games/" and "Games" build the same cache keys as a direct load of
    // "Games/x". What is left empty means the assets folder itself, which safeRelative() would
    // refuse, hence the separate test.
    std::string rel = folder;
    while (!rel.empty() && rel.back() == '/') rel.pop_back();
    if (!rel.empty() && !safeRelative(rel)) return out;
    for (auto& name : files::listFiles(files::join(paths::builtinAssetsFolder(), rel))) {
        if (!hasExtension(name, kPictures)) continue;
        std::string p = rel.empty() ? stem(name) : rel + "/" + stem(name);
        // A picture that cannot be loaded is left out, so the result can be shorter than the
        // folder listing.
        if (auto s = loadSprite(p)) out.emplace_back(stem(name), s);
    }
    return out;
}

std::vector<std::pair<std::string, AudioClipPtr>> Resources::loadAllAudioClips(const std::string& folder) {
    std::vector<std::pair<std::string, AudioClipPtr>> out;
    std::string rel = folder;
    while (!rel.empty() && rel.back() == '/') rel.pop_back();
    if (!rel.empty() && !safeRelative(rel)) return out;
    for (auto& name : files::listFiles(files::join(paths::builtinAssetsFolder(), rel))) {
        if (!hasExtension(name, kSounds)) continue;
        std::string p = rel.empty() ? stem(name) : rel + "/" + stem(name);
        if (auto c = loadAudioClip(p)) out.emplace_back(stem(name), c);
    }
    return out;
}

void Resources::clearCache() {
    textures().clear();
    clips().clear();
}

}  // namespace engine
