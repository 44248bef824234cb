#pragma once
// The base of every app-wide service: `class GameService : public Singleton<GameService>`, reached
// as `GameService::Instance()`. The first read finds the live object of that type among the loaded
// scenes or makes one, "<ClassName> (Singleton)", kept across scene loads. Once the app begins to
// quit, or once the service object has been destroyed (also with the scene it was placed in), that
// type answers none for the rest of the run: every caller must handle a null answer.
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace singleton_detail {
// The plain class name of a type ("HttpService"), without namespaces.
std::string plainTypeName(const char* mangled);
// Lets a fresh engine (each test) start the services afresh: the shutting-down flags are "for
// the run", and a test process boots many runs.
void registerReset(void (*reset)());
}  // namespace singleton_detail

// Forgets every service instance and shutting-down flag. Tests call it after booting their engine;
// the app never does.
void resetSingletonsForTests();

template <class T>
class Singleton : public engine::Behaviour {
public:
    static T* Instance();
    static const std::string& typeName();

    void onDestroy() override { state().m_ShuttingDown = true; }
    void onApplicationQuit() override { state().m_ShuttingDown = true; }

private:
    struct State {
        engine::Ref<T> m_Instance;
        bool m_HadInstance = false;
        // Recursive: a service's awake may read its own (or another) Instance while it is being made.
        std::recursive_mutex m_Lock;
        bool m_ShuttingDown = false;
    };
    static State& state();
    static void reset();
};

template <class T>
typename Singleton<T>::State& Singleton<T>::state() {
    static State* s = [] {
        singleton_detail::registerReset(&Singleton<T>::reset);
        return new State();  // never freed: services may be read while statics are torn down
    }();
    return *s;
}

template <class T>
void Singleton<T>::reset() {
    auto& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
    s.m_Instance.reset();
    s.m_HadInstance = false;
    s.m_ShuttingDown = false;
}

template <class T>
const std::string& Singleton<T>::typeName() {
    static const std::string name = singleton_detail::plainTypeName(typeid(T).name());
    return name;
}

template <class T>
T* Singleton<T>::Instance() {
    auto& s = state();
    // A service object that we handed out and that now reads as none was destroyed: that counts
    // even when a subclass overrides onDestroy without calling ours.
    if (engine::Engine::isQuitting() || (s.m_HadInstance && !s.m_Instance)) s.m_ShuttingDown = true;
    if (s.m_ShuttingDown) {
        engine::warning("[Singleton] Instance '" + typeName() + "' already destroyed. Returning null.");
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
    if (!s.m_Instance) {
        if (T* found = engine::GameObject::findObjectOfType<T>()) {
            // A service placed in a scene lives only as long as that scene.
            s.m_Instance = found->template ref<T>();
            s.m_HadInstance = true;
        }
    }
    if (!s.m_Instance) {
        auto& go = engine::SceneManager::keptScene().create(typeName() + " (Singleton)");
        auto service = std::make_shared<T>();
        // Stored before awake runs, so an awake that reads Instance gets this object.
        s.m_Instance = engine::Ref<T>(service);
        s.m_HadInstance = true;
        go.addComponent(service);
        engine::dontDestroyOnLoad(&go);
    }
    return s.m_Instance.get();
}
