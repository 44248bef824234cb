/*
 * Runs the UI's part of each frame and turns canvases into draw calls. install() hooks it in:
 * beginFrame() lays out and handles pointer events, afterUpdate() steps fades, lays out again and
 * asks for a redraw if something changed. Overlay canvases are then drawn by draw(), while
 * world-space ones are submitted to each camera's queue. Both use walkCanvas(), which visits the
 * graphics parent first with their alpha and clip worked out. One shared State holds the canvas
 * list and the change counters that decide whether a redraw is needed.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UiTraversal.h"

namespace engine {

namespace {

// The single state behind the static methods. It has no lock, so calls must come from one thread.
struct State {
    bool installed = false;
    // Starts one ahead of notified, so the first frame counts as changed.
    unsigned long changes = 1;
    unsigned long notified = 0;
    bool layoutDirty = true;
    bool inLayout = false;
    // Plain pointers, not owned: a canvas must be taken out with removeCanvas() before it is
    // destroyed.
    std::vector<Canvas*> canvases;
    std::function<std::optional<CameraView>()> cameraProvider;
    UiDrawStats stats;
    long lastFrame = -1;
    std::vector<Vertex> scratch;
};

State& st() {
    static State s;
    return s;
}

// Needs at least one point, since the first one seeds both corners.
Rect boxOf(const glm::vec2* pts, int n) {
    glm::vec2 lo = pts[0], hi = pts[0];
    for (int i = 1; i < n; ++i) {
        lo = glm::min(lo, pts[i]);
        hi = glm::max(hi, pts[i]);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// No first rectangle means no limit, so b comes back whole. Rectangles that don't meet give size
// 0, not a negative one: x ranges 0 to 100 and 150 to 250 give x = 150, width 0.
std::optional<Rect> intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Edges that only touch count as overlapping, which for draw ordering errs on the side of keeping
// the order.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.xMax() && a.xMax() >= b.x && a.y <= b.yMax() && a.yMax() >= b.y;
}

// Shared by one whole walk. masks is a stack of the masks above the current object, and index
// numbers the visited graphics in draw order.
struct WalkState {
    const CameraView* view;
    Canvas* root;
    std::vector<RectTransform*> masks;
    int index = 0;
};

// Goes depth first, an object's own graphics before its children. alpha, blocks and clip are
// passed by value, so what one branch changes never leaks into its siblings. An inactive or
// destroyed object ends its whole branch.
void walk(GameObject& g, WalkState& w, float alpha, bool blocks, std::optional<Rect> clip,
          const std::function<void(const UiVisit&)>& visit) {
    if (!g.activeSelf() || g.isDestroyed()) return;
    // The walk starts on the root canvas itself, which must not be skipped. A nested canvas
    // without its own sorting is walked as an ordinary child.
    if (auto* c = g.get<Canvas>())
        if (c != w.root && c->isActiveAndEnabled() && c->overrideSorting()) return;  // walked on its own
    bool stopGroups = false;
    for (auto* cg : g.getAll<CanvasGroup>()) {
        if (!cg->isActiveAndEnabled()) continue;
        // Drops what came from above before applying this group. With 0.5 from the parents and 0.8
        // here, the result is 0.4, or 0.8 if the parents are ignored.
        if (cg->ignoreParentGroups()) {
            alpha = 1.0f;
            blocks = true;
            stopGroups = true;
        }
        alpha *= cg->alpha();
        blocks = blocks && cg->blocksRaycasts();
    }
    (void)stopGroups;
    bool pushed = false;
    bool hideOwnGraphic = false;
    if (auto* m = g.get<RectMask2D>())
        if (m->isActiveAndEnabled()) {
            // A Mask can hide its own graphic and still clip its children, so only the graphics
            // loop is skipped, not the descent.
            if (auto* mk = dynamic_cast<Mask*>(m)) hideOwnGraphic = !mk->showMaskGraphic();
            // The mask's own graphic is drawn inside its clip, which is its own rectangle.
            w.masks.push_back(&m->rectTransform());
            pushed = true;
            clip = intersect(clip, screenBoxOf(m->rectTransform(), w.view));
        }
    if (!hideOwnGraphic)
        for (auto* gr : g.getAll<Graphic>()) {
            if (!gr->isActiveAndEnabled()) continue;
            // v.masks points to the live stack, which is popped as the walk goes on. A visitor
            // that needs the masks later has to copy them.
            UiVisit v;
            v.graphic = gr;
            v.alpha = alpha;
            v.blocksRaycasts = blocks;
            v.masks = &w.masks;
            v.clip = clip;
            v.index = w.index++;
            visit(v);
        }
    // A local list, so the loop does not depend on the object's own list staying unchanged during
    // the visits.
    auto kids = g.children();
    for (auto& k : kids) walk(*k, w, alpha, blocks, clip, visit);
    if (pushed) w.masks.pop_back();
}

}  // namespace

// With a view, the corners are projected to the screen. Without one, their world x and y are taken
// as pixels, which is how overlay canvases are placed. A rotated rectangle gives its enclosing
// upright box.
Rect screenBoxOf(const RectTransform& rt, const CameraView* view) {
    auto c = rt.worldCorners();
    glm::vec2 pts[4];
    for (int i = 0; i < 4; ++i) pts[i] = view ? glm::vec2(view->worldToScreenPoint(c[i])) : glm::vec2(c[i]);
    return boxOf(pts, 4);
}

void walkCanvas(Canvas& canvas, const CameraView* view, const std::function<void(const UiVisit&)>& visit) {
    WalkState w{view, &canvas, {}, 0};
    float alpha = 1.0f;
    bool blocks = true;
    // Groups above a nested canvas still count.
    if (GameObject* p = canvas.gameObject().parent()) {
        // Starts from the parent, not the canvas's own object, because walk() applies the canvas's
        // own groups and they would otherwise count twice.
        auto s = CanvasGroup::combinedFor(*p);
        alpha = s.alpha;
        blocks = s.blocksRaycasts;
    }
    walk(canvas.gameObject(), w, alpha, blocks, std::nullopt, visit);
}

// Safe to repeat: the flag is set first, and later calls return before adding hooks a second time.
void UiSystem::install() {
    auto& s = st();
    if (s.installed) return;
    s.installed = true;
    Input::install();
    // After input (installed first), before the app's updates: pointer events of this frame.
    addFrameHook(FramePhase::BeginFrame, "ui", [] { UiSystem::beginFrame(); });
    addFrameHook(FramePhase::AfterUpdate, "ui", [] { UiSystem::afterUpdate(); });
    RenderSystem::addOverlay(100, [](OverlayContext& oc) {
        // A device without GL has nothing to draw on, so the overlay is left out.
        if (oc.device && !oc.device->hasGl()) return;
        UiSystem::draw(oc.batch, oc.width, oc.height);
    });
    RenderSystem::addWorldSubmitter([](CameraContext& cc) {
        // World-space canvases sort with the sprites, by their canvas's order.
        auto canvases = canvasesInDrawOrder();
        for (Canvas* c : canvases) {
            if (c->isOverlay()) continue;
            // The depth is taken once from the canvas's position, so its graphics share one key
            // and the canvas sorts as a unit.
            float depth = cc.view.depthOf(c->transform().position());
            SortKey key = SortKey::of(0, c->sortingOrder(), depth);
            // Runs for each camera with that camera's view, so clips come out in its own screen
            // space.
            walkCanvas(*c, &cc.view, [&](const UiVisit& v) {
                Rect bounds;
                auto& parts = v.graphic->worldMesh(v.alpha, bounds);
                for (auto& p : parts) {
                    if (p.vertices.empty()) continue;
                    DrawState ds;
                    ds.material = p.material;
                    if (v.clip) {
                        const Rect& r = *v.clip;
                        ds.scissor = ScissorRect{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                                                 static_cast<int>(std::ceil(r.width)),
                                                 static_cast<int>(std::ceil(r.height))};
                    }
                    cc.queue.submit(key, ds, p.texture, p.vertices.data(), p.vertices.size() / 4);
                }
            });
        }
    });
    // This replaces a provider set earlier, so setWorldCamera() belongs after install().
    s.cameraProvider = []() -> std::optional<CameraView> {
        if (Camera* c = Camera::main()) return c->view();
        return std::nullopt;
    };
}

bool UiSystem::installed() { return st().installed; }

void UiSystem::markChanged() { ++st().changes; }
unsigned long UiSystem::changeCount() { return st().changes; }
void UiSystem::markLayoutDirty() {
    // Requests made while a rebuild runs are dropped, so the changes that layout makes itself
    // don't ask for another one.
    if (!st().inLayout) st().layoutDirty = true;
}

void UiSystem::addCanvas(Canvas* c) {
    auto& v = st().canvases;
    // Adding a canvas twice keeps one entry, so it isn't drawn twice.
    if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
    markChanged();
}

void UiSystem::removeCanvas(Canvas* c) {
    auto& v = st().canvases;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    markChanged();
}

std::vector<Canvas*> UiSystem::canvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (Canvas* c : st().canvases)
        if (c->isActiveAndEnabled() && c->drawsOnItsOwn()) out.push_back(c);
    // Equal canvases keep their list order. Among canvases of one kind the sorting order decides,
    // then the order in which they were enabled, so the later one is drawn on top.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        // World-space canvases are drawn with the world, before every overlay.
        if (a->isOverlay() != b->isOverlay()) return !a->isOverlay();
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->enableOrder() < b->enableOrder();
    });
    return out;
}

void UiSystem::setWorldCamera(std::function<std::optional<CameraView>()> provider) {
    st().cameraProvider = std::move(provider);
    markChanged();
}

// The main camera stands in if the provider is empty. A provider that returns nothing is taken at
// its word and gives no view.
std::optional<CameraView> UiSystem::worldCamera() {
    auto& p = st().cameraProvider;
    if (p) return p();
    if (Camera* c = Camera::main()) return c->view();
    return std::nullopt;
}

// Called up to three times a frame: before pointer events, after updates and before drawing. The
// later calls rebuild only if something marked the layout dirty in between. Root canvases are
// fitted first so that layout works with the current screen size.
void UiSystem::prepare() {
    auto& s = st();
    int w = Screen::width(), h = Screen::height();
    auto canvases = s.canvases;
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled() && c->isOverlay() && c->isRootCanvas()) c->fitToScreen(w, h);
    // Layout may mark itself dirty again (a fitter that moves a group): a few rounds settle it.
    for (int round = 0; round < 3 && s.layoutDirty; ++round) {
        s.layoutDirty = false;
        s.inLayout = true;
        LayoutRebuilder::rebuildAll();
        s.inLayout = false;
    }
}

void UiSystem::beginFrame() {
    auto& s = st();
    long frame = Time::frameCount();
    // A frame number that did not grow means the count began again. lastFrame starts at -1, so
    // frame 0 of the first run is not taken for a restart.
    if (frame <= s.lastFrame) EventSystem::resetPointers();  // a new run in this process
    s.lastFrame = frame;
    // Layout comes before the events, so that hits are tested against current rectangles.
    prepare();
    EventSystem::processFrame();
}

void UiSystem::afterUpdate() {
    // Fades, textures and layout run before the check, so changes they report are seen in this
    // same frame.
    Graphic::stepFades();
    RawImage::checkTextures();
    prepare();
    if (needsRedraw()) RenderSystem::markDirty();
}

// Compares counters instead of clearing a flag, so several changes between two draws lead to one
// redraw.
bool UiSystem::needsRedraw() { return st().changes != st().notified; }

void UiSystem::drew() { st().notified = st().changes; }

const UiDrawStats& UiSystem::lastDrawStats() { return st().stats; }

namespace {

// One mesh part waiting to be drawn. vertices points into the graphic's mesh, which must stay
// unchanged until drawQuads() has been called.
struct DrawItem {
    DrawState state;
    const Vertex* vertices;
    std::size_t quads;
    Rect bounds;
    int depth = 0;
};

// Orders a canvas's draws for few state changes without changing what shows: an item goes one
// level above every earlier item it overlaps with another state (on the same level as an overlapped
// item of its own state), and within a level items of one state go together. Items of one level
// never overlap unless they share a state, which keeps their order.
void orderForBatching(std::vector<DrawItem>& items, const Rect& screen) {
    constexpr int kCells = 16;
    // A coarse grid over the screen, so an item is compared only with earlier ones in the cells it
    // touches rather than with all of them.
    std::vector<std::vector<int>> grid(kCells * kCells);
    std::vector<int> seen(items.size(), -1);
    auto cellRange = [&](const Rect& b, int& x0, int& y0, int& x1, int& y1) {
        // On a screen 1920 wide a cell is 120, so x = 300 falls in cell 2. Positions off the
        // screen go to the edge cells, and overlapping boxes still share a cell.
        auto cx = [&](float x) { return std::clamp(static_cast<int>((x - screen.x) / screen.width * kCells), 0, kCells - 1); };
        auto cy = [&](float y) { return std::clamp(static_cast<int>((y - screen.y) / screen.height * kCells), 0, kCells - 1); };
        x0 = cx(b.x), x1 = cx(b.xMax()), y0 = cy(b.y), y1 = cy(b.yMax());
    };
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        DrawItem& it = items[static_cast<std::size_t>(i)];
        int x0, y0, x1, y1;
        cellRange(it.bounds, x0, y0, x1, y1);
        int depth = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int j : grid[static_cast<std::size_t>(y * kCells + x)]) {
                    // Two large items can share many cells. This mark makes sure each pair is
                    // tested once.
                    if (seen[static_cast<std::size_t>(j)] == i) continue;
                    seen[static_cast<std::size_t>(j)] = i;
                    const DrawItem& o = items[static_cast<std::size_t>(j)];
                    if (!overlaps(o.bounds, it.bounds)) continue;
                    // Two separate buttons with labels get levels 0, 1, 0, 1. Sorting puts both
                    // backgrounds before both labels, so if the labels share a state there are two
                    // runs instead of four.
                    depth = std::max(depth, o.depth + (o.state == it.state ? 0 : 1));
                }
        it.depth = depth;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) grid[static_cast<std::size_t>(y * kCells + x)].push_back(i);
    }
    // Only groups equal states; which state comes first within a level has no effect on the
    // picture. The texture's address serves as its identity, and -1 stands for no scissor.
    auto key = [](const DrawState& d) {
        return std::make_tuple(reinterpret_cast<std::uintptr_t>(d.texture), static_cast<int>(d.material),
                               d.scissor ? d.scissor->x : -1, d.scissor ? d.scissor->y : -1,
                               d.scissor ? d.scissor->width : -1, d.scissor ? d.scissor->height : -1);
    };
    // Must be stable: overlapping items of one state share a level, and only their original order
    // keeps the later one on top.
    std::stable_sort(items.begin(), items.end(), [&](const DrawItem& a, const DrawItem& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        return key(a.state) < key(b.state);
    });
}

}  // namespace

void UiSystem::draw(RenderBatch& batch, int screenWidth, int screenHeight) {
    auto& s = st();
    prepare();
    s.stats = {};
    Rect screen{0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    // One unit is one pixel with the origin at the bottom left, matching the corners that
    // screenBoxOf() uses without a view.
    glm::mat4 proj = glm::orthoLH_NO(0.0f, static_cast<float>(screenWidth), 0.0f, static_cast<float>(screenHeight),
                                     -10000.0f, 10000.0f);
    batch.begin(proj);
    std::vector<DrawItem> items;
    for (Canvas* c : canvasesInDrawOrder()) {
        if (!c->isOverlay()) continue;
        items.clear();
        walkCanvas(*c, nullptr, [&](const UiVisit& v) {
            Rect bounds;
            // Fetched before the culling test because it also fills in bounds.
            auto& parts = v.graphic->worldMesh(v.alpha, bounds);
            Rect area = v.clip ? *intersect(v.clip, screen) : screen;
            // The size test is needed as well, because overlaps() accepts touching edges and so
            // can accept an empty area.
            if (!overlaps(bounds, area) || area.width <= 0 || area.height <= 0) {
                ++s.stats.culled;
                return;
            }
            ++s.stats.graphics;
            for (auto& p : parts) {
                if (p.vertices.empty()) continue;
                DrawItem item;
                item.state.texture = p.texture.get();
                item.state.material = p.material;
                if (v.clip) {
                    const Rect& r = area;
                    // Rounded outwards so that partly covered pixels are kept: 10.4 to 20.2
                    // becomes x = 10 and width 21 - 10 = 11.
                    item.state.scissor =
                        ScissorRect{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                                    static_cast<int>(std::ceil(r.xMax()) - std::floor(r.x)),
                                    static_cast<int>(std::ceil(r.yMax()) - std::floor(r.y))};
                }
                item.vertices = p.vertices.data();
                item.quads = p.vertices.size() / 4;
                // Text quads reach a little past the box of their glyphs' cells: the whole mesh's box.
                item.bounds = bounds;
                items.push_back(item);
                s.stats.quads += static_cast<long>(item.quads);
            }
        });
        // Sorted per canvas, never across canvases, so a canvas with a higher order stays above
        // the ones before it.
        orderForBatching(items, screen);
        for (const DrawItem& it : items) batch.drawQuads(it.state, it.vertices, it.quads);
    }
    batch.flush();
    // Marks everything up to here as shown, including changes counted by the prepare() call above,
    // so they don't cause another redraw.
    drew();
}

}  // namespace engine
