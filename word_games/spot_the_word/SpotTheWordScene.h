#pragma once
// The scene "SpotTheWord" (node type 41): the street with its pipe, Jorvo, three manholes with
// their pictures and speakers, the word panel, and the buttons Next, Play Again, the word
// toggles and the way back.
inline constexpr const char* kSpotTheWordScene = "SpotTheWord";

void registerSpotTheWord();
