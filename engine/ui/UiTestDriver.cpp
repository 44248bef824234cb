/*
 * Turns test actions into injected input and engine frames. An action by name resolves its target
 * with find, takes a screen point from screenPointOf, asks coveredProblem whether the UI would hit
 * something else there, then injects input with a step after each event. Actions by point skip
 * those checks. Results travel as text: empty means the gesture ran, anything else is the reason
 * it stopped. Frames run inside every gesture, so objects found beforehand may be gone afterwards.
 */
#include "engine/ui/UiTestDriver.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

std::string pathOf(const GameObject& g) {
    std::string p = g.name();
    for (const GameObject* a = g.parent(); a; a = a->parent()) p = a->name() + "/" + p;
    return p;
}

std::string pointText(glm::vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", p.x, p.y);
    return buf;
}

// True when one is the other or lies above it, in either direction. A hit on a button's label
// still counts as the button, and so does a hit on the parent that holds the target.
bool related(const GameObject& a, const GameObject& b) {
    for (const GameObject* g = &a; g; g = g->parent())
        if (g == &b) return true;
    for (const GameObject* g = &b; g; g = g->parent())
        if (g == &a) return true;
    return false;
}

}  // namespace

UiTestDriver::UiTestDriver() { UiSystem::install(); }

void UiTestDriver::step() {
    for (int i = 0; i < framesPerStep_; ++i) Engine::step();
}

// Counts plain engine frames; framesPerStep_ applies only to step.
void UiTestDriver::frames(int n) {
    for (int i = 0; i < n; ++i) Engine::step();
}

void UiTestDriver::seconds(float s) { Engine::advanceSeconds(s); }

GameObject* UiTestDriver::find(const std::string& nameOrPath, std::string& problem) const {
    if (GameObject* g = GameObject::findByName(nameOrPath)) return g;
    // A path may start below the root ("Classes/Dropdown List/..."): the first active object
    // whose path ends with it.
    if (nameOrPath.find('/') != std::string::npos) {
        GameObject* found = nullptr;
        // The leading slash makes the match start at a whole name: "List/Item" matches
        // "Menu/List/Item" but not "Menu/MyList/Item". A path that starts at its root has no slash
        // in front, so it cannot match here.
        std::string tail = "/" + nameOrPath;
        GameObject::forEachLoaded(
            [&](GameObject& g) {
                if (found || !g.activeInHierarchy()) return;
                std::string p = pathOf(g);
                if (p.size() > tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0) found = &g;
            },
            false);
        if (found) return found;
    }
    // Say whether it is there but hidden, which is the usual surprise.
    bool hidden = false;
    // Only the last name is compared for the hint: "Menu/List/Item" gives "Item", and a name
    // without a slash is used whole.
    std::string last = nameOrPath.substr(nameOrPath.rfind('/') == std::string::npos ? 0 : nameOrPath.rfind('/') + 1);
    GameObject::forEachLoaded(
        [&](GameObject& g) {
            if (!hidden && g.name() == last && !g.activeInHierarchy()) hidden = true;
        },
        true);
    problem = hidden ? "'" + nameOrPath + "' is not active" : "no object '" + nameOrPath + "'";
    return nullptr;
}

bool UiTestDriver::isActive(const std::string& nameOrPath) const {
    std::string problem;
    return find(nameOrPath, problem) != nullptr;
}

// UI objects under a canvas give the centre of their rectangle, synced first so a pending layout
// change counts. Others go through the main camera, using the centre of the renderer's bounds
// where there is one, since the object's position may lie off its visible middle.
std::optional<glm::vec2> UiTestDriver::screenPointOf(const GameObject& g) const {
    if (auto* rt = dynamic_cast<RectTransform*>(&g.transform())) {
        if (g.getInParent<Canvas>()) {
            rt->sync();
            return RectTransformUtility::worldToScreenPoint(*rt, rt->worldCenter());
        }
    }
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    glm::vec3 world = g.transform().position();
    if (auto* r = g.get<Renderer>()) world = r->bounds().center;
    glm::vec3 s = cam->worldToScreenPoint(world);
    return glm::vec2(s);
}

std::string UiTestDriver::coveredProblem(const GameObject& target, glm::vec2 p) const {
    // Layouts must be current before the hit test, or it would answer for the old rectangles. No
    // hit at all is not a problem: a world object has no UI over it then.
    UiSystem::prepare();
    GameObject* top = EventSystem::topmostAt(p);
    if (!top || related(*top, target)) return {};
    std::string msg = "'";
    msg += pathOf(target);
    msg += "' is covered by '";
    msg += pathOf(*top);
    msg += "' at ";
    msg += pointText(p);
    return msg;
}

// Move, press and release each get their own step, so the app sees the pointer arrive before the
// button goes down and sees it held before it goes up.
std::string UiTestDriver::pressAt(glm::vec2 p) {
    Input::injectMouseMove(p);
    step();
    Input::injectMouseDown(p);
    step();
    Input::injectMouseUp(p);
    step();
    return {};
}

std::string UiTestDriver::dragFromTo(glm::vec2 from, glm::vec2 to, int steps) {
    steps = steps < 1 ? 1 : steps;
    Input::injectMouseMove(from);
    step();
    Input::injectMouseDown(from);
    step();
    for (int i = 1; i <= steps; ++i) {
        // Runs from 1/steps to exactly 1: from x 100 to 500 in 4 steps the moves land on 200, 300,
        // 400 and 500. The pointer is thus already at the target, with a step run there, before
        // the release.
        float t = static_cast<float>(i) / steps;
        Input::injectMouseMove(from + (to - from) * t);
        step();
    }
    Input::injectMouseUp(to);
    step();
    return {};
}

std::string UiTestDriver::click(const std::string& nameOrPath) {
    std::string problem;
    GameObject* g = find(nameOrPath, problem);
    if (!g) return problem;
    auto p = screenPointOf(*g);
    if (!p) return "'" + nameOrPath + "' has no place on the screen (no camera)";
    glm::vec2 screen = Screen::size();
    if (p->x < 0 || p->y < 0 || p->x > screen.x || p->y > screen.y)
        return "'" + nameOrPath + "' is off the screen at " + pointText(*p);
    problem = coveredProblem(*g, *p);
    if (!problem.empty()) return problem;
    return pressAt(*p);
}

std::string UiTestDriver::clickAt(float x, float y) { return pressAt(Screen::designToScreen({x, y})); }

std::string UiTestDriver::drag(const std::string& nameOrPath, float x, float y) {
    std::string problem;
    GameObject* g = find(nameOrPath, problem);
    if (!g) return problem;
    auto p = screenPointOf(*g);
    if (!p) return "'" + nameOrPath + "' has no place on the screen (no camera)";
    // Only the starting point is tested for cover; the drop point may lie on anything.
    problem = coveredProblem(*g, *p);
    if (!problem.empty()) return problem;
    return dragFromTo(*p, Screen::designToScreen({x, y}));
}

std::string UiTestDriver::type(const std::string& nameOrPath, const std::string& text) {
    std::string problem;
    GameObject* g = find(nameOrPath, problem);
    if (!g) return problem;
    InputField* field = g->get<InputField>();
    if (!field) field = g->getInChildren<InputField>();
    if (!field) return "'" + nameOrPath + "' has no input field";
    if (!field->isInteractable()) return "'" + nameOrPath + "' is not interactable";
    // Clicking and stepping run frames that may destroy the field, so from here on it is reached
    // through this reference, which is tested again before use.
    auto ref = field->ref<InputField>();
    if (!field->isFocused()) {
        // Clicks the field by its own full path, because the name given may be that of a parent
        // found through getInChildren.
        std::string c = click(pathOf(field->gameObject()));
        if (!c.empty()) return c;
    }
    if (!ref || !ref->isFocused()) return "'" + nameOrPath + "' did not take the focus";
    // With everything selected, the typed text replaces the old. Empty text would replace nothing,
    // so Backspace deletes the selection instead.
    ref->selectAll();
    if (text.empty()) {
        Input::injectKeyDown(KeyCode::Backspace);
        step();
        Input::injectKeyUp(KeyCode::Backspace);
    } else {
        Input::injectText(text);
    }
    step();
    // Leave the field as a tap on empty space would.
    if (ref && EventSystem::selectedGameObject() == &ref->gameObject()) EventSystem::select(nullptr);
    if (ref && ref->isFocused()) ref->deactivateInputField();
    step();
    return {};
}

std::string UiTestDriver::key(const std::string& keyName) {
    KeyCode k = keyFromName(keyName);
    if (k == KeyCode::None) return "unknown key '" + keyName + "'";
    Input::injectKeyDown(k);
    step();
    Input::injectKeyUp(k);
    step();
    return {};
}

std::string UiTestDriver::screenshot(const std::string& file) {
    // The length test comes first: on a shorter name size() - 4 would wrap around and substr would
    // throw. The ending is matched in lower case only.
    if (file.size() < 4 || file.substr(file.size() - 4) != ".png") return "screenshot file must end in .png";
    // UI changes made since the last frame are drawn first.
    UiSystem::prepare();
    if (UiSystem::needsRedraw()) RenderSystem::markDirty();
    if (!RenderSystem::screenshot(file)) return "cannot save a screenshot to " + file + " (is there a GL device?)";
    return {};
}

// The object's own components win over its children's, and an input field over a text, so a field
// reports its content and not a label inside it. None means either no active object or no text on
// it.
std::optional<std::string> UiTestDriver::textOf(const std::string& nameOrPath) {
    std::string problem;
    GameObject* g = find(nameOrPath, problem);
    if (!g) return std::nullopt;
    if (auto* f = g->get<InputField>()) return f->text();
    if (auto* t = g->get<Text>()) return t->text();
    if (auto* w = g->get<WorldText>()) return w->text();
    if (auto* t = g->getInChildren<Text>()) return t->text();
    if (auto* w = g->getInChildren<WorldText>()) return w->text();
    return std::nullopt;
}

}  // namespace engine
