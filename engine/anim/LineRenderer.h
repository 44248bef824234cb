#pragma once
// A line through points, drawn as a strip of quads facing the camera: width along its length by a
// curve, colour along it by a gradient, in world space or in its object's space. Points can be
// added as a finger traces and the line smoothed as it grows.
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Gradient.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    LineRenderer() = default;
    LineRenderer(const LineRenderer&) = default;
    LUMORA_CLONEABLE(LineRenderer)

    int positionCount() const { return static_cast<int>(points_.size()); }
    void setPositionCount(int n);
    glm::vec3 position(int i) const;
    void setPosition(int i, glm::vec3 p);
    const std::vector<glm::vec3>& positions() const { return points_; }
    void setPositions(std::vector<glm::vec3> points);
    void addPosition(glm::vec3 p);
    void clearPositions() { setPositions({}); }

    bool useWorldSpace() const { return worldSpace_; }
    void setUseWorldSpace(bool on);
    bool loop() const { return loop_; }
    void setLoop(bool on);

    // Width along the line: the curve over 0..1 of its length, times the multiplier.
    const AnimationCurve& widthCurve() const { return width_; }
    void setWidthCurve(AnimationCurve c);
    float widthMultiplier() const { return widthMultiplier_; }
    void setWidthMultiplier(float m);
    void setWidth(float start, float end);

    const Gradient& colorGradient() const { return gradient_; }
    void setColorGradient(Gradient g);
    void setColors(const Color& start, const Color& end) { setColorGradient(Gradient(start, end)); }

    const TexturePtr& texture() const { return texture_; }
    void setTexture(TexturePtr t);

    // Moves every inner point towards the middle of its neighbours by a share (0..1); the ends
    // stay. A traced line calls it after each point so the stroke stays round.
    void smooth(float factor);
    // Drops points that lie within the tolerance of the line through their neighbours.
    void simplify(float tolerance);
    float length() const;

    Bounds bounds() const override;
    void submit(RenderContext& ctx) override;

private:
    std::vector<glm::vec3> worldPoints() const;

    std::vector<glm::vec3> points_;
    bool worldSpace_ = true;
    bool loop_ = false;
    AnimationCurve width_ = AnimationCurve::constant(0.0f, 1.0f, 1.0f);
    float widthMultiplier_ = 0.1f;
    Gradient gradient_;
    TexturePtr texture_;
    std::vector<Vertex> scratch_;
};

}  // namespace engine
