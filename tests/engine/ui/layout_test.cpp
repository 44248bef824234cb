/*
 * Checks layout groups by comparing the screen boxes of a group and its children with boxes worked
 * out by hand. The main test walks a table: a row's set-up adds components and children to a fresh
 * group, and the corners read back must match within 0.01. Two further tests cover a change made
 * after the first layout and a grid subclass that places its own cells. Screen y grows upwards, so
 * a child further down a column has a smaller y.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "engine/ui/LayoutGroup.h"

using namespace engine;

namespace {

// The group's object is 400 x 300, centred: its box is 760..1160 x 390..690 on the screen.
struct LayoutCase {
    const char* name;
    std::function<void(GameObject& group)> setUp;
    std::vector<Rect> expect;  // world boxes of children "C0", "C1", ...
    // The default doubles as a check: a row that gives no group box expects the layout to leave
    // the group's own size alone.
    Rect expectGroup{760, 390, 400, 300};
};

// Corner 0 is the lower left and corner 2 the upper right, so their difference is the size as long
// as the box is not rotated.
Rect boxOf(GameObject& g) {
    auto c = g.useTransform<RectTransform>().worldCorners();
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// Children start at the group's centre, so a 100 x 50 child that no layout touches stays at 960 -
// 50 = 910, 540 - 25 = 515.
void addChildren(GameObject& group, int n, glm::vec2 size = {100, 50}) {
    for (int i = 0; i < n; ++i) UiFactory::panel(group, "C" + std::to_string(i), {0, 0}, size);
}

// Reaches only the children present at the call, so it has to follow addChildren.
void preferEach(GameObject& group, float w, float h) {
    for (auto& c : group.children()) c->add<LayoutElement>().setPreferredSize(w, h);
}

// Padding is given as left, right, top, bottom. With size control and expansion off, children keep
// their own size and only their positions are decided: from the upper left, the first one sits at
// y 690 - 20 - 50 = 620 and the next 50 + 5 lower.
VerticalLayoutGroup& column(GameObject& g, TextAnchor align) {
    auto& v = g.add<VerticalLayoutGroup>();
    v.setPadding({10, 10, 20, 20});
    v.setSpacing(5);
    v.setChildControlSize(false, false);
    v.setChildForceExpand(false, false);
    v.setChildAlignment(align);
    return v;
}

GridLayoutGroup& grid(GameObject& g, TextAnchor align, GridLayoutGroup::Corner corner) {
    auto& gr = g.add<GridLayoutGroup>();
    gr.setPadding({10, 10, 10, 10});
    gr.setCellSize({100, 50});
    gr.setSpacing({10, 5});
    gr.setConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    gr.setConstraintCount(2);
    gr.setChildAlignment(align);
    gr.setStartCorner(corner);
    return gr;
}

const std::vector<LayoutCase>& cases() {
    static const std::vector<LayoutCase> c = {
        {"column from the top left",
         [](GameObject& g) {
             column(g, TextAnchor::UpperLeft);
             addChildren(g, 3);
         },
         {{770, 620, 100, 50}, {770, 565, 100, 50}, {770, 510, 100, 50}}},
        {"column centred",
         [](GameObject& g) {
             // The content is 3 * 50 + 2 * 5 = 160 high, so centred on 540 its top is 620 and the
             // first child's lower edge 570.
             column(g, TextAnchor::MiddleCenter);
             addChildren(g, 3);
         },
         {{910, 570, 100, 50}, {910, 515, 100, 50}, {910, 460, 100, 50}}},
        {"column skips inactive and ignoring children",
         [](GameObject& g) {
             column(g, TextAnchor::UpperLeft);
             addChildren(g, 4);
             // C1 and C2 keep their starting place and take no slot or spacing, so C3 comes
             // directly below C0.
             g.children()[1]->setActive(false);
             g.children()[2]->add<LayoutElement>().setIgnoreLayout(true);
         },
         {{770, 620, 100, 50}, {910, 515, 100, 50}, {910, 515, 100, 50}, {770, 565, 100, 50}}},
        {"row sharing the width by flexible sizes",
         [](GameObject& g) {
             auto& h = g.add<HorizontalLayoutGroup>();
             h.setPadding({10, 10, 20, 20});
             h.setSpacing(5);
             h.setChildControlSize(true, true);
             // Width to share is 400 - 20 padding - 10 spacing = 370, or 123.333 each. Height is
             // not expanded, so it stays at the preferred 60.
             h.setChildForceExpand(true, false);
             addChildren(g, 3);
             preferEach(g, 80, 60);
         },
         {{770, 610, 123.333f, 60}, {898.333f, 610, 123.333f, 60}, {1026.667f, 610, 123.333f, 60}}},
        {"row squeezed between minimum and preferred",
         [](GameObject& g) {
             auto& h = g.add<HorizontalLayoutGroup>();
             h.setChildControlSize(true, true);
             h.setChildForceExpand(false, true);
             addChildren(g, 2);
             for (auto& c : g.children()) {
                 auto& e = c->add<LayoutElement>();
                 e.setMinSize(100, -1);
                 e.setPreferredSize(300, -1);
             }
         },
         // 400 lies half way between the minimum total 200 and the preferred 600.
         {{760, 390, 200, 300}, {960, 390, 200, 300}}},
        {"grid of two columns",
         [](GameObject& g) {
             // The children are made 10 x 10 to show that the cell size replaces their own.
             grid(g, TextAnchor::UpperLeft, GridLayoutGroup::Corner::UpperLeft);
             addChildren(g, 3, {10, 10});
         },
         {{770, 630, 100, 50}, {880, 630, 100, 50}, {770, 575, 100, 50}}},
        {"grid starting at the upper right",
         [](GameObject& g) {
             // Only the filling order is mirrored: C0 takes the right column at 770 + 100 + 10 =
             // 880, and C2 starts the second row there too.
             grid(g, TextAnchor::UpperLeft, GridLayoutGroup::Corner::UpperRight);
             addChildren(g, 3, {10, 10});
         },
         {{880, 630, 100, 50}, {770, 630, 100, 50}, {880, 575, 100, 50}}},
        {"grid centred",
         [](GameObject& g) {
             // Two columns and two rows take 210 x 105, so the block starts at x 960 - 105 = 855
             // and its top is 540 + 52.5 = 592.5.
             grid(g, TextAnchor::MiddleCenter, GridLayoutGroup::Corner::UpperLeft);
             addChildren(g, 3, {10, 10});
         },
         {{855, 542.5f, 100, 50}, {965, 542.5f, 100, 50}, {855, 487.5f, 100, 50}}},
        {"column grown to its content by a fitter",
         [](GameObject& g) {
             column(g, TextAnchor::UpperLeft);
             // The height becomes 160 of content plus 40 of padding. The group shrinks about its
             // centre, to 440..640, and the children move with its top edge.
             g.add<ContentSizeFitter>().setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
             addChildren(g, 3);
         },
         {{770, 570, 100, 50}, {770, 515, 100, 50}, {770, 460, 100, 50}},
         {760, 440, 400, 200}},
    };
    return c;
}

void expectBox(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

}  // namespace

TEST(LayoutGroups, PlaceChildrenAsTheTableSays) {
    for (const LayoutCase& c : cases()) {
        uitest::UiScene ui([&](GameObject& canvas, Scene&) {
            auto& g = UiFactory::panel(canvas, "Group", {0, 0}, {400, 300});
            c.setUp(g);
        });
        GameObject* group = ui.find("Group");
        ASSERT_TRUE(group) << c.name;
        expectBox(boxOf(*group), c.expectGroup, std::string(c.name) + ": group");
        for (std::size_t i = 0; i < c.expect.size(); ++i)
            expectBox(boxOf(*group->children()[i]), c.expect[i], std::string(c.name) + ": C" + std::to_string(i));
    }
}

TEST(LayoutGroups, ALaterChangeIsLaidOutByTheNextFrame) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& g = UiFactory::panel(canvas, "Group", {0, 0}, {400, 300});
        column(g, TextAnchor::UpperLeft);
        addChildren(g, 2);
    });
    GameObject* group = ui.find("Group");
    UiFactory::panel(*group, "C2", {0, 0}, {100, 50});
    // Hiding C0 frees the top slot, so C1 must rise into it and the new C2 take the one below.
    group->children()[0]->setActive(false);
    ui.te.frames(1);
    expectBox(boxOf(*group->children()[1]), {770, 620, 100, 50}, "moved up");
    expectBox(boxOf(*group->children()[2]), {770, 565, 100, 50}, "new child placed");
}

namespace {
// A custom grid that takes over the vertical input pass and places cells itself, as app grids do.
class ReversedRow : public GridLayoutGroup {
public:
    LUMORA_CLONEABLE(ReversedRow)
    void calculateLayoutInputVertical() override {
        // Slot i gets child n - 1 - i: with three children C2 stands at 760 + 5 = 765 and C0 two
        // cells on, at 865.
        int n = static_cast<int>(rectChildren().size());
        for (int i = 0; i < n; ++i)
            setChildAlongAxis(*rectChildren()[static_cast<std::size_t>(n - 1 - i)], 0,
                              padding().left + i * cellSize().x, cellSize().x);
        // Axis 1 is measured down from the top edge, giving y 690 - 10 - 40 = 640.
        for (auto* c : rectChildren()) setChildAlongAxis(*c, 1, padding().top, cellSize().y);
    }
    // Both layout passes are empty so that the base grid does not move the cells back to its own
    // order.
    void setLayoutHorizontal() override {}
    void setLayoutVertical() override {}
};
}  // namespace

TEST(LayoutGroups, ACustomGridCanPlaceItsOwnCells) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& g = UiFactory::panel(canvas, "Group", {0, 0}, {400, 300});
        auto& r = g.add<ReversedRow>();
        r.setPadding({5, 0, 10, 0});
        r.setCellSize({50, 40});
        addChildren(g, 3);
    });
    GameObject* group = ui.find("Group");
    expectBox(boxOf(*group->children()[2]), {765, 640, 50, 40}, "last child first");
    expectBox(boxOf(*group->children()[0]), {865, 640, 50, 40}, "first child last");
}
