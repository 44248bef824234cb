#pragma once
// "Level Selection Menu": one tile per level of the list the main menu fetched. A tap fetches the
// level's units (the role script's for a user who has one, the free ones otherwise), brings the
// level's package (the unit covers) up to date and opens "Sub Menu"; a failure leaves the user
// here with the overlay hidden.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/io/Json.h"

class LevelSelectionMenuController : public engine::Behaviour {
public:
    // Built-in picture of a level tile: this followed by the level's id.
    static inline const char* LEVEL_PICTURE = "Menus/Level Menu/L";

    // --- set in the scene ---
    engine::Ref<engine::GameObject> level_Object;  // the tile template (switched off)
    engine::Ref<engine::GameObject> level_Panel;   // the tiles' parent
    engine::Ref<engine::GameObject> messageCanvas;
    engine::Ref<engine::GameObject> loadingCanvas;

    void start() override;

    void generateButtons();
    void buttonCreation(const engine::Json& level);
    void changeScene(engine::Json level);
    engine::Routine loginCheck(engine::Json level);
};
