#pragma once
// The built-in toast template: a button with a rounded panel image and a text child, near the
// bottom centre of its canvas.
#include "engine/core/GameObject.h"

inline constexpr const char* TOAST_TEMPLATE = "ToastMessage";

// Registers the template under TOAST_TEMPLATE unless something already did.
void registerToastTemplate();
// Fills a fresh object with the toast's parts.
void buildToastTemplate(engine::GameObject& root);
