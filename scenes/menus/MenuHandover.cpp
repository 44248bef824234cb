#include "scenes/menus/MenuHandover.h"

#include "services/GameService.h"

namespace menus {

namespace {

// Stand-ins for the fields the game service does not carry (yet): the menus keep working among
// themselves, and move over to the service's own fields as soon as it has them.
struct Kept {
    engine::Json all_Level_Obj, selected_Level_Obj, all_Unit_In_Current_Level_Obj, selected_Unit_Obj,
        all_Activities_In_Current_Unit_Obj, current_game_object, eReader_List_Res;
    int unit_Number = 0;
    float sub_Menu_Pos_X = 0.0f, unit_Menu_Pos_X = 0.0f;
    std::string last_scene;
    bool game_Not_Ready = false, file_Not_Ready = false;
};

Kept& kept() {
    static Kept k;
    return k;
}

// The service's field when it has one of that name, else the stand-in.
#define MENU_FIELD(name)                                              \
    template <class Service>                                          \
    auto& name##Of(Service& s) {                                      \
        if constexpr (requires { s.name; }) return (s.name);          \
        else return (kept().name);                                    \
    }
MENU_FIELD(all_Level_Obj)
MENU_FIELD(selected_Level_Obj)
MENU_FIELD(all_Unit_In_Current_Level_Obj)
MENU_FIELD(selected_Unit_Obj)
MENU_FIELD(all_Activities_In_Current_Unit_Obj)
MENU_FIELD(current_game_object)
MENU_FIELD(unit_Number)
MENU_FIELD(sub_Menu_Pos_X)
MENU_FIELD(unit_Menu_Pos_X)
MENU_FIELD(eReader_List_Res)
MENU_FIELD(last_scene)
MENU_FIELD(game_Not_Ready)
MENU_FIELD(file_Not_Ready)
#undef MENU_FIELD

}  // namespace

std::optional<Handover> handover() {
    GameService* g = GameService::Instance();
    if (!g) return std::nullopt;
    return Handover{all_Level_ObjOf(*g),
                    selected_Level_ObjOf(*g),
                    all_Unit_In_Current_Level_ObjOf(*g),
                    selected_Unit_ObjOf(*g),
                    all_Activities_In_Current_Unit_ObjOf(*g),
                    current_game_objectOf(*g),
                    unit_NumberOf(*g),
                    sub_Menu_Pos_XOf(*g),
                    unit_Menu_Pos_XOf(*g),
                    eReader_List_ResOf(*g),
                    last_sceneOf(*g),
                    game_Not_ReadyOf(*g),
                    file_Not_ReadyOf(*g),
                    g->debugText};
}

}  // namespace menus
