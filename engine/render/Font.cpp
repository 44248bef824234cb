/*
 * Loads font faces, picks a face for each character and draws glyphs on demand into texture
 * atlases. One block of file bytes feeds both HarfBuzz, which gives metrics and character lookup
 * in font units, and FreeType, which rasterises. A caller chooses a face with faceFor and asks
 * glyph for the atlas entry, drawn on the first request and read from the cache afterwards. Fonts
 * made by atSize share the faces and the table of sizes, while each keeps its own glyph cache and
 * atlas pages.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace engine {

namespace {

constexpr int kAtlasSize = 1024;
constexpr int kGlyphPadding = 1;  // pixels around each glyph: bilinear filtering must not bleed

FT_Library library() {
    // FreeType starts once, on first use. A failed start is remembered as null and not tried
    // again, so each later FontFace::load fails as well.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            error("Font: FreeType does not start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

}  // namespace

FontFacePtr FontFace::load(const std::string& path, int index) {
    auto bytes = files::readBytes(path);
    if (!bytes || bytes->empty()) {
        error("Font: cannot read " + path);
        return nullptr;
    }
    FontFacePtr f(new FontFace());
    f->path_ = path;
    // Both libraries read straight from this buffer, so it must live in the face, unchanged, until
    // the destructor has released their handles.
    f->bytes_ = std::move(*bytes);

    if (!library() ||
        FT_New_Memory_Face(library(), f->bytes_.data(), static_cast<FT_Long>(f->bytes_.size()), index, &f->ft_) != 0) {
        error("Font: not a font file: " + path);
        // The half-built face is destroyed by this return; the null handle keeps its destructor
        // from calling FT_Done_Face.
        f->ft_ = nullptr;
        return nullptr;
    }
    // The blob borrows the bytes: with no destroy callback, HarfBuzz does not free them.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(f->bytes_.data()),
                                     static_cast<unsigned>(f->bytes_.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
    // The face holds its own reference to the blob, and the font one to the face, so the local
    // references are dropped as soon as they have been passed on. Destroying the font later
    // releases the whole chain.
    hb_blob_destroy(blob);
    f->upem_ = static_cast<int>(hb_face_get_upem(face));
    f->hb_ = hb_font_create(face);
    hb_face_destroy(face);
    // Metrics and shaping in font units; sizes are applied by the layout.
    hb_font_set_scale(f->hb_, f->upem_, f->upem_);

    hb_position_t asc = 0, desc = 0, gap = 0;
    // Ascender and descender are taken as a pair from one source, never mixed. The line gap is
    // optional and does not decide which branch runs.
    if (hb_ot_metrics_get_position(f->hb_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &asc) &&
        hb_ot_metrics_get_position(f->hb_, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &desc)) {
        hb_ot_metrics_get_position(f->hb_, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &gap);
        f->ascender_ = asc;
        f->descender_ = desc;
        f->lineGap_ = gap;
    } else {
        // FreeType's height is the distance between baselines, so the gap is what remains of it
        // after ascent and descent: height 1200, ascender 900 and descender -250 leave 50. A
        // height below their sum gives 0.
        f->ascender_ = f->ft_->ascender;
        f->descender_ = f->ft_->descender;
        f->lineGap_ = std::max(0, f->ft_->height - (f->ft_->ascender - f->ft_->descender));
    }
    return f;
}

FontFace::~FontFace() {
    // Either handle can be null when load gave up part-way. Members are destroyed after this body,
    // so bytes_ still exists while the libraries let go of it.
    if (hb_) hb_font_destroy(hb_);
    if (ft_) FT_Done_Face(ft_);
}

std::uint32_t FontFace::glyphFor(char32_t c) const {
    hb_codepoint_t g = 0;
    // Glyph 0 is the missing-glyph entry of a font, so it doubles as the "not here" answer that
    // faceFor tests for.
    return hb_font_get_nominal_glyph(hb_, static_cast<hb_codepoint_t>(c), &g) ? g : 0;
}

FontFace::Extents FontFace::glyphExtents(std::uint32_t glyph) const {
    hb_glyph_extents_t e{};
    if (!hb_font_get_glyph_extents(hb_, glyph, &e)) return {};
    // HarfBuzz gives the top-left bearing and a negative height (y up).
    return {e.x_bearing, e.y_bearing + e.height, e.x_bearing + e.width, e.y_bearing};
}

int FontFace::glyphAdvance(std::uint32_t glyph) const { return hb_font_get_glyph_h_advance(hb_, glyph); }

// ---------------------------------------------------------------------------------------------

std::string Font::findFontFile(const std::string& name) {
    if (name.find('/') != std::string::npos && files::isFile(name)) return name;
    std::vector<std::string> candidates;
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("LUMORA_ASSET_DIR"); dir && *dir)
        candidates.push_back(files::join(files::join(dir, "fonts"), name));
    candidates.push_back(files::join("assets/fonts", name));
    candidates.push_back(files::join("/usr/share/fonts/truetype/andika", name));
    candidates.push_back(files::join("/usr/share/fonts/truetype/wqy", name));
    for (const auto& c : candidates)
        if (files::isFile(c)) return c;
    return {};
}

FontPtr Font::fromFaces(std::vector<FontFacePtr> faces, int pixelSize) {
    // Null faces are dropped before the emptiness check, so a font made here has at least one
    // face. primary, faceFor and glyph depend on that.
    faces.erase(std::remove(faces.begin(), faces.end(), nullptr), faces.end());
    if (faces.empty()) return nullptr;
    auto f = std::make_shared<Font>();
    f->faces_ = std::move(faces);
    f->pixelSize_ = std::max(4, pixelSize);
    f->shared_ = std::make_shared<Shared>();
    // The font enters its own table, so atSize with this same size returns it instead of building
    // a second atlas.
    f->shared_->sizes[f->pixelSize_] = f;
    return f;
}

FontPtr Font::load(const std::vector<std::string>& files, int pixelSize) {
    std::vector<FontFacePtr> faces;
    for (const auto& name : files) {
        std::string path = findFontFile(name);
        if (path.empty()) {
            // A font that cannot be found is logged and skipped, and the others keep their order.
            // If the main face is missing, the first fallback takes its place.
            error("Font: cannot find " + name);
            continue;
        }
        if (auto face = FontFace::load(path)) faces.push_back(std::move(face));
    }
    return fromFaces(std::move(faces), pixelSize);
}

FontPtr Font::defaultFont() {
    // The result is kept even when it is null, so the search and its error line happen once per
    // run.
    static FontPtr font = [] {
        auto f = load({"Andika-Regular.ttf", "wqy-microhei.ttc"});
        if (!f) error("Font: no default font (Andika and WenQuanYi Micro Hei are both missing)");
        return f;
    }();
    return font;
}

FontPtr Font::atSize(int pixelSize) {
    // This is the same floor as in fromFaces, so requests for 1 and for 4 meet in one table entry.
    pixelSize = std::max(4, pixelSize);
    // Indexing adds an empty slot for a new size, and writing through the reference fills it.
    // Since the new font gets the same table, any of these fonts returns the same object for a
    // given size.
    auto& slot = shared_->sizes[pixelSize];
    if (!slot) {
        slot = std::make_shared<Font>();
        slot->faces_ = faces_;
        slot->pixelSize_ = pixelSize;
        slot->shared_ = shared_;
    }
    return slot;
}

int Font::bucketPixelSize(float wanted) {
    static constexpr std::array<int, 15> kSizes{12, 16, 20, 24, 28, 32, 40, 48, 64, 80, 96, 128, 160, 192, 256};
    // The first size not below the request wins: 33 gives 40 and 12.5 gives 16. Above 256 the
    // answer stays at 256, which is then smaller than the request.
    for (int s : kSizes)
        if (wanted <= static_cast<float>(s)) return s;
    return kSizes.back();
}

int Font::faceFor(char32_t c) const {
    for (std::size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->glyphFor(c) != 0) return static_cast<int>(i);
    return 0;
}

// Glyphs go left to right on a shelf as tall as its tallest glyph. At shelfX_ 1000 a glyph 30 wide
// would end at 1030, past 1024, so it starts the next shelf at x 0. When the height runs out a new
// page opens, and older pages get no more glyphs. False means that the glyph is larger than a
// whole page.
bool Font::pack(int w, int h, int& page, int& x, int& y) {
    if (w > kAtlasSize || h > kAtlasSize) return false;
    auto newPage = [this] {
        auto tex = Texture::create(kAtlasSize, kAtlasSize);
        tex->setFilterMode(FilterMode::Bilinear);
        pages_.push_back(tex);
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    };
    if (pages_.empty()) newPage();
    if (shelfX_ + w > kAtlasSize) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h > kAtlasSize) newPage();
    page = static_cast<int>(pages_.size()) - 1;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const AtlasGlyph& Font::glyph(int faceIndex, std::uint32_t glyphId, float outlineEm) {
    faceIndex = std::clamp(faceIndex, 0, static_cast<int>(faces_.size()) - 1);
    // Outline radius in 1/64 pixel, as FreeType's stroker takes it.
    const int radius = std::max(0, static_cast<int>(std::lround(outlineEm * pixelSize_ * 64.0f)));
    // The rounded radius is part of the key, so outlines that differ by less than rounding share
    // one picture: 0.05 em at 64 px is 204.8, kept as 205.
    auto key = std::make_tuple(faceIndex, glyphId, radius);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    // The entry is stored before any drawing, so every early return leaves an empty result in the
    // cache and the glyph is not tried again. A std::map does not move its nodes, so returned
    // references stay valid as more glyphs are added.
    AtlasGlyph& out = glyphs_[key];

    // Embedded bitmaps are refused below because the stroker works on outlines.
    FT_Face face = faces_[static_cast<std::size_t>(faceIndex)]->ftFace();
    // One face serves every size; its size is set for each glyph drawn.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize_)) != 0 ||
        FT_Load_Glyph(face, glyphId, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return out;
    FT_Glyph fillGlyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &fillGlyph) != 0) return out;
    FT_Glyph strokeGlyph = nullptr;
    if (radius > 0) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library(), &stroker) == 0) {
            FT_Stroker_Set(stroker, radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            // Asking for the outer border gives the glyph grown by the radius with its inside
            // filled, not a hollow ring. If stroking fails, the copy is freed and the glyph is
            // drawn without an outline.
            if (FT_Get_Glyph(face->glyph, &strokeGlyph) == 0 &&
                FT_Glyph_StrokeBorder(&strokeGlyph, stroker, false, true) != 0) {
                FT_Done_Glyph(strokeGlyph);
                strokeGlyph = nullptr;
            }
            FT_Stroker_Done(stroker);
        }
    }
    // On success FT_Glyph_To_Bitmap destroys the outline glyph and puts the bitmap in its place,
    // so g must be a reference. On failure g still holds the outline.
    auto render = [](FT_Glyph& g) -> FT_BitmapGlyph {
        if (!g) return nullptr;
        if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, true) != 0) return nullptr;
        return reinterpret_cast<FT_BitmapGlyph>(g);
    };
    FT_BitmapGlyph fill = render(fillGlyph);
    FT_BitmapGlyph stroke = render(strokeGlyph);

    // The picture covers both bitmaps; the box is kept relative to the pen on the baseline.
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (FT_BitmapGlyph b : {fill, stroke}) {
        // A space has no pixels and is skipped here. If both pictures are blank, any stays false,
        // no atlas room is used and the entry stays empty.
        if (!b || b->bitmap.width == 0 || b->bitmap.rows == 0) continue;
        // FreeType's top counts upwards from the baseline: a top of 40 with 50 rows gives a bottom
        // of -10.
        int l = b->left, t = b->top, r = b->left + static_cast<int>(b->bitmap.width),
            bo = b->top - static_cast<int>(b->bitmap.rows);
        if (!any) left = l, top = t, right = r, bottom = bo;
        else left = std::min(left, l), top = std::max(top, t), right = std::max(right, r), bottom = std::min(bottom, bo);
        any = true;
    }
    if (any) {
        // The margin counts on both sides, so a box of 20 by 30 takes 22 by 32 pixels.
        const int w = right - left + 2 * kGlyphPadding, h = top - bottom + 2 * kGlyphPadding;
        int page = 0, ax = 0, ay = 0;
        if (pack(w, h, page, ax, ay)) {
            Texture& tex = *pages_[static_cast<std::size_t>(page)];
            std::vector<Color32> block(static_cast<std::size_t>(w) * h, Color32(0, 0, 0, 0));
            // The fill goes to red and the outline to green, with alpha as the larger of the two.
            // Keeping them apart lets the shader for material 1 in RenderBatch colour each at draw
            // time.
            auto blit = [&](FT_BitmapGlyph b, int channel) {
                if (!b) return;
                // With top 40, bottom -10 and 50 rows, the first row lands at 50 and the last at
                // 1. In a block 52 high this leaves rows 0 and 51 as margin.
                for (unsigned row = 0; row < b->bitmap.rows; ++row) {
                    // Bitmap rows run downwards; the atlas keeps rows bottom-up.
                    int by = (b->top - static_cast<int>(row)) - bottom - 1 + kGlyphPadding;
                    for (unsigned col = 0; col < b->bitmap.width; ++col) {
                        int bx = b->left - left + static_cast<int>(col) + kGlyphPadding;
                        std::uint8_t v = b->bitmap.buffer[row * static_cast<unsigned>(b->bitmap.pitch) + col];
                        Color32& px = block[static_cast<std::size_t>(by) * w + bx];
                        (channel == 0 ? px.r : px.g) = v;
                        px.a = std::max({px.a, px.r, px.g});
                    }
                }
            };
            blit(fill, 0);
            blit(stroke, 1);
            tex.setPixels32(ax, ay, w, h, block.data());
            tex.apply();
            const float inv = 1.0f / static_cast<float>(kAtlasSize);
            const float em = 1.0f / static_cast<float>(pixelSize_);
            out.page = page;
            out.uvMin = {ax * inv, ay * inv};
            out.uvMax = {(ax + w) * inv, (ay + h) * inv};
            // This box includes the margin just as the uv box does, so both describe the same
            // pixels. At 64 px a left of 2 becomes (2 - 1) / 64 = 0.015625 em.
            out.emMin = {(left - kGlyphPadding) * em, (bottom - kGlyphPadding) * em};
            out.emMax = {(right + kGlyphPadding) * em, (top + kGlyphPadding) * em};
            out.empty = false;
        } else {
            warning("Font: glyph too large for the atlas at " + std::to_string(pixelSize_) + " px");
        }
    }
    // After a successful render both variables point to the same bitmap glyph, so just one of them
    // may be freed.
    if (fill) FT_Done_Glyph(reinterpret_cast<FT_Glyph>(fill));
    else if (fillGlyph) FT_Done_Glyph(fillGlyph);
    if (stroke) FT_Done_Glyph(reinterpret_cast<FT_Glyph>(stroke));
    else if (strokeGlyph) FT_Done_Glyph(strokeGlyph);
    return out;
}

}  // namespace engine
