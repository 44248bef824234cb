#pragma once
// A scene object: name, tag, layer, active flag, a transform, components and ordered children.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    explicit GameObject(std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    bool isDestroyed() const { return destroyed_; }
    Ref<GameObject> ref() { return Ref<GameObject>(shared_from_this()); }
    Scene* scene() const { return scene_; }

    Transform& transform() const { return *transform_; }
    // Swaps the plain transform for a subclass (the UI's rect transform), keeping its values.
    template <class T>
    T& useTransform();

    // --- hierarchy ---
    GameObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int index) const;
    // Creates a child object (active, at the parent's origin).
    GameObject& createChild(const std::string& name);
    void setParent(GameObject* parent, bool worldPositionStays = true);
    // A descendant by name or by path "a/b/c", inactive ones included.
    GameObject* find(const std::string& path) const;
    // Depth-first over this object and its descendants.
    template <class F>
    void forEach(F&& f, bool includeInactive = true);

    // --- components ---
    template <class T, class... Args>
    T& add(Args&&... args);
    Component& addComponent(std::shared_ptr<Component> c);
    template <class T>
    T* get() const;
    template <class T>
    T* getInChildren(bool includeInactive = false) const;
    template <class T>
    T* getInParent() const;
    template <class T>
    std::vector<T*> getAll() const;
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    void removeComponent(Component* c);  // destroys it

    // --- calls by name ---
    // Calls the operation on every component of this object that has it; logs when none has it
    // (unless requireReceiver is false). A routine operation is started on its component.
    bool sendMessage(const std::string& name, const Value& arg = {}, bool requireReceiver = true);
    // The same for this object and every parent up to the root.
    bool sendMessageUpwards(const std::string& name, const Value& arg = {}, bool requireReceiver = true);
    bool broadcastMessage(const std::string& name, const Value& arg = {}, bool requireReceiver = true);

    // --- finding among loaded scenes ---
    static GameObject* findByName(const std::string& nameOrPath);  // active objects only
    static GameObject* findWithTag(const std::string& tag);
    static std::vector<GameObject*> findAllWithTag(const std::string& tag);
    template <class T>
    static T* findObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> findObjectsOfType(bool includeInactive = false);

    // --- used by the engine ---
    // Puts a copied transform (a subclass with its values) in place of the plain one.
    void adoptTransform(std::shared_ptr<Transform> t) {
        t->attach(this);
        components_[0] = t;
        transform_ = t.get();
    }
    void setScene(Scene* s);
    void markDestroyed();
    bool sceneReady() const;
    void detachChild(GameObject* c);
    void insertChild(std::shared_ptr<GameObject> c, int index = -1);
    void propagateActive(bool wasActive);
    void destroyNow();
    // Every live object of every loaded scene (roots, depth-first).
    static void forEachLoaded(const std::function<void(GameObject&)>& f, bool includeInactive);

private:
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
T& GameObject::useTransform() {
    static_assert(std::is_base_of_v<Transform, T>);
    if (auto* t = dynamic_cast<T*>(transform_)) return *t;
    auto fresh = std::make_shared<T>();
    Transform& old = *transform_;
    fresh->attach(this);
    fresh->setLocalPosition(old.localPosition());
    fresh->setLocalRotation(old.localRotation());
    fresh->setLocalScale(old.localScale());
    components_[0] = fresh;
    transform_ = fresh.get();
    return *fresh;
}

template <class T, class... Args>
T& GameObject::add(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *c;
    addComponent(std::move(c));
    return ref;
}

template <class T>
T* GameObject::get() const {
    for (auto& c : components_)
        if (!c->isDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class F>
void GameObject::forEach(F&& f, bool includeInactive) {
    if (destroyed_) return;
    if (!includeInactive && !activeSelf_) return;
    f(*this);
    auto kids = children_;
    for (auto& c : kids) c->forEach(f, includeInactive);
}

template <class T>
T* GameObject::getInChildren(bool includeInactive) const {
    T* found = nullptr;
    const_cast<GameObject*>(this)->forEach(
        [&](GameObject& g) {
            if (!found) found = g.get<T>();
        },
        includeInactive);
    return found;
}

template <class T>
T* GameObject::getInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (auto* t = g->get<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->isDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
std::vector<T*> GameObject::getAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    const_cast<GameObject*>(this)->forEach(
        [&](GameObject& g) {
            for (auto* t : g.getAll<T>()) out.push_back(t);
        },
        includeInactive);
    return out;
}

template <class T>
T* GameObject::findObjectOfType(bool includeInactive) {
    T* found = nullptr;
    forEachLoaded(
        [&](GameObject& g) {
            if (!found) found = g.get<T>();
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> GameObject::findObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    forEachLoaded(
        [&](GameObject& g) {
            for (auto* t : g.getAll<T>()) out.push_back(t);
        },
        includeInactive);
    return out;
}

// Bumped whenever the set of live objects or components of the loaded scenes may have changed
// (objects made, destroyed, moved, switched on or off; components added or removed). The frame
// loop keeps its list of components until it changes.
unsigned long structureVersion();
void bumpStructure();

// Destroys an object now: handles to it read as none at once, and it leaves the hierarchy at the
// end of the frame (so loops over children in progress are safe).
void destroy(GameObject* g);
void destroy(GameObject* g, float delaySeconds);
// Leaves the object alive and in place until the end of the frame, then destroys it.
void destroyAtEndOfFrame(GameObject* g);
void destroy(Component* c);
// Keeps a root object (and its children) across scene loads.
void dontDestroyOnLoad(GameObject* g);

}  // namespace engine
