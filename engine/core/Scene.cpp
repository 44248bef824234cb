/*
 * Scenes here are built by running registered builder functions, and each scene owns its root
 * objects through shared pointers. Load and unload requests are appended to a pending list in one
 * shared state; processPendingLoads later drains it, closing old scenes, building new ones, waking
 * their objects and firing the left and loaded events. The kept scene sits outside the open list,
 * so a single load sweeps it but does not clear it. Templates do the same for single objects: a
 * detached tree is built or cloned, then placed under a parent or in a scene, and woken after
 * that.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"

namespace engine {

namespace destruction {
void clearAll();
}

// ---------------------------------------------------------------- Scene

Scene::~Scene() = default;

// The reference is taken before the pointer is moved away. It stays good for as long as something,
// normally roots_, still holds the object.
GameObject& Scene::create(const std::string& name) {
    auto g = std::make_shared<GameObject>(name);
    GameObject& ref = *g;
    adoptRoot(std::move(g));
    return ref;
}

// Objects marked destroyed but not yet swept are passed over, so a name is free again at once.
// With duplicate names the first in root order wins.
GameObject* Scene::findRoot(const std::string& name) const {
    for (auto& r : roots_)
        if (!r->isDestroyed() && r->name() == name) return r.get();
    return nullptr;
}

// With three roots, index 0 puts g first and 3 puts it last through the insert, while -1 or 4
// falls to push_back. An oversized index therefore means "last", which Transform::setAsLastSibling
// relies on.
void Scene::adoptRoot(std::shared_ptr<GameObject> g, int index) {
    bumpStructure();
    g->setScene(this);
    GameObject& ref = *g;
    if (index < 0 || index > static_cast<int>(roots_.size()))
        roots_.push_back(std::move(g));
    else
        roots_.insert(roots_.begin() + index, std::move(g));
    (void)ref;
}

// Hands ownership back to the caller and returns null when g is not a root here. The object's own
// scene pointer is left alone; adoptRoot sets it again.
std::shared_ptr<GameObject> Scene::releaseRoot(GameObject* g) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == g; });
    if (it == roots_.end()) return nullptr;
    // Copied before the erase, so the object survives its removal from the list.
    auto held = *it;
    roots_.erase(it);
    bumpStructure();
    return held;
}

void Scene::destroyAll() {
    bumpStructure();
    // The loop runs over a copy, so it stays valid even if marking an object changes roots_, and
    // the objects live at least until this method returns.
    auto roots = roots_;
    for (auto& r : roots) r->markDestroyed();
    roots_.clear();
    loaded_ = false;
}

void Scene::sweep() {
    std::erase_if(roots_, [](auto& r) { return r->isDestroyed(); });
}

// ---------------------------------------------------------------- SceneManager

namespace {
struct Registered {
    int buildIndex;
    SceneBuilder builder;
};

enum class LoadMode { Single, Additive, Unload, SingleAsync };

// processPendingLoads sets done once the scene is built; for an unknown name loadSceneAsync sets
// it at once.
class LoadOperation : public AsyncOperation {
public:
    bool isDone() const override { return done; }
    bool done = false;
};

struct PendingLoad {
    LoadMode mode;
    std::string name;
    // Passes of processPendingLoads to let go by before the request runs: 1 for async loads, 0 for
    // the others.
    int framesToWait = 0;
    std::shared_ptr<LoadOperation> op;
};

struct State {
    std::map<std::string, Registered> registry;
    std::vector<std::unique_ptr<Scene>> open;
    std::unique_ptr<Scene> kept;
    // Not owning: points to one of the scenes in open, or is null when none is active.
    Scene* active = nullptr;
    std::vector<PendingLoad> pending;
    bool building = false;
    int nextIndex = 0;
    Event<const std::string&> left;
    Event<const std::string&> loaded;
};

// The static is made on first use, so scenes can be registered from static initialisers in other
// files.
State& st() {
    static State s;
    return s;
}

// Works on a copy of the root list, because woken code may add or release roots. Roots added
// meanwhile are not visited in this pass.
void awakeScene(Scene& s) {
    // Every object's awake (and enable) runs before any start.
    auto roots = s.roots();
    for (auto& r : roots)
        if (r->activeSelf() && !r->isDestroyed()) r->propagateActive(false);
}

// The name must be registered, since the lookup result is used unchecked; the request methods make
// sure with checkName before they queue anything.
Scene* build(const std::string& name) {
    auto& S = st();
    auto it = S.registry.find(name);
    auto scene = std::make_unique<Scene>(name, it->second.buildIndex);
    Scene* raw = scene.get();
    // The scene joins the open list before its builder runs, so getSceneByName can already find
    // it. raw stays valid when the vector grows, because the scene itself lives on the heap.
    S.open.push_back(std::move(scene));
    S.building = true;
    it->second.builder(*raw);
    S.building = false;
    // Set before the wake-up pass, so awake code sees its scene as loaded.
    raw->setLoaded(true);
    awakeScene(*raw);
    return raw;
}

// Frees the scene, so s must not be used afterwards. If it was the active one, the first scene
// still open takes over.
void closeScene(Scene* s) {
    auto& S = st();
    std::string name = s->name();
    s->destroyAll();
    std::erase_if(S.open, [&](auto& p) { return p.get() == s; });
    if (S.active == s) S.active = S.open.empty() ? nullptr : S.open.front().get();
    (void)name;
}

bool checkName(const std::string& name) {
    if (st().registry.count(name)) return true;
    error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return false;
}
}  // namespace

void SceneManager::registerScene(const std::string& name, SceneBuilder builder) {
    auto& S = st();
    auto it = S.registry.find(name);
    // Registering a known name again swaps its builder but keeps its build index; a new name takes
    // the next free one.
    int index = it != S.registry.end() ? it->second.buildIndex : S.nextIndex++;
    S.registry[name] = {index, std::move(builder)};
}

void SceneManager::registerScene(const std::string& name, int buildIndex, SceneBuilder builder) {
    auto& S = st();
    S.registry[name] = {buildIndex, std::move(builder)};
    // Keeps automatic indices clear of explicit ones: with nextIndex at 2, registering index 5
    // moves it to 6, while index 0 leaves it at 2.
    S.nextIndex = std::max(S.nextIndex, buildIndex + 1);
}

bool SceneManager::hasScene(const std::string& name) { return st().registry.count(name) > 0; }

// The map is walked in name order, so if two names share an index the alphabetically first is
// returned. An empty string means no match.
std::string SceneManager::sceneNameOfIndex(int buildIndex) {
    for (auto& [name, r] : st().registry)
        if (r.buildIndex == buildIndex) return name;
    return {};
}

std::vector<std::string> SceneManager::registeredScenes() {
    std::vector<std::string> out;
    for (auto& [name, r] : st().registry) out.push_back(name);
    return out;
}

// True means the request was queued, not that the scene exists yet.
bool SceneManager::loadScene(const std::string& name) {
    if (!checkName(name)) return false;
    st().pending.push_back({LoadMode::Single, name, 0, nullptr});
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    std::string name = sceneNameOfIndex(buildIndex);
    if (name.empty()) {
        error("Scene with build index " + std::to_string(buildIndex) +
              " couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    return loadScene(name);
}

AsyncOperationPtr SceneManager::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<LoadOperation>();
    if (!checkName(name)) {
        // An unknown name yields a finished operation instead of null, so code waiting for it does
        // not hang.
        op->done = true;
        return op;
    }
    // The wait of 1 makes the first processing pass put the request back; the second one loads the
    // scene.
    st().pending.push_back({LoadMode::SingleAsync, name, 1, op});
    return op;
}

bool SceneManager::loadSceneAdditive(const std::string& name) {
    if (!checkName(name)) return false;
    st().pending.push_back({LoadMode::Additive, name, 0, nullptr});
    return true;
}

bool SceneManager::unloadScene(const std::string& name) {
    // Looks at scenes open right now, so an additive load that is still queued cannot be unloaded
    // yet.
    if (!getSceneByName(name)) {
        error("Scene '" + name + "' is not open and cannot be unloaded");
        return false;
    }
    st().pending.push_back({LoadMode::Unload, name, 0, nullptr});
    return true;
}

bool SceneManager::reloadActiveScene() {
    auto* a = activeScene();
    if (!a) return false;
    return loadScene(a->name());
}

Scene* SceneManager::activeScene() { return st().active; }
std::string SceneManager::activeSceneName() { return st().active ? st().active->name() : std::string(); }
int SceneManager::sceneCount() { return static_cast<int>(st().open.size()); }

Scene* SceneManager::sceneAt(int index) {
    auto& o = st().open;
    if (index < 0 || index >= static_cast<int>(o.size())) return nullptr;
    return o[static_cast<std::size_t>(index)].get();
}

Scene* SceneManager::getSceneByName(const std::string& name) {
    for (auto& s : st().open)
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene& SceneManager::keptScene() {
    auto& S = st();
    if (!S.kept) {
        // Made on first use with build index -1. It has no builder to wait for, so it counts as
        // loaded straight away.
        S.kept = std::make_unique<Scene>("DontDestroyOnLoad", -1);
        S.kept->setLoaded(true);
    }
    return *S.kept;
}

Event<const std::string&>& SceneManager::sceneLeft() { return st().left; }
Event<const std::string&>& SceneManager::sceneLoaded() { return st().loaded; }

void SceneManager::processPendingLoads() {
    auto& S = st();
    if (S.pending.empty()) return;
    // The list is taken out first, so requests made by builders or event handlers during this pass
    // collect in S.pending and run on the next pass.
    auto pending = std::move(S.pending);
    S.pending.clear();
    for (auto& p : pending) {
        if (p.framesToWait > 0) {
            --p.framesToWait;
            S.pending.push_back(p);
            continue;
        }
        switch (p.mode) {
            case LoadMode::Single:
            case LoadMode::SingleAsync: {
                std::vector<std::string> leftNames;
                while (!S.open.empty()) {
                    // The name is copied before closeScene frees the scene that holds it; the left
                    // events below need it.
                    leftNames.push_back(S.open.back()->name());
                    closeScene(S.open.back().get());
                }
                keptScene().sweep();
                // Listeners run when the old scenes are gone and the new one is not yet built.
                for (auto& n : leftNames) S.left.invoke(n);
                S.active = build(p.name);
                if (p.op) p.op->done = true;
                S.loaded.invoke(p.name);
                break;
            }
            case LoadMode::Additive: {
                Scene* s = build(p.name);
                // An additive scene becomes active only when there is no active scene.
                if (!S.active) S.active = s;
                S.loaded.invoke(p.name);
                break;
            }
            case LoadMode::Unload:
                // Looked up again, because an earlier request in the same pass may already have
                // closed it.
                if (auto* s = getSceneByName(p.name)) {
                    closeScene(s);
                    S.left.invoke(p.name);
                }
                break;
        }
    }
}

// Pointers are collected first, so f may open scenes without upsetting the loop; those are not
// visited. f must not close a scene that is still to come. The kept scene is visited last and is
// created if needed.
void SceneManager::forEachScene(const std::function<void(Scene&)>& f) {
    auto& S = st();
    std::vector<Scene*> scenes;
    for (auto& s : S.open) scenes.push_back(s.get());
    scenes.push_back(&keptScene());
    for (auto* s : scenes) f(*s);
}

bool SceneManager::building() { return st().building; }

void SceneManager::resetAll() {
    auto& S = st();
    while (!S.open.empty()) closeScene(S.open.back().get());
    // Marks the kept objects destroyed before the scene is freed, so holders of other shared
    // pointers to them can tell.
    if (S.kept) S.kept->destroyAll();
    S.kept.reset();
    S.pending.clear();
    S.active = nullptr;
    destruction::clearAll();
}

void SceneManager::clearRegistry() {
    st().registry.clear();
    st().nextIndex = 0;
}

// ---------------------------------------------------------------- Templates

namespace {
std::map<std::string, TemplateBuilder>& templates() {
    static std::map<std::string, TemplateBuilder> t;
    return t;
}

// Copies the tree depth first and wakes nothing; place does that for the finished copy. Destroyed
// children are left out, inactive ones are copied with their own active flag.
std::shared_ptr<GameObject> cloneTree(const GameObject& src) {
    auto copy = std::make_shared<GameObject>(src.name());
    // A transform subclass (the UI's rect transform) is copied with its own values.
    if (auto tc = std::dynamic_pointer_cast<Transform>(src.transform().cloneComponent()))
        copy->adoptTransform(std::move(tc));
    copy->setTag(src.tag());
    copy->setLayer(src.layer());
    copy->setActive(src.activeSelf());
    auto& t = copy->transform();
    // Set here as well, so the placement carries over even when the transform gave no clone above.
    t.setLocalPosition(src.transform().localPosition());
    t.setLocalRotation(src.transform().localRotation());
    t.setLocalScale(src.transform().localScale());
    // Starts at 1 because the transform has been dealt with above.
    for (std::size_t i = 1; i < src.components().size(); ++i) {
        auto& c = src.components()[i];
        if (c->isDestroyed()) continue;
        if (auto cc = c->cloneComponent())
            copy->addComponent(std::move(cc));
        else
            warning("Component on '" + src.name() + "' cannot be copied; the copy goes without it");
    }
    for (auto& child : src.children())
        if (!child->isDestroyed()) copy->insertChild(cloneTree(*child));
    return copy;
}

GameObject* place(std::shared_ptr<GameObject> g, GameObject* parent) {
    GameObject* raw = g.get();
    if (parent) {
        parent->insertChild(std::move(g));
    } else {
        Scene* s = SceneManager::activeScene();
        if (!s) s = &SceneManager::keptScene();
        s->adoptRoot(std::move(g));
    }
    // Wakes the tree only if its surroundings are ready and active.
    if (raw->sceneReady() && raw->activeInHierarchy()) raw->propagateActive(false);
    return raw;
}
}  // namespace

void Templates::add(const std::string& path, TemplateBuilder builder) { templates()[path] = std::move(builder); }
bool Templates::has(const std::string& path) { return templates().count(path) > 0; }
void Templates::clear() { templates().clear(); }

GameObject* Templates::instantiate(const std::string& path, GameObject* parent) {
    auto it = templates().find(path);
    if (it == templates().end()) {
        error("Template '" + path + "' not found");
        return nullptr;
    }
    // "ui/Button" gives "Button(Clone)"; a path without a slash is used whole.
    auto slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Built detached (no scene yet) so that its components wake only once it is placed.
    auto g = std::make_shared<GameObject>(base + "(Clone)");
    it->second(*g);
    return place(std::move(g), parent);
}

GameObject* Templates::instantiate(const std::string& path, const glm::vec3& position, const glm::quat& rotation,
                                   GameObject* parent) {
    auto* g = instantiate(path, parent);
    if (g) {
        // Position and rotation are world values, so they can be set only once the parent is
        // known. Any awake code run by place has by then seen the builder's own placement.
        g->transform().setPosition(position);
        g->transform().setRotation(rotation);
    }
    return g;
}

GameObject* Templates::instantiate(const GameObject& original, GameObject* parent) {
    auto g = cloneTree(original);
    // Only the root of the copy is renamed; its children keep their names.
    g->setName(original.name() + "(Clone)");
    return place(std::move(g), parent);
}

}  // namespace engine
