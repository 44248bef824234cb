#pragma once
// The scenes of the services layer, registered by the app at start-up: "PreLoadingScene", and a
// stand-in for every scene the node types open (and "Unit Menu") that nothing has registered
// yet. A stand-in says what it stands for and offers a way back to "Unit Menu"; registering the
// real scene later replaces it, and a real scene registered earlier is left alone.
namespace engine {
class Scene;
}

void registerServiceScenes();
void buildPreLoadingScene(engine::Scene& scene);
