#pragma once
// The pre-loading scene's controller: between a menu and an activity it reads the lesson's
// configuration, loads every word's sound and picture in the order of the activity's
// "word_list", hands them over in GameService.dContainer and opens the activity's scene. Media
// nodes (folder, song, video, interactive video) need no words and open at once. A lesson that
// cannot be read or a sound that cannot be loaded sets GameService.file_Not_Ready and goes back
// to "Unit Menu", which says so.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/io/Json.h"
#include "services/GameService.h"
#include "services/Singleton.h"

namespace engine {
class AudioSource;
class Button;
}  // namespace engine

class PreLoadingController : public Singleton<PreLoadingController> {
public:
    using Json = engine::Json;

    Json game_obj;    // the node to play
    Json config_obj;  // the lesson configuration
    std::vector<GameService::dataContainer> dContainer;

    // Set in the scene, for checking the loaded sounds by hand.
    engine::Ref<engine::GameObject> debugCan;
    engine::Ref<engine::GameObject> debugPanel;
    engine::Ref<engine::AudioSource> debugAud;
    engine::Ref<engine::Button> debugButton;

    void start() override;

    engine::Routine LoadItems(std::optional<Json> word_list);
    engine::Routine LoadItem(Json word);
    engine::Routine LoadAudio(std::string audioPath, std::function<void(engine::AudioClipPtr)> callback);
    engine::SpritePtr LoadSprite(const std::string& imgpath);
    void PlaySound(const engine::AudioClipPtr& aud);

    static constexpr const char* kSceneName = "PreLoadingScene";

private:
    engine::Routine preload();
    // Leaves for "Unit Menu" with file_Not_Ready set; every step after it stops.
    void giveUp(const std::string& why);
    void openActivity(bool inBackground);

    int lessonId_ = 0;
    int nodeId_ = 0;
    int nodeType_ = 0;
    bool leaving_ = false;
};
