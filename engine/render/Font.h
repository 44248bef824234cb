#pragma once
// Fonts: a face file read once (HarfBuzz for metrics and shaping, FreeType for drawing glyphs),
// and `Font`, a chain of faces (the first that has a character draws it: Andika, then
// WenQuanYi Micro Hei for Chinese) at one pixel size with its glyph atlas. Layout needs only
// metrics, so it works with no GL context; glyphs are drawn into the atlas on first use.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

struct hb_font_t;
struct FT_FaceRec_;

namespace engine {

class FontFace;
using FontFacePtr = std::shared_ptr<FontFace>;

class FontFace {
public:
    // None, with an error line, when the file is missing or not a font.
    static FontFacePtr load(const std::string& path, int index = 0);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    // 0 when the face has no glyph for the character.
    std::uint32_t glyphFor(char32_t c) const;
    int unitsPerEm() const { return upem_; }
    // In font units, y up.
    int ascender() const { return ascender_; }
    int descender() const { return descender_; }  // negative
    int lineGap() const { return lineGap_; }
    struct Extents {
        int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        bool empty() const { return xMax <= xMin || yMax <= yMin; }
    };
    Extents glyphExtents(std::uint32_t glyph) const;
    int glyphAdvance(std::uint32_t glyph) const;

    hb_font_t* hbFont() const { return hb_; }
    FT_FaceRec_* ftFace() const { return ft_; }

private:
    FontFace() = default;
    std::string path_;
    std::vector<std::uint8_t> bytes_;
    hb_font_t* hb_ = nullptr;
    FT_FaceRec_* ft_ = nullptr;
    int upem_ = 1000, ascender_ = 800, descender_ = -200, lineGap_ = 0;
};

// Where a glyph sits in the atlas and the box it covers around the pen position, in ems
// (multiply by the font size), y up, the outline and a pixel of margin included.
struct AtlasGlyph {
    int page = 0;
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    glm::vec2 emMin{0.0f}, emMax{0.0f};
    bool empty = true;
};

class Font;
using FontPtr = std::shared_ptr<Font>;

class Font : public std::enable_shared_from_this<Font> {
public:
    static constexpr int kReferencePixelSize = 64;

    // Faces by file name or path, the first the main one, the rest fallbacks (see findFontFile).
    static FontPtr load(const std::vector<std::string>& files, int pixelSize = kReferencePixelSize);
    static FontPtr fromFaces(std::vector<FontFacePtr> faces, int pixelSize = kReferencePixelSize);
    // Andika with WenQuanYi Micro Hei as the fallback; none (error logged once) without them.
    static FontPtr defaultFont();
    // assets/fonts/ (under $LUMORA_ASSET_DIR, then the working folder), then the system fonts;
    // a path that exists is taken as it is. Empty when the font is nowhere.
    static std::string findFontFile(const std::string& name);

    const std::vector<FontFacePtr>& faces() const { return faces_; }
    const FontFacePtr& primary() const { return faces_.front(); }
    int pixelSize() const { return pixelSize_; }
    // The same faces at another pixel size (shared atlas per size).
    FontPtr atSize(int pixelSize);
    // A pixel size from a small set, at least the wanted one (fewer atlases to keep).
    static int bucketPixelSize(float wanted);

    // Which face draws the character: the first that has it, else the main face.
    int faceFor(char32_t c) const;

    // The glyph drawn into the atlas (on first use); outlineEm is the outline thickness in ems.
    const AtlasGlyph& glyph(int face, std::uint32_t glyphId, float outlineEm);
    const TexturePtr& atlasPage(int page) const { return pages_[static_cast<std::size_t>(page)]; }
    int atlasPageCount() const { return static_cast<int>(pages_.size()); }

private:
    struct Shared {
        // Every size made stays: fonts are few and live for the whole run.
        std::map<int, FontPtr> sizes;
    };
    bool pack(int w, int h, int& page, int& x, int& y);

    std::vector<FontFacePtr> faces_;
    int pixelSize_ = kReferencePixelSize;
    std::shared_ptr<Shared> shared_;
    std::map<std::tuple<int, std::uint32_t, int>, AtlasGlyph> glyphs_;
    std::vector<TexturePtr> pages_;
    // Shelf packing on the newest page.
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine
