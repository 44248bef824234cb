#include <cmath>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "scenes/shell/FlexibleGridController.h"

using engine::GameObject;
using engine::RectTransform;
using Fit = FlexibleGridController::FitType;

namespace {

// A grid panel on the canvas with n children, laid out once.
struct Grid {
    GameObject* object = nullptr;
    FlexibleGridController* grid = nullptr;

    Grid(GameObject& parent, glm::vec2 size) {
        object = &engine::UiFactory::panel(parent, "Grid", {0, 0}, size);
        grid = &object->add<FlexibleGridController>();
    }
    void addChildren(int n) {
        for (int i = 0; i < n; ++i) engine::UiFactory::panel(*object, "Cell_" + std::to_string(i), {0, 0}, {10, 10});
    }
    void layout() { engine::LayoutRebuilder::forceRebuildLayoutImmediate(rect(*object)); }
    static RectTransform& rect(GameObject& g) { return static_cast<RectTransform&>(g.transform()); }
    // The cell's inset from the grid's left and top edges, and its size.
    glm::vec2 inset(int i) const {
        auto& r = rect(*object->child(i));
        return {r.offsetMin().x, -r.offsetMax().y};
    }
    glm::vec2 size(int i) const { return rect(*object->child(i)).sizeDelta(); }
};

struct LayoutCase {
    Fit fit;
    int n;
    int rows, columns;      // after the layout
    glm::vec2 cell;         // cell size after the layout
    glm::vec2 lastInset;    // where the last child sits
};

std::string name(Fit f) {
    const char* names[] = {"Uniform", "Width", "Height", "FixedRows", "FixedColumns", "FixedBoth"};
    return names[static_cast<int>(f)];
}

class FlexibleGridTest : public ::testing::Test {
protected:
    shelltest::ShellScene ui{[](GameObject&, engine::Scene&) {}};
    GameObject& canvas() { return *ui.canvas; }
};

}  // namespace

// A 1200 x 600 grid without padding or spacing, upper-left aligned. The fitted types start at
// 1 x 1; the fixed ones are set to 2 rows and 4 columns of 100 x 80 cells.
TEST_F(FlexibleGridTest, RowsColumnsAndCellsForEachFitType) {
    const glm::vec2 set{100, 80};
    const LayoutCase cases[] = {
        {Fit::Uniform, 0, 1, 1, set, {}},         {Fit::Uniform, 1, 1, 1, {1200, 600}, {0, 0}},
        {Fit::Uniform, 5, 2, 3, {400, 300}, {400, 300}}, {Fit::Uniform, 12, 3, 4, {300, 200}, {900, 400}},
        {Fit::Width, 0, 1, 1, set, {}},           {Fit::Width, 1, 1, 1, {1200, 600}, {0, 0}},
        {Fit::Width, 5, 2, 3, {400, 300}, {400, 300}},   {Fit::Width, 12, 3, 4, {300, 200}, {900, 400}},
        {Fit::Height, 0, 1, 1, set, {}},          {Fit::Height, 1, 1, 1, {1200, 600}, {0, 0}},
        {Fit::Height, 5, 3, 2, {600, 200}, {0, 400}},    {Fit::Height, 12, 4, 3, {400, 150}, {800, 450}},
        {Fit::FixedRows, 0, 2, 4, set, {}},       {Fit::FixedRows, 1, 2, 1, set, {0, 0}},
        {Fit::FixedRows, 5, 2, 3, set, {100, 80}},       {Fit::FixedRows, 12, 2, 6, set, {500, 80}},
        {Fit::FixedColumns, 0, 2, 4, set, {}},    {Fit::FixedColumns, 1, 1, 4, set, {0, 0}},
        {Fit::FixedColumns, 5, 2, 4, set, {0, 80}},      {Fit::FixedColumns, 12, 3, 4, set, {300, 160}},
        {Fit::FixedBoth, 0, 2, 4, set, {}},       {Fit::FixedBoth, 1, 2, 4, set, {0, 0}},
        {Fit::FixedBoth, 5, 2, 4, set, {0, 80}},         {Fit::FixedBoth, 12, 2, 4, set, {300, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.fit) + " with " + std::to_string(c.n) + " children");
        Grid g(canvas(), {1200, 600});
        g.grid->fitType = c.fit;
        g.grid->cellSize = set;
        if (static_cast<int>(c.fit) >= static_cast<int>(Fit::FixedRows)) {
            g.grid->rows = 2;
            g.grid->columns = 4;
        }
        g.addChildren(c.n);
        g.layout();
        EXPECT_EQ(g.grid->rows, c.rows);
        EXPECT_EQ(g.grid->columns, c.columns);
        EXPECT_EQ(g.grid->cellSize, c.cell);
        bool fitted = static_cast<int>(c.fit) < static_cast<int>(Fit::FixedRows);
        if (c.n > 0) {
            EXPECT_EQ(g.grid->fitX, fitted);
            EXPECT_EQ(g.grid->fitY, fitted);
            EXPECT_EQ(g.inset(c.n - 1), c.lastInset);
            EXPECT_EQ(g.size(c.n - 1), c.cell);
            EXPECT_EQ(g.inset(0), glm::vec2(0, 0));
        } else {
            // Nothing to lay out: no flag set, no cell computed.
            EXPECT_FALSE(g.grid->fitX);
            EXPECT_FALSE(std::isnan(g.grid->cellSize.x) || std::isnan(g.grid->cellSize.y));
        }
    }
}

TEST_F(FlexibleGridTest, CellsLeaveRoomForPaddingAndSpacing) {
    Grid g(canvas(), {1000, 500});
    g.grid->setPadding({10, 30, 20, 40});
    g.grid->spacing = {20, 10};
    g.addChildren(4);
    g.layout();
    // (1000 - 20 - 10 - 30) / 2 wide, (500 - 10 - 20 - 40) / 2 high.
    EXPECT_EQ(g.grid->cellSize, glm::vec2(470, 215));
    EXPECT_EQ(g.inset(0), glm::vec2(10, 20));
    EXPECT_EQ(g.inset(3), glm::vec2(10 + 470 + 20, 20 + 215 + 10));
}

TEST_F(FlexibleGridTest, VerticalAlignmentFillsColumnsOfTheRowCount) {
    Grid g(canvas(), {1200, 600});
    g.grid->alignment = FlexibleGridController::Alignment::Vertical;
    g.addChildren(6);
    g.layout();
    EXPECT_EQ(g.grid->rows, 2);
    EXPECT_EQ(g.grid->columns, 3);
    // The width comes from the height and the rows, the height from the width and the columns.
    EXPECT_EQ(g.grid->cellSize, glm::vec2(300, 400));
    // Three lines of two.
    EXPECT_EQ(g.inset(1), glm::vec2(300, 0));
    EXPECT_EQ(g.inset(2), glm::vec2(0, 400));
    EXPECT_EQ(g.inset(5), glm::vec2(300, 800));
}

TEST_F(FlexibleGridTest, NudgeMovesOnlyTheItemsOfAnUnfinishedLastLine) {
    for (int n : {10, 8}) {
        SCOPED_TRACE(std::to_string(n) + " children");
        Grid g(canvas(), {1200, 600});
        g.grid->fitType = Fit::FixedColumns;
        g.grid->columns = 4;
        g.grid->cellSize = {100, 100};
        g.grid->setPadding({20, 0, 0, 0});
        g.grid->NudgeLastItemsOver = true;
        g.addChildren(n);
        g.layout();
        EXPECT_EQ(g.inset(7).x, 20 + 300);  // a full line: not moved
        if (n == 10) {
            // Half a cell plus half the left padding: (100 + 20) / 2.
            EXPECT_EQ(g.inset(8), glm::vec2(20 + 60, 200));
            EXPECT_EQ(g.inset(9), glm::vec2(20 + 100 + 60, 200));
        }
        EXPECT_EQ(g.inset(4).x, 20);
    }
}

TEST_F(FlexibleGridTest, ACellThatWouldNotFitKeepsItsLastSize) {
    Grid g(canvas(), {100, 400});
    g.grid->setPadding({80, 80, 0, 0});
    g.grid->cellSize = {50, 50};
    g.addChildren(1);
    g.layout();
    EXPECT_EQ(g.grid->cellSize, glm::vec2(50, 400));  // width 100 - 160 < 0 kept, height fitted
}

TEST_F(FlexibleGridTest, FixedCountsBelowOneAreOneLine) {
    Grid g(canvas(), {1200, 600});
    g.grid->fitType = Fit::FixedRows;
    g.grid->rows = 0;
    g.grid->cellSize = {100, 100};
    g.addChildren(3);
    g.layout();
    EXPECT_EQ(g.grid->rows, 1);
    EXPECT_EQ(g.grid->columns, 3);
    EXPECT_EQ(g.inset(2), glm::vec2(200, 0));
}

TEST_F(FlexibleGridTest, SwitchedOffChildrenCountButTakeNoCell) {
    Grid g(canvas(), {1200, 600});
    g.addChildren(5);
    g.object->child(1)->setActive(false);
    g.layout();
    EXPECT_EQ(g.grid->rows, 2);  // five children, as if all showed
    EXPECT_EQ(g.grid->columns, 3);
    EXPECT_EQ(g.inset(2), glm::vec2(400, 0));  // the third child takes the second cell
}

// Centring goes by the size delta: right for a grid placed by its size, off for a stretched one
// (its size delta is 0), as the scenes that use it are laid out.
TEST_F(FlexibleGridTest, CentresByTheSizeDelta) {
    Grid placed(canvas(), {1000, 500});
    auto& frame = engine::UiFactory::panel(canvas(), "Frame", {0, 0}, {1000, 500});
    Grid stretched(frame, {1000, 500});
    Grid::rect(*stretched.object).stretch();
    for (Grid* g : {&placed, &stretched}) {
        g->grid->fitType = Fit::FixedBoth;
        g->grid->rows = 1;
        g->grid->columns = 2;
        g->grid->cellSize = {100, 100};
        g->grid->setChildAlignment(engine::TextAnchor::MiddleCenter);
        g->addChildren(2);
    }
    placed.layout();
    stretched.layout();
    EXPECT_EQ(placed.inset(0), glm::vec2(400, 200));
    EXPECT_EQ(placed.inset(1), glm::vec2(500, 200));
    EXPECT_EQ(stretched.inset(0), glm::vec2(-100, -50));
}

TEST_F(FlexibleGridTest, LowerRightCountsFromTheFarCorner) {
    Grid g(canvas(), {1000, 500});
    g.grid->fitType = Fit::FixedBoth;
    g.grid->rows = 1;
    g.grid->columns = 2;
    g.grid->cellSize = {100, 100};
    g.grid->setChildAlignment(engine::TextAnchor::LowerRight);
    g.addChildren(2);
    g.layout();
    EXPECT_EQ(g.inset(0), glm::vec2(900, 400));
    EXPECT_EQ(g.inset(1), glm::vec2(800, 400));
}
