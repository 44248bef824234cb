/*
 * Keeps the tree of game objects and turns changes to it into life-cycle calls on their
 * components. Activation, reparenting and adding components compare or check the active state and
 * call the components where it matters. Each structural change raises a global counter, which lets
 * others cache what they gathered from the tree. Destruction has two stages: markDestroyed() runs
 * the callbacks at once, while objects passed to destroy() stay in the tree until
 * processEndOfFrame() detaches them. Timed and end-of-frame requests wait in their own lists and
 * then go through the same destroy().
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
unsigned long g_structure = 1;
}  // namespace

unsigned long structureVersion() { return g_structure; }
void bumpStructure() { ++g_structure; }

namespace {
// Objects destroyed this frame: they leave the hierarchy at the end of the frame.
std::vector<std::shared_ptr<GameObject>>& pendingRemoval() {
    // Holds owning pointers, so a destroyed object stays valid for the rest of the frame even if
    // its parent lets go of it.
    static std::vector<std::shared_ptr<GameObject>> v;
    return v;
}
struct Timed {
    // Weak, so a waiting request doesn't keep the object alive.
    std::weak_ptr<GameObject> obj;
    double at;
};
std::vector<Timed>& timedDestroys() {
    static std::vector<Timed> v;
    return v;
}
std::vector<std::weak_ptr<GameObject>>& endOfFrameDestroys() {
    static std::vector<std::weak_ptr<GameObject>> v;
    return v;
}

// Handles an object's own components before its children, and skips children that are switched off
// themselves, since their state doesn't change with the parent's. Components and children are
// copied first because the callbacks may add or remove some.
void visitActivation(GameObject& g, bool nowActive) {
    auto comps = g.components();
    for (auto& c : comps) {
        if (c->isDestroyed()) continue;
        if (nowActive) {
            c->runAwake();
            c->runEnable();
        } else {
            c->runDisable();
        }
    }
    auto kids = g.children();
    for (auto& k : kids)
        if (k->activeSelf() && !k->isDestroyed()) visitActivation(*k, nowActive);
}
}  // namespace

// The Transform goes in first and stays at index 0, which the frame loop relies on to skip it. The
// raw transform_ pointer stays valid because removeComponent() refuses to remove it.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_shared<Transform>();
    t->attach(this);
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

bool GameObject::sceneReady() const { return scene_ && scene_->isLoaded() && !destroyed_; }

void GameObject::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    // Taken before the flag changes, so propagateActive() can tell whether the effective state
    // really changed.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bumpStructure();
    propagateActive(was);
}

void GameObject::propagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    // Switching on a child under an inactive parent goes from inactive to inactive, so no
    // callbacks run. They come when the parent is activated.
    if (now == wasActive || !sceneReady()) return;
    visitActivation(*this, now);
}

GameObject* GameObject::child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<std::size_t>(index)].get();
}

GameObject& GameObject::createChild(const std::string& name) {
    auto g = std::make_shared<GameObject>(name);
    GameObject& ref = *g;
    insertChild(std::move(g));
    // insertChild() only links the object, so the activation has to be done here, once parent and
    // scene are set.
    if (ref.sceneReady() && ref.activeInHierarchy()) visitActivation(ref, true);
    return ref;
}

// A negative index or one past the end appends; with 3 children, index 3 also lands at the end. No
// life-cycle calls are made here, so the caller handles activation.
void GameObject::insertChild(std::shared_ptr<GameObject> c, int index) {
    bumpStructure();
    c->parent_ = this;
    c->setScene(scene_);
    if (index < 0 || index > static_cast<int>(children_.size()))
        children_.push_back(std::move(c));
    else
        children_.insert(children_.begin() + index, std::move(c));
}

void GameObject::detachChild(GameObject* c) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == c; });
    if (it != children_.end()) {
        (*it)->parent_ = nullptr;
        // This may drop the last owning pointer, so a caller that still needs the child must hold
        // one of its own.
        children_.erase(it);
        bumpStructure();
    }
}

void GameObject::setScene(Scene* s) {
    scene_ = s;
    for (auto& c : children_) c->setScene(s);
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    // Walks up from the new parent; meeting this object there would close a loop in the tree, and
    // the upward walks elsewhere would never end.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            error("Cannot make '" + name_ + "' a child of its own descendant");
            return;
        }
    bool was = activeInHierarchy();
    // World values must be read before the move, as they depend on the old parents.
    glm::vec3 wp = transform_->position();
    glm::quat wr = transform_->rotation();
    glm::vec3 ws = transform_->lossyScale();
    // Keeps the object alive between leaving the old owner and joining the new one.
    auto self = shared_from_this();
    if (parent_)
        parent_->detachChild(this);
    else if (scene_)
        scene_->releaseRoot(this);
    if (newParent) {
        newParent->insertChild(self);
    } else {
        // An object with no scene and no new parent becomes a root of the active scene, if there
        // is one.
        Scene* target = scene_ ? scene_ : SceneManager::activeScene();
        if (target) target->adoptRoot(self);
    }
    if (worldPositionStays) {
        transform_->setPosition(wp);
        transform_->setRotation(wr);
        glm::vec3 ps = newParent ? newParent->transform().lossyScale() : glm::vec3(1.0f);
        auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3. Where the
        // parent's scale is 0, the world value is used as it is instead of dividing.
        transform_->setLocalScale({safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
    } else {
        transform_->setLocalPosition(transform_->localPosition());
    }
    propagateActive(was);
}

// Resolves one name per level among direct children: "a/b" looks for "a" here, then for "b" below
// it. The first match that isn't destroyed wins at each level with no backtracking, so a second
// "a" is never tried. Inactive objects are found too.
GameObject* GameObject::find(const std::string& path) const {
    const GameObject* cur = this;
    std::size_t start = 0;
    while (cur) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        if (slash == std::string::npos) return const_cast<GameObject*>(next);
        cur = next;
        start = slash + 1;
    }
    return nullptr;
}

Component& GameObject::addComponent(std::shared_ptr<Component> c) {
    Component& ref = *c;
    c->attach(this);
    // Listed before awake runs, so the new component can already be found on its object.
    components_.push_back(std::move(c));
    bumpStructure();
    if (sceneReady() && activeInHierarchy()) {
        ref.runAwake();
        ref.runEnable();
    }
    return ref;
}

void GameObject::removeComponent(Component* c) {
    if (!c || c == transform_) return;
    auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == c; });
    if (it == components_.end()) return;
    auto held = *it;  // alive until the end of this call
    // Callbacks run while the component is still attached, so they can reach its game object.
    held->runDestroy();
    components_.erase(it);
    bumpStructure();
}

bool GameObject::sendMessage(const std::string& name, const Value& arg, bool requireReceiver) {
    bool any = false;
    // A receiver may add or remove components, so the loop works on a copy and checks for
    // destroyed ones as it goes.
    auto comps = components_;
    for (auto& c : comps)
        if (!c->isDestroyed() && c->hasOperation(name)) {
            c->call(name, arg);
            // Counts a component that has the operation, even if the operation then turns down the
            // argument.
            any = true;
        }
    if (!any && requireReceiver) error("SendMessage " + name + " has no receiver!");
    return any;
}

bool GameObject::sendMessageUpwards(const std::string& name, const Value& arg, bool requireReceiver) {
    bool any = false;
    // The call stands left of the "or", so ancestors still get the message after one has taken it.
    // The requirement is passed as false here and checked once for the whole chain.
    for (GameObject* g = this; g; g = g->parent_) any = g->sendMessage(name, arg, false) || any;
    if (!any && requireReceiver) error("SendMessage " + name + " has no receiver!");
    return any;
}

bool GameObject::broadcastMessage(const std::string& name, const Value& arg, bool requireReceiver) {
    bool any = false;
    forEach([&](GameObject& g) { any = g.sendMessage(name, arg, false) || any; }, false);
    if (!any && requireReceiver) error("BroadcastMessage " + name + " has no receiver!");
    return any;
}

void GameObject::forEachLoaded(const std::function<void(GameObject&)>& f, bool includeInactive) {
    SceneManager::forEachScene([&](Scene& s) {
        // Copied so that the callback may change the scene's roots.
        auto roots = s.roots();
        for (auto& r : roots) r->forEach(f, includeInactive);
    });
}

// A path with a slash names a root and then direct children below it, while a bare name matches at
// any depth. Both return only objects active in the hierarchy, and a leading slash is ignored.
GameObject* GameObject::findByName(const std::string& nameOrPath) {
    std::string path = nameOrPath;
    if (!path.empty() && path[0] == '/') path = path.substr(1);
    auto slash = path.find('/');
    GameObject* found = nullptr;
    if (slash != std::string::npos) {
        std::string rootName = path.substr(0, slash);
        std::string rest = path.substr(slash + 1);
        SceneManager::forEachScene([&](Scene& s) {
            for (auto& r : s.roots())
                if (!found && !r->destroyed_ && r->name_ == rootName) {
                    auto* g = r->find(rest);
                    if (g && g->activeInHierarchy()) found = g;
                }
        });
        return found;
    }
    forEachLoaded(
        [&](GameObject& g) {
            if (!found && g.name_ == path) found = &g;
        },
        false);
    return found;
}

GameObject* GameObject::findWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    forEachLoaded(
        [&](GameObject& g) {
            if (!found && g.tag_ == tag) found = &g;
        },
        false);
    return found;
}

std::vector<GameObject*> GameObject::findAllWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    forEachLoaded(
        [&](GameObject& g) {
            if (g.tag_ == tag) out.push_back(&g);
        },
        false);
    return out;
}

void GameObject::markDestroyed() {
    if (destroyed_) return;
    bumpStructure();
    // Children first, as their parent's destruction reaches them.
    auto kids = children_;
    for (auto& k : kids) k->markDestroyed();
    auto comps = components_;
    // Backwards, so the Transform at index 0 is destroyed last and the others can use it in their
    // callbacks.
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) (*it)->runDestroy();
    destroyed_ = true;
}

void GameObject::destroyNow() {
    // Detaching may release the owner's pointer, and this one keeps the object alive until the
    // call returns.
    auto self = shared_from_this();
    markDestroyed();
    if (parent_)
        parent_->detachChild(this);
    else if (scene_)
        scene_->releaseRoot(this);
}

// The callbacks run now, but the object leaves the tree only at the end of the frame. Asking again
// for an object already destroyed does nothing.
void destroy(GameObject* g) {
    if (!g || g->isDestroyed()) return;
    g->markDestroyed();
    pendingRemoval().push_back(g->shared_from_this());
}

void destroy(GameObject* g, float delaySeconds) {
    if (!g || g->isDestroyed()) return;
    if (delaySeconds <= 0.0f) {
        destroy(g);
        return;
    }
    // Measured on the scaled clock, so the delay stands still at time scale 0.
    timedDestroys().push_back({g->shared_from_this(), static_cast<double>(Time::time()) + delaySeconds});
}

void destroyAtEndOfFrame(GameObject* g) {
    if (!g || g->isDestroyed()) return;
    endOfFrameDestroys().push_back(g->shared_from_this());
}

void destroy(Component* c) {
    if (!c || c->isDestroyed()) return;
    // An object can't exist without its Transform, so destroying that destroys the whole object.
    if (dynamic_cast<Transform*>(c)) {
        destroy(&c->gameObject());
        return;
    }
    c->gameObject().removeComponent(c);
}

void dontDestroyOnLoad(GameObject* g) {
    if (!g || g->isDestroyed()) return;
    while (g->parent()) g = g->parent();
    if (g->scene() == &SceneManager::keptScene()) return;
    auto held = g->shared_from_this();
    if (g->scene()) g->scene()->releaseRoot(g);
    // The whole tree moves, starting from its topmost parent, because a scene adopts roots. The
    // pointer held above bridges the gap between the two scenes.
    SceneManager::keptScene().adoptRoot(held);
}

namespace destruction {
// Called by the frame loop.
void processTimed() {
    auto& t = timedDestroys();
    if (t.empty()) return;
    double now = Time::time() + 1e-6;
    std::vector<std::shared_ptr<GameObject>> due;
    std::erase_if(t, [&](Timed& d) {
        auto g = d.obj.lock();
        // Entries whose object is already gone are dropped here without waiting for their time.
        if (!g || g->isDestroyed()) return true;
        if (d.at <= now) {
            due.push_back(g);
            return true;
        }
        return false;
    });
    // Done after the scan, since a callback may schedule another timed destroy and change the list
    // being scanned.
    for (auto& g : due) destroy(g.get());
}

void processEndOfFrame() {
    // Taken out first, so callbacks can queue new requests without disturbing the loop; those wait
    // for the next frame. This list goes before the removals because destroy() adds to
    // pendingRemoval(), which is then emptied in the same call.
    auto eof = std::move(endOfFrameDestroys());
    endOfFrameDestroys().clear();
    for (auto& w : eof)
        if (auto g = w.lock()) destroy(g.get());
    auto pending = std::move(pendingRemoval());
    pendingRemoval().clear();
    for (auto& g : pending) {
        if (auto* p = g->parent())
            p->detachChild(g.get());
        else if (auto* s = g->scene())
            s->releaseRoot(g.get());
    }
}

// Forgets the waiting requests without running callbacks or detaching anything.
void clearAll() {
    pendingRemoval().clear();
    timedDestroys().clear();
    endOfFrameDestroys().clear();
}
}  // namespace destruction

}  // namespace engine
