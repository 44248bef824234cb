#pragma once
// Text placed in the world (letter tiles, word panels, labels on pipes and bags). Sizes are in
// points: a font size of 10 is about one world unit, and the rectangle is in world units. The
// layout is rebuilt lazily after a change, or at once by forceMeshUpdate(), so the bounds and the
// per-character quads can be read right after setting the text, also with no GL at all.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"

namespace engine {

class WorldText : public Renderer {
public:
    static constexpr float kUnitsPerPoint = 0.1f;

    WorldText() = default;
    WorldText(const WorldText&) = default;
    LUMORA_CLONEABLE(WorldText)

    const std::string& text() const { return text_; }
    void setText(const std::string& text);

    // The whole style at once, or one field at a time below.
    const TextStyle& style() const { return style_; }
    void setStyle(const TextStyle& style);
    void setFont(FontPtr font);
    float fontSize() const { return style_.fontSize; }
    void setFontSize(float size);
    Color color() const { return style_.color; }
    // Resets every character's colour.
    void setColor(const Color& c);
    void setAlignment(HorizontalAlignment h, VerticalAlignment v);
    // World units; 0 on an axis: unbounded.
    glm::vec2 rectSize() const { return style_.rectSize * kUnitsPerPoint; }
    void setRectSize(const glm::vec2& worldSize);
    void setWrap(bool wrap);
    void setUpperCase(bool upper);
    void setLineSpacing(float spacing);
    void setOutline(const Color& color, float width);
    Color outlineColor() const { return style_.outlineColor; }
    void setOutlineColor(const Color& c);
    float outlineWidth() const { return style_.outlineWidth; }

    // Lays the text out now if it changed.
    void forceMeshUpdate();
    const TextLayout& layout();
    int characterCount() { return layout().characterCount(); }
    const CharacterInfo& characterInfo(int index);
    // Vertex colours: set them, then updateVertexData() to draw them.
    void setCharacterColor(int index, const Color32& color);
    void setVertexColors(int index, const std::array<Color32, 4>& colors);
    void updateVertexData();

    // The rendered text's box in local units (the object's space, not scaled by its transform).
    Rect textBounds();
    Bounds bounds() const override;
    // The link under a world point (the text's plane), or "".
    std::string linkAt(const glm::vec3& worldPoint);
    // The link under a screen point, seen through a camera.
    std::string linkAtScreenPoint(const CameraView& view, const glm::vec2& screen);

    void submit(RenderContext& ctx) override;

private:
    void relayout();
    void invalidate();
    glm::mat4 layoutToWorld() const;

    std::string text_;
    TextStyle style_;
    TextLayout layout_;
    bool layoutDirty_ = true;
    std::vector<TextDrawPart> mesh_;
};

}  // namespace engine
