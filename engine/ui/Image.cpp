/*
 * Turns a sprite and its display settings into quads: one stretched quad, a nine-part frame with
 * fixed borders, repeated tiles, or a partial fill along an axis or around a point. Setters store
 * a value and mark the mesh dirty, and also the layout when the preferred size may change; the
 * quads are made later, when the mesh is next read. Borders, tiles and preferred sizes share one
 * conversion from sprite pixels to canvas units. The aspect-corrected rectangle serves both
 * drawing and the alpha hit test, so the two agree on where the sprite lies.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::size_t kMaxTiles = 4096;

// Snaps to the nearest quarter turn and returns an exact axis vector. The remainder of a negative
// number is negative in C++, so -90 gives -1, which becomes 3, pointing down.
glm::vec2 axisDir(float degrees) {
    int q = static_cast<int>(std::lround(degrees / 90.0f)) % 4;
    if (q < 0) q += 4;
    switch (q) {
        case 0: return {1, 0};
        case 1: return {0, 1};
        case 2: return {-1, 0};
        default: return {0, -1};
    }
}

// Distance from c to the rectangle's edge along an axis direction.
float extentAlong(const Rect& r, glm::vec2 c, glm::vec2 d) {
    if (d.x > 0) return r.xMax() - c.x;
    if (d.x < 0) return c.x - r.x;
    if (d.y > 0) return r.yMax() - c.y;
    return c.y - r.y;
}

void pushVertex(UiMeshPart& p, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec2 pos, Color32 color) {
    Vertex v;
    v.position = {pos.x, pos.y, 0.0f};
    // The uv follows from the position within the full rectangle, so a partial shape cuts the
    // sprite instead of squeezing it. A side of zero length maps to the minimum uv and avoids a
    // division by zero.
    glm::vec2 t{r.width > 0 ? (pos.x - r.x) / r.width : 0.0f, r.height > 0 ? (pos.y - r.y) / r.height : 0.0f};
    v.uv = uvMin + t * (uvMax - uvMin);
    v.color = color;
    p.vertices.push_back(v);
}

// Sweeps around c in quarter turns, one quad per piece, with sign 1 for counter-clockwise. A fill
// of 0.6 over 4 pieces gives shares of 1, 1 and 0.4, and the fourth piece ends the loop.
void radialFill(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec2 c, float startDeg, float sign, int pieces,
                float fill, Color32 color, UiMeshPart& part) {
    for (int k = 0; k < pieces; ++k) {
        float f = std::clamp(fill * pieces - k, 0.0f, 1.0f);
        if (f <= 0.0f) break;
        glm::vec2 d0 = axisDir(startDeg + sign * 90.0f * k);
        glm::vec2 d1 = axisDir(startDeg + sign * 90.0f * (k + 1));
        // a and b run from c to the rectangle's edges and span this piece, so the unit-square
        // points below become positions as c + a * x + b * y.
        glm::vec2 a = d0 * extentAlong(r, c, d0);
        glm::vec2 b = d1 * extentAlong(r, c, d1);
        // The wedge's angle is measured in the piece's own unit square, so half a piece reaches its
        // diagonal whatever the rectangle's shape.
        float theta = f * kPi * 0.5f;
        glm::vec2 q[4];
        q[0] = {0, 0};
        q[1] = {1, 0};
        // Up to the diagonal the wedge is a triangle; the centre is repeated as fourth corner
        // because the mesh holds four vertices per quad. A share of 0.25 is 22.5 degrees and ends
        // at (1, 0.41).
        if (theta <= kPi * 0.25f + 1e-6f) {
            q[2] = {1, std::tan(theta)};
            q[3] = {0, 0};
        } else {
            q[2] = {1, 1};
            // Beyond the diagonal the far corner is included and the end slides along the top: a
            // share of 0.75 ends at (0.41, 1). A full piece uses exactly 0, so it meets the next
            // one without a rounding gap.
            q[3] = {f >= 1.0f ? 0.0f : 1.0f / std::tan(theta), 1};
        }
        for (auto& u : q) pushVertex(part, r, uvMin, uvMax, c + a * u.x + b * u.y, color);
    }
}

}  // namespace

void buildFilledQuads(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, Image::FillMethod method, int origin,
                      bool clockwise, float fill, Color32 color, UiMesh& out, const TexturePtr& texture) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    // Leaves before a part is requested, so an empty fill adds nothing to the mesh.
    if (fill <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    auto& part = out.part(texture);
    using FM = Image::FillMethod;
    if (method == FM::Horizontal || method == FM::Vertical) {
        Rect q = r;
        if (method == FM::Horizontal) {
            q.width = r.width * fill;
            // Origin 1 fills from the right, or from the top for a vertical fill; other values use
            // the left or bottom. A width of 200 at 0.25 from the right keeps the last 50 units.
            if (origin == 1) q.x = r.xMax() - q.width;
        } else {
            q.height = r.height * fill;
            if (origin == 1) q.y = r.yMax() - q.height;
        }
        // The corners come from the cut rectangle q but the uvs are measured against the whole r.
        for (glm::vec2 p : {glm::vec2(q.x, q.y), glm::vec2(q.x, q.yMax()), glm::vec2(q.xMax(), q.yMax()),
                            glm::vec2(q.xMax(), q.y)})
            pushVertex(part, r, uvMin, uvMax, p, color);
        return;
    }
    float sign = clockwise ? -1.0f : 1.0f;  // y up: clockwise turns to smaller angles
    if (method == FM::Radial360) {
        static const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
        // The double remainder brings any origin, negative ones included, into 0 to 3.
        radialFill(r, uvMin, uvMax, r.center(), starts[((origin % 4) + 4) % 4], sign, 4, fill, color, part);
    } else if (method == FM::Radial180) {
        int o = ((origin % 4) + 4) % 4;  // bottom, left, top, right
        glm::vec2 centers[4] = {{r.center().x, r.y}, {r.x, r.center().y}, {r.center().x, r.yMax()},
                                {r.xMax(), r.center().y}};
        float inward[4] = {90.0f, 0.0f, -90.0f, 180.0f};
        // The sweep starts a quarter turn before the inward direction, so it is centred on it.
        // From the bottom edge, counter-clockwise starts at 0 degrees and clockwise at 180, and
        // both pass through 90.
        radialFill(r, uvMin, uvMax, centers[o], inward[o] - sign * 90.0f, sign, 2, fill, color, part);
    } else {
        int o = ((origin % 4) + 4) % 4;  // bottom-left, top-left, top-right, bottom-right
        glm::vec2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
        float diagonal[4] = {45.0f, -45.0f, -135.0f, 135.0f};
        // A single quarter turn from a corner covers the whole rectangle. At the bottom-left it
        // starts at 0 degrees counter-clockwise and at 90 clockwise.
        radialFill(r, uvMin, uvMax, corners[o], diagonal[o] - sign * 45.0f, sign, 1, fill, color, part);
    }
}

void Image::setSprite(SpritePtr s) {
    if (s == sprite_) return;
    sprite_ = std::move(s);
    setVerticesDirty();
    setLayoutDirty();
}

void Image::setType(Type t) {
    if (t == type_) return;
    type_ = t;
    setVerticesDirty();
    setLayoutDirty();
}

void Image::setFillMethod(FillMethod m) {
    if (m == fillMethod_) return;
    fillMethod_ = m;
    // An origin number means a different edge or corner for each method, so it goes back to 0. Set
    // the origin after the method, or it is lost.
    fillOrigin_ = 0;
    setVerticesDirty();
}

void Image::setFillOrigin(int origin) {
    if (origin == fillOrigin_) return;
    fillOrigin_ = origin;
    setVerticesDirty();
}

void Image::setFillClockwise(bool on) {
    if (on == fillClockwise_) return;
    fillClockwise_ = on;
    setVerticesDirty();
}

void Image::setFillAmount(float amount) {
    // Clamping before the comparison means that 1.5 on a full image counts as no change.
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount == fillAmount_) return;
    fillAmount_ = amount;
    setVerticesDirty();
}

void Image::setFillCenter(bool on) {
    if (on == fillCenter_) return;
    fillCenter_ = on;
    setVerticesDirty();
}

void Image::setPreserveAspect(bool on) {
    if (on == preserveAspect_) return;
    preserveAspect_ = on;
    setVerticesDirty();
}

void Image::setSliceBorder(glm::vec4 b) {
    // The order is left, bottom, right, top, in sprite pixels; negative borders become 0.
    border_ = glm::max(b, glm::vec4(0.0f));
    setVerticesDirty();
    setLayoutDirty();
}

void Image::setPixelsPerUnitMultiplier(float m) {
    // The lower limit keeps the division in canvasUnitsPerPixel away from zero.
    ppuMultiplier_ = std::max(0.01f, m);
    setVerticesDirty();
    setLayoutDirty();
}

float Image::canvasUnitsPerPixel() const {
    float refPpu = 100.0f;
    if (auto* c = canvas()) refPpu = c->referencePixelsPerUnit();
    float spritePpu = sprite_ ? sprite_->pixelsPerUnit() : 100.0f;
    // With a reference of 100, a sprite of 50 pixels per unit and a multiplier of 1, each pixel
    // covers 2 canvas units. A larger multiplier makes borders and tiles smaller.
    return refPpu / (std::max(0.0001f, spritePpu) * ppuMultiplier_);
}

glm::vec2 Image::nativeSize() const {
    if (!sprite_) return {0, 0};
    return glm::vec2(sprite_->rect().width, sprite_->rect().height) * canvasUnitsPerPixel();
}

void Image::setNativeSize() {
    if (!sprite_) return;
    auto& rt = rectTransform();
    glm::vec2 n = nativeSize();
    // Bringing the anchors together first lets the size delta stand for the size itself,
    // independent of the parent's.
    rt.setAnchorMax(rt.anchorMin());
    rt.setSizeDelta(n);
}

Rect Image::drawRect() const {
    Rect r = rectTransform().rect();
    if (!preserveAspect_ || !sprite_ || sprite_->rect().height <= 0 || r.height <= 0) return r;
    float spriteAspect = sprite_->rect().width / sprite_->rect().height;
    float rectAspect = r.width / r.height;
    glm::vec2 pivot = rectTransform().pivot();
    // The side that would overflow is shortened and the pivot shares out the spare room. A 2:1
    // sprite in a 100 by 100 rectangle becomes 50 high, moved up by 25 with a pivot of 0.5.
    if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteAspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

void Image::populateMesh(UiMesh& out) {
    Color32 color = vertexColor();
    TexturePtr tex = sprite_ ? sprite_->texture() : nullptr;
    glm::vec2 uvMin = sprite_ ? sprite_->uvMin() : glm::vec2(0.0f);
    glm::vec2 uvMax = sprite_ ? sprite_->uvMax() : glm::vec2(1.0f);
    // Without a sprite there is nothing to slice or tile, so those types draw a plain quad; a fill
    // still works on flat colour.
    Type type = sprite_ ? type_ : (type_ == Type::Filled ? Type::Filled : Type::Simple);

    if (type == Type::Simple) {
        Rect r = drawRect();
        out.addQuad(out.part(tex), {r.x, r.y}, {r.xMax(), r.yMax()}, uvMin, uvMax, color);
        return;
    }
    if (type == Type::Filled) {
        buildFilledQuads(drawRect(), uvMin, uvMax, fillMethod_, fillOrigin_, fillClockwise_, fillAmount_, color, out,
                         tex);
        return;
    }
    Rect r = rectTransform().rect();
    auto& part = out.part(tex);
    if (type == Type::Sliced) {
        float unit = canvasUnitsPerPixel();
        float l = border_.x * unit, b = border_.y * unit, rr = border_.z * unit, t = border_.w * unit;
        // Borders wider than the rectangle shrink in proportion so they meet instead of crossing.
        // Borders of 30 and 50 in a width of 40 become 15 and 25. Height is handled separately.
        if (l + rr > r.width && l + rr > 0) {
            float k = r.width / (l + rr);
            l *= k;
            rr *= k;
        }
        if (b + t > r.height && b + t > 0) {
            float k = r.height / (b + t);
            b *= k;
            t *= k;
        }
        float tw = tex ? static_cast<float>(tex->width()) : 1.0f, th = tex ? static_cast<float>(tex->height()) : 1.0f;
        float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
        float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
        // Texture cuts use the unscaled border over the texture size, so a shrunken border still
        // shows its whole strip: 16 pixels of a 64-pixel texture is 0.25.
        float us[4] = {uvMin.x, uvMin.x + border_.x / tw, uvMax.x - border_.z / tw, uvMax.x};
        float vs[4] = {uvMin.y, uvMin.y + border_.y / th, uvMax.y - border_.w / th, uvMax.y};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                if (x == 1 && y == 1 && !fillCenter_) continue;
                // Skips cells without area, such as those of a zero border.
                if (xs[x + 1] - xs[x] <= 0.0f || ys[y + 1] - ys[y] <= 0.0f) continue;
                out.addQuad(part, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]},
                            color);
            }
        return;
    }
    // Tiled: the sprite at its native size, repeated from the lower-left corner; the last row and
    // column are cut.
    glm::vec2 tile = nativeSize();
    // A sprite with almost no size would need a huge number of tiles, so it is stretched as one
    // quad.
    if (tile.x <= 0.01f || tile.y <= 0.01f) {
        out.addQuad(part, {r.x, r.y}, {r.xMax(), r.yMax()}, uvMin, uvMax, color);
        return;
    }
    auto cols = static_cast<std::size_t>(std::ceil(r.width / tile.x));
    auto rows = static_cast<std::size_t>(std::ceil(r.height / tile.y));
    if (cols * rows > kMaxTiles) {
        // Growing both tile sides by the root of the excess brings the count down to about the
        // limit: 128 by 128 tiles give a factor of 2, leaving 64 by 64.
        float k = std::sqrt(static_cast<float>(cols * rows) / kMaxTiles);
        tile *= k;
        cols = static_cast<std::size_t>(std::ceil(r.width / tile.x));
        rows = static_cast<std::size_t>(std::ceil(r.height / tile.y));
    }
    for (std::size_t j = 0; j < rows; ++j)
        for (std::size_t i = 0; i < cols; ++i) {
            glm::vec2 mn{r.x + i * tile.x, r.y + j * tile.y};
            glm::vec2 mx = glm::min(mn + tile, glm::vec2(r.xMax(), r.yMax()));
            // The uvs are cut by the same share as the tile. Tiles of 40 in a width of 100 need
            // three columns, and the last is 20 wide and shows half the sprite.
            glm::vec2 frac = (mx - mn) / tile;
            out.addQuad(part, mn, mx, uvMin, uvMin + (uvMax - uvMin) * frac, color);
        }
}

// A threshold of 0 or a missing texture accepts every point, as the base class does.
bool Image::hitsAt(glm::vec2 p) const {
    if (alphaThreshold_ <= 0.0f || !sprite_ || !sprite_->texture()) return true;
    Rect r = drawRect();
    if (!r.contains(p) || r.width <= 0 || r.height <= 0) return false;
    glm::vec2 t{(p.x - r.x) / r.width, (p.y - r.y) / r.height};
    const Rect& sr = sprite_->rect();
    int x = static_cast<int>(std::floor(sr.x + t.x * sr.width));
    int y = static_cast<int>(std::floor(sr.y + t.y * sr.height));
    // A point on the far edge would land one pixel past the sprite, possibly in a neighbour on the
    // same texture, so it is held to the last pixel inside.
    x = std::clamp(x, static_cast<int>(sr.x), static_cast<int>(sr.xMax()) - 1);
    y = std::clamp(y, static_cast<int>(sr.y), static_cast<int>(sr.yMax()) - 1);
    return sprite_->texture()->getPixel(x, y).a >= alphaThreshold_;
}

float Image::preferredWidth() const {
    if (!sprite_) return 0.0f;
    // Sliced and tiled images adapt to any size, so they ask only for room for their borders: 10
    // and 10 pixels at 2 units each ask for 40.
    if (type_ == Type::Sliced || type_ == Type::Tiled) return (border_.x + border_.z) * canvasUnitsPerPixel();
    return nativeSize().x;
}

float Image::preferredHeight() const {
    if (!sprite_) return 0.0f;
    if (type_ == Type::Sliced || type_ == Type::Tiled) return (border_.y + border_.w) * canvasUnitsPerPixel();
    return nativeSize().y;
}

}  // namespace engine
