#pragma once
// "Word Games Sample": the developer's way into the word games while the course menus are not
// there. It brings the global package (the phonics part sounds) up to date, lists the free
// word-game activities the web service offers as buttons "Activity_<id>", and a tap brings that
// activity's unit package up to date, hands the activity over and opens "PreLoadingScene", the
// road the unit menu takes.
inline constexpr const char* kWordGamesSampleScene = "Word Games Sample";

void registerWordGamesSample();
