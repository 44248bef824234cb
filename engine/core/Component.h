#pragma once
// Components live on game objects. Behaviours get the life-cycle calls, run routines, and may
// register operations that can be called by name (invoke, sendMessage, startCoroutine by name).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Value.h"

namespace engine {

class GameObject;
class Transform;

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component();
    // A copy (used when a live object is copied) starts as a fresh component.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    bool isDestroyed() const { return destroyed_; }

    template <class T>
    Ref<T> ref() {
        return Ref<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
    }
    template <class T>
    Ref<T> self() {
        return ref<T>();
    }

    // Behaviours may be switched off; plain components are always enabled.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // --- life cycle ---
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationQuit() {}
    virtual void onApplicationPause(bool /*paused*/) {}

    // --- routines ---
    Coroutine startCoroutine(Routine r, std::string name = {});
    // Starts the routine registered under name (see expose); logs when there is none.
    Coroutine startCoroutine(const std::string& name, const Value& arg = {});
    void stopCoroutine(const Coroutine& c);
    void stopCoroutine(const std::string& name);
    void stopAllCoroutines();
    std::size_t runningRoutines() const;

    // --- calls by name ---
    using Operation = std::function<std::optional<Routine>(Component& self, const Value& arg)>;
    void expose(const std::string& name, Operation op);
    template <class C>
    void expose(const std::string& name, void (C::*m)());
    template <class C, class A>
    void expose(const std::string& name, void (C::*m)(A));
    template <class C>
    void expose(const std::string& name, Routine (C::*m)());
    template <class C, class A>
    void expose(const std::string& name, Routine (C::*m)(A));
    bool hasOperation(const std::string& name) const { return operations_.count(name) > 0; }
    // Calls an operation now; a routine operation is started. False when there is none.
    bool call(const std::string& name, const Value& arg = {});

    void invoke(const std::string& name, float delay);
    void invokeRepeating(const std::string& name, float delay, float period);
    void cancelInvoke();
    void cancelInvoke(const std::string& name);
    bool isInvoking() const;
    bool isInvoking(const std::string& name) const;

    // Copies a component for a copied object; components that can be copied override this.
    virtual std::shared_ptr<Component> cloneComponent() const { return nullptr; }

    // --- used by the engine ---
    void attach(GameObject* owner) { gameObject_ = owner; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    void runAwake();
    void runStart();
    void runEnable();
    void runDisable();
    void runDestroy();
    void stepRoutines(WaitKind phase);
    void stepInvokes();

protected:
    bool enabled_ = true;

private:
    struct PendingInvoke {
        std::string name;
        double at;
        float period;  // < 0: once
    };
    GameObject* gameObject_ = nullptr;
    bool destroyed_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    std::vector<std::shared_ptr<RoutineRunner>> routines_;
    std::unordered_map<std::string, Operation> operations_;
    std::vector<PendingInvoke> invokes_;
};

// A component that gets life-cycle calls; the same as Component here, kept as the name app code uses.
using Behaviour = Component;

// Put inside a component class that may be copied with its object (copy constructor required).
#define LUMORA_CLONEABLE(T) \
    std::shared_ptr<engine::Component> cloneComponent() const override { return std::make_shared<T>(*this); }

template <class C>
void Component::expose(const std::string& name, void (C::*m)()) {
    expose(name, [m](Component& self, const Value&) -> std::optional<Routine> {
        (static_cast<C&>(self).*m)();
        return std::nullopt;
    });
}

template <class C, class A>
void Component::expose(const std::string& name, void (C::*m)(A)) {
    expose(name, [m, name](Component& self, const Value& v) -> std::optional<Routine> {
        auto a = valueAs<std::decay_t<A>>(v);
        if (!a) {
            error("Operation " + name + " cannot take " + describeValue(v));
            return std::nullopt;
        }
        (static_cast<C&>(self).*m)(*a);
        return std::nullopt;
    });
}

template <class C>
void Component::expose(const std::string& name, Routine (C::*m)()) {
    expose(name, [m](Component& self, const Value&) -> std::optional<Routine> { return (static_cast<C&>(self).*m)(); });
}

template <class C, class A>
void Component::expose(const std::string& name, Routine (C::*m)(A)) {
    expose(name, [m, name](Component& self, const Value& v) -> std::optional<Routine> {
        auto a = valueAs<std::decay_t<A>>(v);
        if (!a) {
            error("Operation " + name + " cannot take " + describeValue(v));
            return std::nullopt;
        }
        return (static_cast<C&>(self).*m)(*a);
    });
}

}  // namespace engine
