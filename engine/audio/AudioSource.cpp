/*
 * Turns the component's enable, disable and destroy calls into emitter playback.
 */
#include "engine/audio/AudioSource.h"

namespace engine {

void AudioSource::onEnable() {
    if (playOnAwake && clip()) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

}  // namespace engine
