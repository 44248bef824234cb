#pragma once
// The scene camera: a CameraView placed by its object's transform. Cameras draw in order of
// depth; each clears its part of the screen as its clear flags say.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/CameraView.h"

namespace engine {

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

class Camera : public Component {
public:
    Camera() = default;
    Camera(const Camera&) = default;
    LUMORA_CLONEABLE(Camera)

    // The enabled camera tagged "MainCamera", else the first enabled camera; none without one.
    static Camera* main();
    // Enabled cameras of the loaded scenes, in drawing order (depth, then hierarchy order).
    static std::vector<Camera*> allCameras();

    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool o);
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float s);
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float f);
    float nearClipPlane() const { return near_; }
    float farClipPlane() const { return far_; }
    void setClipPlanes(float nearClip, float farClip);
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& c);
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void setClearFlags(CameraClearFlags f);
    float depth() const { return depth_; }
    void setDepth(float d);
    // Object layers this camera draws (bit n: layer n).
    std::uint32_t cullingMask() const { return cullingMask_; }
    void setCullingMask(std::uint32_t m);
    Rect rect() const { return viewport_; }
    void setRect(const Rect& normalised);

    // The camera as it stands now, for the current screen size.
    CameraView view() const;
    float aspect() const { return view().aspect(); }
    int pixelWidth() const;
    int pixelHeight() const;
    glm::vec3 worldToScreenPoint(const glm::vec3& p) const { return view().worldToScreenPoint(p); }
    glm::vec3 screenToWorldPoint(const glm::vec3& p) const { return view().screenToWorldPoint(p); }
    glm::vec3 worldToViewportPoint(const glm::vec3& p) const { return view().worldToViewportPoint(p); }
    glm::vec3 viewportToWorldPoint(const glm::vec3& p) const { return view().viewportToWorldPoint(p); }
    Ray screenPointToRay(const glm::vec2& p) const { return view().screenPointToRay(p); }

    void onEnable() override;
    void onDisable() override;

private:
    void changed();

    bool orthographic_ = true;
    float orthographicSize_ = 5.0f;
    float fieldOfView_ = 60.0f;
    float near_ = 0.3f, far_ = 1000.0f;
    Color background_ = CameraView{}.backgroundColor;
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    float depth_ = -1.0f;
    std::uint32_t cullingMask_ = 0xFFFFFFFFu;
    Rect viewport_{0, 0, 1, 1};
};

}  // namespace engine
