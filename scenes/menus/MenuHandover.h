#pragma once
// The fields of GameService that the course menus hand to one another and to the scenes after
// them: the chosen level, unit and activity, their lists, the strip positions and the flags that
// say why the unit menu was opened again. They live for the whole run, so a menu opened again
// shows the same level, unit and scroll position.
#include <optional>
#include <string>

#include "engine/io/Json.h"

namespace menus {

struct Handover {
    engine::Json& all_Level_Obj;                       // array, set by "Main Menu"
    engine::Json& selected_Level_Obj;                  // object, set by "Level Selection Menu"
    engine::Json& all_Unit_In_Current_Level_Obj;       // array, set by "Level Selection Menu"
    engine::Json& selected_Unit_Obj;                   // object, set by "Sub Menu"
    engine::Json& all_Activities_In_Current_Unit_Obj;  // array, set by "Sub Menu"
    engine::Json& current_game_object;                 // the node the next scene opens
    int& unit_Number;                                  // 1-based place of the chosen unit
    float& sub_Menu_Pos_X;                             // strip positions when a tile was tapped
    float& unit_Menu_Pos_X;
    engine::Json& eReader_List_Res;                    // the free storybook list
    std::string& last_scene;                           // where "Reader Scene" goes back to
    bool& game_Not_Ready;                              // an activity had no scene
    bool& file_Not_Ready;                              // an activity's sound did not load
    std::string& debugText;                            // the last package state
};

// The hand-over of the running app; none once the game service has gone (the app is quitting).
std::optional<Handover> handover();

}  // namespace menus
