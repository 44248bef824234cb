#pragma once
// Something a canvas draws: a mesh of quads in the object's rectangle, a colour, and whether
// pointer hits stop on it (raycast target). Controls fade a tint over the colour (their colour
// transitions) without touching the colour the app set.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Color.h"
#include "engine/render/RenderBatch.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Quads of one texture and material, in the graphic's local space.
struct UiMeshPart {
    TexturePtr texture;  // none: plain white
    Material material = Material::Sprite;
    std::vector<Vertex> vertices;  // 4 per quad
};

struct UiMesh {
    std::vector<UiMeshPart> parts;
    void clear() { parts.clear(); }
    UiMeshPart& part(const TexturePtr& texture, Material material = Material::Sprite);
    // A quad with corners bottom-left, top-left, top-right, bottom-right and matching uvs.
    void addQuad(UiMeshPart& p, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Color32 color);
    std::size_t quadCount() const;
};

class Graphic : public UiBehaviour {
public:
    Graphic() = default;
    Graphic(const Graphic& o);

    Color color() const { return color_; }
    void setColor(const Color& c);
    float alpha() const { return color_.a; }
    void setAlpha(float a) { setColor(color_.withAlpha(a)); }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    // The transition tint; fades over duration (seconds, scaled time unless ignoreTimeScale).
    void crossFadeColor(const Color& target, float duration, bool ignoreTimeScale = true, bool useAlpha = true);
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);
    Color tint() const { return tint_; }

    // Whether a point of the rectangle (local space) takes a pointer hit (images test alpha).
    virtual bool hitsAt(glm::vec2 localPoint) const;

    // The mesh in local space, rebuilt when the graphic changed.
    const UiMesh& mesh();
    unsigned meshVersion() const { return meshVersion_; }
    // The mesh in world space with the group alpha applied, and its box in x and y (cached until
    // the mesh, the transform or the alpha change).
    const std::vector<UiMeshPart>& worldMesh(float groupAlpha, Rect& bounds);
    void setVerticesDirty();
    // A change of the size the graphic asks layouts for.
    void setLayoutDirty();

    // The canvas that draws it (the nearest enabled one above).
    Canvas* canvas() const;
    // Screen pixels per local unit, for glyph sizes.
    float pixelsPerUnit() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Advances running colour fades (the UI system calls it once a frame).
    static void stepFades();

protected:
    virtual void populateMesh(UiMesh& out);
    // Whether the mesh must be rebuilt for the current scale (texts pick glyph sizes by it).
    virtual bool outdatedForScale() const { return false; }
    Color32 vertexColor() const;  // colour × tint

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    Color fadeFrom_, fadeTo_;
    float fadeTime_ = 0.0f, fadeDuration_ = 0.0f;
    bool fading_ = false, fadeUnscaled_ = true;
    bool stepFade(float dt, float unscaledDt);
    bool raycastTarget_ = true;
    UiMesh mesh_;
    bool meshDirty_ = true;
    unsigned meshVersion_ = 0;
    unsigned builtForRect_ = 0;
    struct WorldCache {
        unsigned mesh = ~0u, transform = ~0u;
        float alpha = -1.0f;
        std::vector<UiMeshPart> parts;
        Rect bounds;
    } world_;
};

}  // namespace engine
