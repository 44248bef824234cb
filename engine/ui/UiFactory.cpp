/*
 * Assembles ready-to-use UI objects out of game objects, components and child objects. Most
 * builders go through panel() or image() to get a placed object, add the control to it, create its
 * children and finally hand the control references to them. The builders that make a canvas or an
 * event system also call UiSystem::install(), so a scene made here gets its frame hooks without a
 * separate step. Inner sizes are worked out once from the size passed in, so a later resize does
 * not recompute font sizes or fixed boxes.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// Anchors the object to the middle of its parent, so a position of {0, 0} is the parent's centre.
// Callers that need another anchor call place() again afterwards, as toggle() does for its parts.
RectTransform& placed(GameObject& g, glm::vec2 pos, glm::vec2 size) {
    auto& rt = g.useTransform<RectTransform>();
    rt.place({0.5f, 0.5f}, pos, size);
    return rt;
}

// Shared by both canvas() overloads, which differ only in where the object is created. Installing
// again for a second canvas does nothing.
Canvas& setUpCanvas(GameObject& g, int order) {
    g.useTransform<RectTransform>();
    auto& c = g.add<Canvas>();
    c.setSortingOrder(order);
    UiSystem::install();
    return c;
}
}  // namespace

Canvas& UiFactory::canvas(Scene& scene, const std::string& name, int order) {
    return setUpCanvas(scene.create(name), order);
}

Canvas& UiFactory::canvas(GameObject& parent, const std::string& name, int order) {
    return setUpCanvas(parent.createChild(name), order);
}

Canvas& UiFactory::worldCanvas(Scene& scene, const std::string& name, glm::vec2 size, float unitsPerWorldUnit) {
    GameObject& g = scene.create(name);
    auto& rt = g.useTransform<RectTransform>();
    rt.setSizeDelta(size);
    // Size stays in canvas units and the scale shrinks it: 400 x 200 at 100 units per world unit
    // covers 4 x 2 world units. unitsPerWorldUnit must not be zero.
    rt.setLocalScale(glm::vec3(1.0f / unitsPerWorldUnit));
    auto& c = g.add<Canvas>();
    c.setRenderMode(CanvasRenderMode::WorldSpace);
    UiSystem::install();
    return c;
}

GameObject& UiFactory::eventSystem(Scene& scene) {
    GameObject& g = scene.create("EventSystem");
    g.add<EventSystem>();
    UiSystem::install();
    return g;
}

GameObject& UiFactory::panel(GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
    GameObject& g = parent.createChild(name);
    placed(g, pos, size);
    return g;
}

Image& UiFactory::image(GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
                        const SpritePtr& sprite) {
    GameObject& g = panel(parent, name, pos, size);
    auto& img = g.add<Image>();
    // Without a sprite the image keeps its default look, which the controls below use for their
    // backgrounds.
    if (sprite) img.setSprite(sprite);
    return img;
}

RawImage& UiFactory::rawImage(GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
    return panel(parent, name, pos, size).add<RawImage>();
}

Text& UiFactory::text(GameObject& parent, const std::string& name, const std::string& value, glm::vec2 pos,
                      glm::vec2 size, float fontSize) {
    GameObject& g = panel(parent, name, pos, size);
    auto& t = g.add<Text>();
    t.setText(value);
    t.setFontSize(fontSize);
    t.setAlignment(TextAnchor::MiddleCenter);
    t.setColor({0.196f, 0.196f, 0.196f, 1.0f});
    // The text takes no pointer hits, so a click on it reaches the graphic behind. toggle() turns
    // this back on for its label.
    t.setRaycastTarget(false);
    return t;
}

Button& UiFactory::button(GameObject& parent, const std::string& name, const std::string& label, glm::vec2 pos,
                          glm::vec2 size) {
    auto& img = image(parent, name, pos, size);
    GameObject& g = img.gameObject();
    auto& b = g.add<Button>();
    // The background image shows the button's state and is also what the pointer hits, as the
    // label is no raycast target.
    b.setTargetGraphic(&img);
    GameObject& t = g.createChild("Text");
    t.useTransform<RectTransform>().stretch();
    auto& txt = t.add<Text>();
    txt.setText(label);
    // The label follows the button's height: 80 high gives a font size of 36.
    txt.setFontSize(size.y * 0.45f);
    txt.setAlignment(TextAnchor::MiddleCenter);
    txt.setColor({0.196f, 0.196f, 0.196f, 1.0f});
    txt.setRaycastTarget(false);
    return b;
}

Toggle& UiFactory::toggle(GameObject& parent, const std::string& name, const std::string& label, glm::vec2 pos,
                          glm::vec2 size) {
    GameObject& g = panel(parent, name, pos, size);
    auto& tg = g.add<Toggle>();
    float box = size.y;
    auto& bg = image(g, "Background", {0, 0}, {box, box});
    // Moves the square box to the left edge. Its centre is half a box in, so with a height of 60
    // it sits at x = 30 and covers 0 to 60.
    bg.rectTransform().place({0, 0.5f}, {box * 0.5f, 0}, {box, box});
    auto& check = image(bg.gameObject(), "Checkmark", {0, 0}, {box * 0.6f, box * 0.6f});
    check.setColor({0.2f, 0.6f, 0.3f, 1.0f});
    check.setRaycastTarget(false);
    auto& t = text(g, "Label", label, {0, 0}, {size.x - box - 10.0f, size.y}, size.y * 0.6f);
    // The label takes what the box and a gap of 10 leave. For 300 x 60 it is 230 wide with its
    // centre at 60 + 10 + 115 = 185, so it covers 70 to 300. Sizes narrower than box + 10 would
    // give a negative width.
    t.rectTransform().place({0, 0.5f}, {box + 10.0f + (size.x - box - 10.0f) * 0.5f, 0}, {size.x - box - 10.0f, size.y});
    t.setAlignment(TextAnchor::MiddleLeft);
    t.setRaycastTarget(true);  // a tap on the label toggles too
    tg.setTargetGraphic(&bg);
    // Must come after the check mark exists. It also sets the mark's alpha at once from the
    // toggle's state, which starts as on.
    tg.setGraphic(&check);
    return tg;
}

InputField& UiFactory::inputField(GameObject& parent, const std::string& name, const std::string& placeholder,
                                  glm::vec2 pos, glm::vec2 size) {
    auto& bg = image(parent, name, pos, size);
    GameObject& g = bg.gameObject();
    auto& f = g.add<InputField>();
    f.setTargetGraphic(&bg);
    float fontSize = size.y * 0.45f;
    GameObject& ph = g.createChild("Placeholder");
    // Same insets and font size as the "Text" child below, so typed text appears where the
    // placeholder stood.
    ph.useTransform<RectTransform>().stretch({16, 6}, {16, 6});
    auto& pt = ph.add<Text>();
    pt.setText(placeholder);
    pt.setFontSize(fontSize);
    pt.setAlignment(TextAnchor::MiddleLeft);
    pt.setWrap(false);
    pt.setColor({0.196f, 0.196f, 0.196f, 0.5f});
    pt.setRaycastTarget(false);
    GameObject& tx = g.createChild("Text");
    tx.useTransform<RectTransform>().stretch({16, 6}, {16, 6});
    auto& tt = tx.add<Text>();
    tt.setFontSize(fontSize);
    tt.setAlignment(TextAnchor::MiddleLeft);
    // One line only: long input runs on instead of breaking inside the field.
    tt.setWrap(false);
    tt.setColor({0.196f, 0.196f, 0.196f, 1.0f});
    tt.setRaycastTarget(false);
    // Both children are wired last, once their fonts and colours are set.
    f.setTextComponent(&tt);
    f.setPlaceholder(&pt);
    return f;
}

Dropdown& UiFactory::dropdown(GameObject& parent, const std::string& name, const std::vector<std::string>& options,
                              glm::vec2 pos, glm::vec2 size) {
    auto& bg = image(parent, name, pos, size);
    GameObject& g = bg.gameObject();
    auto& d = g.add<Dropdown>();
    d.setTargetGraphic(&bg);
    GameObject& label = g.createChild("Label");
    // The wide inset of 50 on the right keeps the caption clear of the arrow.
    label.useTransform<RectTransform>().stretch({16, 4}, {50, 4});
    auto& t = label.add<Text>();
    t.setFontSize(size.y * 0.45f);
    t.setAlignment(TextAnchor::MiddleLeft);
    t.setWrap(false);
    t.setColor({0.196f, 0.196f, 0.196f, 1.0f});
    t.setRaycastTarget(false);
    d.setCaptionText(&t);
    auto& arrow = image(g, "Arrow", {0, 0}, {size.y * 0.4f, size.y * 0.4f});
    // Centred 25 in from the right edge. At a height of 80 the arrow is 32 wide and covers 9 to 41
    // from that edge, inside the caption's inset of 50.
    arrow.rectTransform().place({1, 0.5f}, {-25, 0}, {size.y * 0.4f, size.y * 0.4f});
    arrow.setColor({0.4f, 0.4f, 0.4f, 1.0f});
    arrow.setRaycastTarget(false);
    d.addOptions(options);
    return d;
}

ScrollRect& UiFactory::scrollView(GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
                                  bool vertical, bool horizontal) {
    auto& bg = image(parent, name, pos, size);
    bg.setColor({1, 1, 1, 0.4f});
    GameObject& g = bg.gameObject();
    auto& sr = g.add<ScrollRect>();
    GameObject& vp = g.createChild("Viewport");
    auto& vrt = vp.useTransform<RectTransform>();
    vrt.stretch();
    // Clips the rows to the viewport, both when drawn and in the clip that walkCanvas() reports.
    vp.add<RectMask2D>();
    // The viewport takes the drags that start between the rows.
    vp.add<Image>().setColor({1, 1, 1, 0.0f});
    GameObject& content = vp.createChild("Content");
    auto& crt = content.useTransform<RectTransform>();
    // Anchored along the viewport's top edge with the pivot at its top left, so content that grows
    // taller extends downwards and its first row stays in place.
    crt.setAnchors({0, 1}, {1, 1});
    crt.setPivot({0, 1});
    crt.setAnchoredPosition({0, 0});
    // A width of 0 here means no difference from the viewport's width. The height starts as that
    // of the view, so there is nothing to scroll until the content is made taller.
    crt.setSizeDelta({0, size.y});
    sr.setViewport(&vrt);
    sr.setContent(&crt);
    sr.setVertical(vertical);
    sr.setHorizontal(horizontal);
    return sr;
}

}  // namespace engine
