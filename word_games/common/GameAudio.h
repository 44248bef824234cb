#pragma once
// Sound loading and playing for the word games. Every sound a game starts goes through playClip or
// playOneShot, which also tell soundStarted() its name: tests follow what a child hears there.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace wordgames {

// The address of a stored sound as the platform's local request takes it: "file://" followed by
// the path on Android and iPhone, the bare path elsewhere.
std::string clipAddress(const std::string& path);

// Loads an Ogg Vorbis file as a clip through a local request, polled every 5 ms so the scene keeps
// drawing. *out is set in every case: the clip, or none with the failure in the log. Await it from
// a routine of the component that owns *out.
engine::Routine loadClip(std::string path, engine::AudioClipPtr* out);

// Makes the clip the source's own clip and plays it (an instruction voice-over).
void playClip(engine::AudioSource* source, const engine::AudioClipPtr& clip);
// Plays the clip once over whatever plays. None, or no source, plays nothing.
void playOneShot(engine::AudioSource* source, const engine::AudioClipPtr& clip);
// Stops the source's clip and every one-shot.
void stopSounds(engine::AudioSource* source);
// A clip's length in seconds; 0 for none.
float clipLength(const engine::AudioClipPtr& clip);

// Fired with the clip's name whenever a game starts a sound.
engine::Event<const std::string&>& soundStarted();

}  // namespace wordgames
