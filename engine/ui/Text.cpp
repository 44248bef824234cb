/*
 * Keeps a lazily built text layout in step with the text, style and rectangle, and turns it into
 * mesh parts for drawing. Setters mark it stale, and layout() rebuilds it on the next use, so
 * readers go through layout() rather than layout_. Preferred sizes are cached separately and
 * measured at the set font size, not at the one automatic sizing picks.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ui/UiSystem.h"

namespace engine {

Text::Text(const Text& o)
    : Graphic(o),
      ILayoutElement(o),
      text_(o.text_),
      font_(o.font_),
      fontSize_(o.fontSize_),
      alignment_(o.alignment_),
      wrap_(o.wrap_),
      upperCase_(o.upperCase_),
      lineSpacing_(o.lineSpacing_),
      outlineColor_(o.outlineColor_),
      outlineWidth_(o.outlineWidth_),
      richText_(o.richText_),
      autoSize_(o.autoSize_),
      autoMin_(o.autoMin_),
      autoMax_(o.autoMax_) {}

// Alignment and outline setters pass false: the characters must be laid out again, but the parent
// layout need not be told.
void Text::changed(bool layoutToo) {
    layoutDirty_ = true;
    prefDirty_ = true;
    setVerticesDirty();
    if (layoutToo) setLayoutDirty();
}

void Text::setText(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    changed();
}

void Text::setFont(FontPtr f) {
    if (f == font_) return;
    font_ = std::move(f);
    changed();
}

void Text::setFontSize(float s) {
    s = std::max(0.0f, s);
    if (s == fontSize_) return;
    fontSize_ = s;
    changed();
}

void Text::setAlignment(TextAnchor a) {
    if (a == alignment_) return;
    alignment_ = a;
    changed(false);
}

void Text::setWrap(bool on) {
    if (on == wrap_) return;
    wrap_ = on;
    changed();
}

void Text::setUpperCase(bool on) {
    if (on == upperCase_) return;
    upperCase_ = on;
    changed();
}

void Text::setLineSpacing(float s) {
    if (s == lineSpacing_) return;
    lineSpacing_ = s;
    changed();
}

void Text::setOutlineColor(const Color& c) {
    if (c == outlineColor_) return;
    outlineColor_ = c;
    changed(false);
}

void Text::setOutlineWidth(float w) {
    if (w == outlineWidth_) return;
    outlineWidth_ = w;
    changed(false);
}

void Text::setRichText(bool on) {
    if (on == richText_) return;
    richText_ = on;
    changed();
}

void Text::setAutoSize(bool on, float minSize, float maxSize) {
    autoSize_ = on;
    // With the bounds swapped, as in (40, 10), both ends become 10. The lower end is at least 1.
    autoMin_ = std::max(1.0f, std::min(minSize, maxSize));
    autoMax_ = std::max(autoMin_, maxSize);
    changed();
}

TextStyle Text::styleFor(glm::vec2 rectSize, float size) const {
    TextStyle s;
    s.font = font_;
    s.fontSize = size;
    s.color = color();
    // Relies on TextAnchor being numbered row by row, three to a row: value 5 gives horizontal 2
    // and vertical 1.
    int a = static_cast<int>(alignment_);
    s.horizontal = static_cast<HorizontalAlignment>(a % 3);
    s.vertical = static_cast<VerticalAlignment>(a / 3);
    s.rectSize = rectSize;
    s.wrap = wrap_;
    s.upperCase = upperCase_;
    s.lineSpacing = lineSpacing_;
    s.outlineColor = outlineColor_;
    s.outlineWidth = outlineWidth_;
    s.richText = richText_;
    return s;
}

float Text::fitSize(glm::vec2 rectSize) const {
    // Whole sizes from the largest down, by halving the range: layouts are the costly part.
    int lo = static_cast<int>(std::ceil(autoMin_)), hi = static_cast<int>(std::floor(autoMax_));
    // No whole size lies in the range, as with 10.2 to 10.8, where lo is 11 and hi is 10.
    if (hi < lo) return autoMin_;
    auto fits = [&](int size) {
        TextStyle s = styleFor({wrap_ ? rectSize.x : 0.0f, 0.0f}, static_cast<float>(size));
        glm::vec2 p = TextLayout::build(text_, s).preferredSize();
        return p.x <= rectSize.x + 0.01f && p.y <= rectSize.y + 0.01f;
    };
    if (fits(hi)) return static_cast<float>(hi);
    // hi is known not to fit; lo is the best so far, and is returned even if the smallest size
    // does not fit. For 10 to 20 with 14 the largest that fits, the tries are 15, 12, 13 and 14.
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    return static_cast<float>(lo);
}

const TextLayout& Text::layout() {
    auto& rt = rectTransform();
    Rect r = rt.rect();
    if (layoutDirty_ || layoutRect_ != rt.rectVersion()) {
        layoutDirty_ = false;
        layoutRect_ = rt.rectVersion();
        glm::vec2 size{r.width, r.height};
        shownSize_ = autoSize_ ? fitSize(size) : fontSize_;
        layout_ = TextLayout::build(text_, styleFor(size, shownSize_));
        layoutColor_ = color().toColor32();
    } else if (!(layoutColor_ == color().toColor32())) {
        // A colour change (a fade) recolours the characters without shaping again.
        layoutColor_ = color().toColor32();
        // This replaces colours set on single characters, as a rebuild does, so such effects must
        // be applied again afterwards.
        layout_.setAllColors(layoutColor_);
    }
    return layout_;
}

float Text::shownFontSize() {
    layout();
    return shownSize_;
}

void Text::forceMeshUpdate() {
    layoutDirty_ = true;
    layout();
    setVerticesDirty();
}

// Layout coordinates start at the centre of the rectangle. Add this to get local coordinates, and
// subtract it from a local point before searching the layout.
glm::vec2 Text::rectCenter() const { return rectTransform().rect().center(); }

Rect Text::textBounds() {
    Rect b = layout().bounds();
    glm::vec2 c = rectCenter();
    b.x += c.x;
    b.y += c.y;
    return b;
}

// Corners run bottom left, top left, top right, bottom right in local space. An index out of range
// gives four zero points.
std::array<glm::vec3, 4> Text::characterQuad(int index) {
    const auto& chars = layout().characters();
    std::array<glm::vec3, 4> q{};
    if (index < 0 || index >= static_cast<int>(chars.size())) return q;
    const auto& c = chars[static_cast<std::size_t>(index)];
    glm::vec2 o = rectCenter();
    q[0] = {o + c.bottomLeft, 0};
    q[1] = {o.x + c.bottomLeft.x, o.y + c.topRight.y, 0};
    q[2] = {o + c.topRight, 0};
    q[3] = {o.x + c.topRight.x, o.y + c.bottomLeft.y, 0};
    return q;
}

void Text::setCharacterColor(int index, const Color32& c) {
    // Brings the layout up to date first, or a pending rebuild would discard the new colour.
    // Afterwards only the vertices are marked, since changed() would cause that same rebuild.
    layout();
    layout_.setCharacterColor(index, c);
    setVerticesDirty();
}

void Text::setVertexColors(int index, const std::array<Color32, 4>& colors) {
    layout();
    layout_.setVertexColors(index, colors);
    setVerticesDirty();
}

void Text::updateVertexData() { setVerticesDirty(); }

std::string Text::linkAt(glm::vec2 screen) {
    glm::vec2 local;
    if (!RectTransformUtility::screenPointToLocalPoint(rectTransform(), screen, local)) return {};
    return layout().linkIdAt(local - rectCenter());
}

int Text::characterAt(glm::vec2 screen) {
    glm::vec2 local;
    if (!RectTransformUtility::screenPointToLocalPoint(rectTransform(), screen, local)) return -1;
    return layout().findCharacter(local - rectCenter());
}

float Text::preferredWidth() const {
    if (prefDirty_ || prefForWidth_ < 0.0f) {
        TextStyle s = styleFor({0.0f, 0.0f}, fontSize_);
        prefWidth_ = TextLayout::build(text_, s).preferredSize().x;
        prefForWidth_ = -2.0f;  // the width part is known; the height is measured per width
        prefDirty_ = false;
        prefHeight_ = -1.0f;
    }
    return prefWidth_;
}

float Text::preferredHeight() const {
    float w = rectTransform().rect().width;
    // Must come first: after a change it resets prefHeight_, which forces the measurement below.
    // Otherwise the height is kept until the width moves by more than 0.01.
    preferredWidth();
    if (prefHeight_ < 0.0f || std::abs(prefForWidth_ - w) > 0.01f) {
        TextStyle s = styleFor({wrap_ ? w : 0.0f, 0.0f}, fontSize_);
        prefHeight_ = TextLayout::build(text_, s).preferredSize().y;
        prefForWidth_ = w;
    }
    return prefHeight_;
}

bool Text::outdatedForScale() const {
    // A new scale (the screen, a tween) may want glyphs at another pixel size.
    float ppu = pixelsPerUnit();
    // Zero means no mesh has been built yet. A mesh built at 2 pixels per unit is outdated above
    // 2.4 or below 1.6, so small scale changes keep it.
    return builtPixelsPerUnit_ > 0.0f && std::abs(ppu - builtPixelsPerUnit_) > builtPixelsPerUnit_ * 0.2f;
}

void Text::populateMesh(UiMesh& out) {
    const TextLayout& L = layout();
    builtPixelsPerUnit_ = pixelsPerUnit();
    std::vector<TextDrawPart> parts;
    glm::vec2 c = rectCenter();
    // The scale passed here is the one stored for outdatedForScale. The tint is applied at this
    // stage, so changing it needs no new layout.
    L.buildMesh(glm::translate(glm::mat4(1.0f), glm::vec3(c, 0.0f)), builtPixelsPerUnit_, tint(), parts);
    for (auto& p : parts) out.parts.push_back({p.texture, Material::Text, std::move(p.vertices)});
}

}  // namespace engine
