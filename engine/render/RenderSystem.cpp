#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {

struct Overlay {
    int id;
    int order;
    std::function<void(OverlayContext&)> draw;
};

struct Submitter {
    int id;
    std::function<void(CameraContext&)> submit;
};

struct State {
    bool installed = false;
    int hookId = -1;
    RenderDevice* device = nullptr;
    bool dirty = true;
    bool lastDrawn = false;
    std::uint64_t lastSignature = 0;
    RenderStats stats;
    std::unique_ptr<RenderBatch> batch;
    RenderQueue queue;
    std::vector<Overlay> overlays;
    std::vector<Submitter> submitters;
    int nextId = 1;
    // The first camera's renderers with their keys; sorted when asked for.
    std::vector<std::pair<SortKey, const Renderer*>> firstCameraItems;
    std::vector<const Renderer*> drawOrder;
    bool drawOrderSorted = true;
    // Found by walking the scenes, again only after a renderer or camera came or went (or before
    // a frame is drawn, so ties keep the hierarchy order); checked cheaply on still frames.
    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    struct Watched {
        // Held, so that nothing read on a still frame can have gone away.
        std::shared_ptr<Component> component;
        std::shared_ptr<Component> transform;
        std::shared_ptr<Texture> texture;
    };
    std::vector<Watched> watched;
    bool gathered = false;
};

State& st() {
    static State s;
    return s;
}

// A hash of the values that decide what a frame shows, a word at a time (still frames compute it
// for every renderer, so it must be cheap).
struct Signature {
    std::uint64_t h = 0x243F6A8885A308D3ull;
    void add(std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
    }
};

void gather(State& s) {
    s.renderers.clear();
    s.cameras.clear();
    s.watched.clear();
    s.gathered = true;
    GameObject::forEachLoaded(
        [&](GameObject& g) {
            const auto& comps = g.components();
            for (std::size_t i = 1; i < comps.size(); ++i) {
                Component* c = comps[i].get();
                if (c->isDestroyed() || !c->enabled()) continue;
                if (auto* r = dynamic_cast<Renderer*>(c)) {
                    s.renderers.push_back(r);
                    s.watched.push_back({comps[i], comps[0], r->watchedTexture()});
                } else if (auto* cam = dynamic_cast<Camera*>(c)) {
                    s.cameras.push_back(cam);
                    s.watched.push_back({comps[i], comps[0], nullptr});
                }
            }
        },
        false);
    std::stable_sort(s.cameras.begin(), s.cameras.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
}

// What the gathered renderers and cameras show: their transforms and textures (their own
// settings mark the frame dirty when they change). Reads as little memory as it can: a still
// frame computes it for every renderer.
std::uint64_t signatureOf(const State& s, int w, int h) {
    Signature sig;
    sig.add(static_cast<std::uint64_t>(w) << 32 | static_cast<std::uint32_t>(h));
    for (const auto& wc : s.watched) {
        sig.add(static_cast<const Transform*>(wc.transform.get())->version());
        if (wc.texture) sig.add(wc.texture->version());
    }
    return sig.h;
}

float pixelsPerUnit(const CameraView& v) {
    Rect r = v.pixelRect();
    if (v.orthographic) return v.orthographicSize > 0.0f ? r.height / (2.0f * v.orthographicSize) : 1.0f;
    // Perspective: what a unit measures ten units away, good enough to pick a glyph size.
    float t = std::tan(glm::radians(v.fieldOfView) * 0.5f);
    return t > 0.0f ? r.height / (2.0f * t * 10.0f) : 1.0f;
}

void drawFrame(State& s, int w, int h) {
    RenderDevice* dev = s.device && s.device->hasGl() ? s.device : nullptr;
    if (!s.batch) s.batch = std::make_unique<RenderBatch>();
    RenderBatch& batch = *s.batch;
    batch.resetStats();
    if (dev) dev->beginFrame();
    if (s.cameras.empty() && dev) dev->clear(Color::black());

    s.firstCameraItems.clear();
    bool first = true;
    for (Camera* cam : s.cameras) {
        CameraView view = cam->view();
        Rect pr = view.pixelRect();
        const int px = static_cast<int>(pr.x), py = static_cast<int>(pr.y);
        const int pw = static_cast<int>(pr.width), ph = static_cast<int>(pr.height);
        if (dev) {
            dev->setViewport(px, py, pw, ph);
            const bool full = px == 0 && py == 0 && pw == w && ph == h;
            switch (cam->clearFlags()) {
                case CameraClearFlags::SolidColor:
                    if (full) dev->clear(view.backgroundColor);
                    else dev->clearRect(px, py, pw, ph, view.backgroundColor, true);
                    break;
                case CameraClearFlags::DepthOnly:
                    if (full) dev->clear(view.backgroundColor, false, true);
                    else dev->clearRect(px, py, pw, ph, view.backgroundColor, false);
                    break;
                case CameraClearFlags::Nothing: dev->clearStencil(); break;
            }
        }
        s.queue.clear();
        RenderContext ctx{s.queue, view, pixelsPerUnit(view)};
        const std::uint32_t mask = cam->cullingMask();
        for (Renderer* r : s.renderers) {
            int layer = r->gameObject().layer();
            if (layer >= 0 && layer < 32 && !(mask & (1u << layer))) continue;
            r->submit(ctx);
            if (first && !dynamic_cast<SpriteMask*>(r)) s.firstCameraItems.push_back({r->sortKey(view), r});
        }
        CameraContext cc{s.queue, view, cam};
        for (auto& sub : s.submitters)
            if (sub.submit) sub.submit(cc);
        s.queue.draw(batch, view.viewProjection());
        first = false;
    }

    if (!s.overlays.empty()) {
        if (dev) {
            dev->setViewport(0, 0, w, h);
            dev->clearStencil();
        }
        OverlayContext oc{batch, s.device, w, h,
                          glm::orthoLH_NO(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1000.0f, 1000.0f)};
        auto overlays = s.overlays;  // an overlay may add or remove overlays
        for (auto& o : overlays)
            if (o.draw) {
                o.draw(oc);
                batch.flush();
            }
    }
    if (s.device) s.device->present();
    s.stats.quads = batch.stats().quads;
    s.stats.drawCalls = batch.stats().drawCalls;
    s.drawOrderSorted = false;
}

}  // namespace

void RenderSystem::install(RenderDevice* device) {
    State& s = st();
    s.device = device;
    s.dirty = true;
    if (s.installed) return;
    s.installed = true;
    s.hookId = addFrameHook(FramePhase::Render, "render", [] { renderFrame(false); });
}

void RenderSystem::uninstall() {
    State& s = st();
    if (s.installed) removeFrameHook(s.hookId);
    s.installed = false;
    s.hookId = -1;
    s.device = nullptr;
    s.batch.reset();
    s.queue.clear();
    s.renderers.clear();
    s.cameras.clear();
    s.watched.clear();
    s.gathered = false;
    s.firstCameraItems.clear();
    s.drawOrder.clear();
    s.dirty = true;
}

bool RenderSystem::installed() { return st().installed; }
RenderDevice* RenderSystem::device() { return st().device; }
void RenderSystem::markDirty() { st().dirty = true; }
void RenderSystem::markStructureChanged() {
    st().dirty = true;
    st().gathered = false;
}
bool RenderSystem::lastFrameDrawn() { return st().lastDrawn; }
const RenderStats& RenderSystem::stats() { return st().stats; }

int RenderSystem::screenWidth() {
    RenderDevice* d = st().device ? st().device : RenderDevice::current();
    return d ? d->width() : APP_WIDTH;
}

int RenderSystem::screenHeight() {
    RenderDevice* d = st().device ? st().device : RenderDevice::current();
    return d ? d->height() : APP_HEIGHT;
}

bool RenderSystem::renderFrame(bool force) {
    State& s = st();
    const int w = screenWidth(), h = screenHeight();
    if (!force && !s.dirty && s.gathered) {
        bool same = true;
        for (const auto& wc : s.watched)
            if (wc.component->isDestroyed() || !wc.component->enabled()) same = false;
        if (same && signatureOf(s, w, h) == s.lastSignature) {
            ++s.stats.framesSkipped;
            s.lastDrawn = false;
            return false;
        }
    }
    // Drawing: find everything again, since a moved object may have changed places in the
    // hierarchy (ties are drawn in hierarchy order).
    gather(s);
    const std::uint64_t sig = signatureOf(s, w, h);
    auto t0 = std::chrono::steady_clock::now();
    // Cleared first: a renderer that changes itself while drawing (a lazy layout) asks for the
    // frame after, not for this one again.
    s.dirty = false;
    drawFrame(s, w, h);
    s.lastSignature = sig;
    s.lastDrawn = true;
    ++s.stats.framesDrawn;
    s.stats.lastDrawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

int RenderSystem::addOverlay(int order, std::function<void(OverlayContext&)> draw) {
    State& s = st();
    int id = s.nextId++;
    s.overlays.push_back({id, order, std::move(draw)});
    std::stable_sort(s.overlays.begin(), s.overlays.end(), [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    s.dirty = true;
    return id;
}

void RenderSystem::removeOverlay(int id) {
    auto& o = st().overlays;
    o.erase(std::remove_if(o.begin(), o.end(), [id](const Overlay& x) { return x.id == id; }), o.end());
    st().dirty = true;
}

int RenderSystem::addWorldSubmitter(std::function<void(CameraContext&)> submit) {
    State& s = st();
    int id = s.nextId++;
    s.submitters.push_back({id, std::move(submit)});
    s.dirty = true;
    return id;
}

void RenderSystem::removeWorldSubmitter(int id) {
    auto& v = st().submitters;
    v.erase(std::remove_if(v.begin(), v.end(), [id](const Submitter& x) { return x.id == id; }), v.end());
    st().dirty = true;
}

bool RenderSystem::screenshot(const std::string& path) {
    State& s = st();
    if (!s.device || !s.device->hasGl()) {
        error("Screenshot " + path + ": no GL device");
        return false;
    }
    // A frame that was never drawn, or has a change pending, is drawn first.
    renderFrame(s.stats.framesDrawn == 0);
    return s.device->screenshot(path);
}

const std::vector<const Renderer*>& RenderSystem::lastDrawOrder() {
    State& s = st();
    if (!s.drawOrderSorted) {
        std::stable_sort(s.firstCameraItems.begin(), s.firstCameraItems.end(),
                         [](const auto& a, const auto& b) { return drawsBefore(a.first, b.first); });
        s.drawOrder.clear();
        for (auto& [key, r] : s.firstCameraItems) s.drawOrder.push_back(r);
        s.drawOrderSorted = true;
    }
    return s.drawOrder;
}

}  // namespace engine
