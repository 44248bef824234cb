#include "scenes/login/LoginScenes.h"

#include "scenes/startup/StartUpScene.h"

void registerStartupAndLoginScenes() {
    registerStartUpScene();
    registerLoginScene();
    registerSelectClassScene();
    registerTokenExpiredScene();
    registerLoginPlaceholders();
}
