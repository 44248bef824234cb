#pragma once
// A text in a UI rectangle: font, size, colour, alignment in the rectangle, wrapping, upper-case
// display, outline, links. Its layout gives one quad per character (spaces too) whose vertex
// colours can be changed after the layout; they show at the next drawn frame and hold until the
// text or its style changes.
#include <array>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic, public ILayoutElement {
public:
    LUMORA_CLONEABLE(Text)
    Text() = default;
    Text(const Text& o);

    const std::string& text() const { return text_; }
    void setText(const std::string& t);

    const FontPtr& font() const { return font_; }
    void setFont(FontPtr f);  // none: the default font
    float fontSize() const { return fontSize_; }
    void setFontSize(float s);
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a);
    // Wraps at the rectangle's width (else lines run on).
    bool wrap() const { return wrap_; }
    void setWrap(bool on);
    bool upperCase() const { return upperCase_; }
    void setUpperCase(bool on);
    // Extra space between lines, in hundredths of the font size.
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s);
    Color outlineColor() const { return outlineColor_; }
    void setOutlineColor(const Color& c);
    float outlineWidth() const { return outlineWidth_; }
    void setOutlineWidth(float w);
    bool richText() const { return richText_; }
    void setRichText(bool on);
    // Best fit: the largest size between the two that fits the rectangle.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on, float minSize = 10.0f, float maxSize = 72.0f);
    // The size used by the current layout (differs from fontSize() with best fit).
    float shownFontSize();

    // The layout as drawn: characters, lines, links, bounds (layout units around the rectangle's
    // centre). Rebuilt on demand after a change.
    const TextLayout& layout();
    // Rebuilds the layout now (after changes made this frame), like the next draw would.
    void forceMeshUpdate();
    // The box around the visible characters, in the object's local space (the rectangle's space).
    Rect textBounds();
    // Where a character's quad sits (local space): bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> characterQuad(int index);
    int characterCount() { return layout().characterCount(); }

    void setCharacterColor(int index, const Color32& color);
    void setVertexColors(int index, const std::array<Color32, 4>& colors);
    // Shows the vertex colours changed since the last draw (they show by themselves at the next
    // drawn frame; kept for callers that say it).
    void updateVertexData();

    // The link under a screen point, or empty.
    std::string linkAt(glm::vec2 screenPoint);
    // The character under a screen point, or -1.
    int characterAt(glm::vec2 screenPoint);

    float preferredWidth() const override;
    float preferredHeight() const override;

protected:
    void populateMesh(UiMesh& out) override;
    bool outdatedForScale() const override;

private:
    TextStyle styleFor(glm::vec2 rectSize, float size) const;
    void changed(bool layoutToo = true);
    float fitSize(glm::vec2 rectSize) const;
    glm::vec2 rectCenter() const;

    std::string text_;
    FontPtr font_;
    float fontSize_ = 36.0f;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    bool upperCase_ = false;
    float lineSpacing_ = 0.0f;
    Color outlineColor_ = Color::black();
    float outlineWidth_ = 0.0f;
    bool richText_ = true;
    bool autoSize_ = false;
    float autoMin_ = 10.0f, autoMax_ = 72.0f;

    TextLayout layout_;
    bool layoutDirty_ = true;
    unsigned layoutRect_ = 0;
    float shownSize_ = 0.0f;
    Color32 layoutColor_{255, 255, 255, 255};
    float builtPixelsPerUnit_ = 0.0f;
    // Cached preferred sizes.
    mutable bool prefDirty_ = true;
    mutable float prefWidth_ = 0.0f;
    mutable float prefHeight_ = 0.0f;
    mutable float prefForWidth_ = -1.0f;
};

}  // namespace engine
