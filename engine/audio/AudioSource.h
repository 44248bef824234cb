#pragma once
// The audio source component: an AudioEmitter on a scene object. With playOnAwake it starts its
// clip when it is enabled; disabling or destroying it stops every sound it plays.
#include "engine/audio/AudioEmitter.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component, public AudioEmitter {
public:
    AudioSource() = default;
    // A copied object's source takes the clip and settings, not the sounds that play.
    AudioSource(const AudioSource& other) = default;
    LUMORA_CLONEABLE(AudioSource)

    bool playOnAwake = true;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

}  // namespace engine
