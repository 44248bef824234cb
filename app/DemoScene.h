#pragma once
// "Engine Demo": a few controls, a sprite, text with a colour per letter and a scrolling list,
// for looking at the engine by eye and for the headless drawing check.
void registerDemoScene();
