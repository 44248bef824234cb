#pragma once
// Word pictures from the content store: the file read through FileService (which logs a missing
// folder or file), decoded as PNG or JPEG, a sprite of the whole picture at 100 pixels per world
// unit with its pivot at the centre. None when the file cannot be read or decoded.
#include <string>

#include "engine/render/Sprite.h"

namespace wordgames {

engine::SpritePtr loadPicture(const std::string& path);

}  // namespace wordgames
