#include "scenes/shell/FlexibleGridController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {
int ceilDiv(int n, int d) { return static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(d))); }
}  // namespace

void FlexibleGridController::calculateLayoutInputHorizontal() { LayoutGroup::calculateLayoutInputHorizontal(); }

void FlexibleGridController::calculateLayoutInputVertical() {
    LayoutGroup::calculateLayoutInputHorizontal();
    // Every child counts towards the rows and columns, switched off or not, as the scenes expect
    // (a hidden tile keeps its place in the count).
    const int n = gameObject().childCount();
    // The line arithmetic divides by both; a scene that leaves one at 0 gets a single line.
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    if (n == 0) return;

    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    switch (fitType) {
        case FitType::Width:
            fitX = fitY = true;
            rows = columns = side;
            rows = ceilDiv(n, columns);
            break;
        case FitType::Height:
            fitX = fitY = true;
            rows = columns = side;
            columns = ceilDiv(n, rows);
            break;
        case FitType::FixedRows:
            fitX = fitY = false;
            columns = ceilDiv(n, rows);
            break;
        case FitType::FixedColumns:
            fitX = fitY = false;
            rows = ceilDiv(n, columns);
            break;
        case FitType::FixedBoth:
            fitX = fitY = false;
            break;
        case FitType::Uniform:
        default:
            fitX = fitY = true;
            rows = columns = side;
            rows = ceilDiv(n, columns);
            columns = ceilDiv(n, rows);
            break;
    }

    const engine::Rect own = rectTransform().rect();
    const float cols = static_cast<float>(columns), lines = static_cast<float>(rows);
    const float cw = own.width / cols - (spacing.x / cols) * (cols - 1.0f) - padding_.left / cols - padding_.right / cols;
    const float ch = own.height / lines - (spacing.y / lines) * (lines - 1.0f) - padding_.top / lines - padding_.bottom / lines;
    const bool horizontal = alignment == Alignment::Horizontal;
    const float candX = horizontal ? cw : ch;
    const float candY = horizontal ? ch : cw;
    // A rectangle too small for the cells keeps the last good size rather than folding to nothing.
    if (fitX && candX > 0.0f) cellSize.x = candX;
    if (fitY && candY > 0.0f) cellSize.y = candY;

    const int perLine = horizontal ? columns : rows;
    const int count = static_cast<int>(rectChildren_.size());
    const glm::vec2 s = rectTransform().sizeDelta();
    const int anchor = static_cast<int>(childAlignment_);
    const int across = anchor % 3;  // 0 left, 1 centre, 2 right
    const int down = anchor / 3;    // 0 upper, 1 middle, 2 lower
    for (int i = 0; i < count; ++i) {
        const int c = i % perLine;
        const int r = i / perLine;
        const float nudge = (NudgeLastItemsOver && r == count / perLine) ? (cellSize.x + padding_.left) * 0.5f : 0.0f;
        float x = nudge + spacing.x * c + cellSize.x * c + padding_.left;
        float y = spacing.y * r + cellSize.y * r + padding_.top;
        // Centring goes by the size delta, which equals the size only for a grid not stretched by
        // its anchors; the scenes' grids are laid out with that in mind.
        if (across == 1) x += (s.x + spacing.x + 2.0f * padding_.left - (spacing.x + cellSize.x + padding_.left) * cols) * 0.5f;
        if (down == 1) y += (s.y + spacing.y + 2.0f * padding_.top - (spacing.y + cellSize.y + padding_.top) * lines) * 0.5f;
        if (across == 2) x = s.x - x - cellSize.x;
        if (down == 2) y = s.y - y - cellSize.y;
        engine::RectTransform& child = *rectChildren_[static_cast<std::size_t>(i)];
        setChildAlongAxis(child, 0, x, cellSize.x);
        setChildAlongAxis(child, 1, y, cellSize.y);
    }
}
