#pragma once
// Scenes are builder functions registered by name and build index. Loading one makes its objects,
// runs awake on all of them, then enable; start comes before their first update.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Async.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name, int buildIndex = -1) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }

    // Makes a root object in this scene.
    GameObject& create(const std::string& name);
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    GameObject* findRoot(const std::string& name) const;

    // --- used by the engine ---
    void adoptRoot(std::shared_ptr<GameObject> g, int index = -1);
    std::shared_ptr<GameObject> releaseRoot(GameObject* g);
    void setLoaded(bool l) { loaded_ = l; }
    void destroyAll();
    void sweep();  // drops destroyed objects

private:
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;
using TemplateBuilder = std::function<void(GameObject& root)>;

class SceneManager {
public:
    static void registerScene(const std::string& name, SceneBuilder builder);
    static void registerScene(const std::string& name, int buildIndex, SceneBuilder builder);
    static bool hasScene(const std::string& name);
    static std::string sceneNameOfIndex(int buildIndex);
    static std::vector<std::string> registeredScenes();

    // Single loads replace every open scene and every object not kept. They happen at the end of
    // the current frame, so the caller's code finishes first. False (and a log line) for an
    // unknown name.
    static bool loadScene(const std::string& name);
    static bool loadScene(int buildIndex);
    // The current scene stays until the new one is ready (a later frame).
    static AsyncOperationPtr loadSceneAsync(const std::string& name);
    static bool loadSceneAdditive(const std::string& name);
    static bool unloadScene(const std::string& name);
    static bool reloadActiveScene();

    static Scene* activeScene();
    static std::string activeSceneName();
    static int sceneCount();  // open scenes, not counting the kept-objects scene
    static Scene* sceneAt(int index);
    static Scene* getSceneByName(const std::string& name);
    static Scene& keptScene();  // the objects kept across loads

    // Fired after a single load has removed the old scenes (name of the scene left).
    static Event<const std::string&>& sceneLeft();
    static Event<const std::string&>& sceneLoaded();

    // --- used by the engine ---
    static void processPendingLoads();
    static void forEachScene(const std::function<void(Scene&)>& f);
    static bool building();
    static void resetAll();  // tests: unload everything, forget registrations are kept
    static void clearRegistry();
};

// Templates ("prefabs"): builders registered under a resource path, copied under a parent.
class Templates {
public:
    static void add(const std::string& path, TemplateBuilder builder);
    static bool has(const std::string& path);
    // The copy is named after the last part of the path with "(Clone)" appended.
    static GameObject* instantiate(const std::string& path, GameObject* parent = nullptr);
    static GameObject* instantiate(const std::string& path, const glm::vec3& position, const glm::quat& rotation,
                                   GameObject* parent = nullptr);
    // A copy of a live object: components that can be copied are, children are copied too.
    static GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    static void clear();
};

}  // namespace engine
