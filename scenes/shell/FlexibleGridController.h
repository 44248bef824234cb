#pragma once
// A grid layout for UI children that works out its own rows, columns and cell size from the
// number of children and its rectangle (or takes them as set), with an option to push the items of
// an unfinished last line over by half a cell. All the work happens when the layout system asks
// for the vertical input, when the children and the rectangle are both known.
#include <glm/glm.hpp>

#include "engine/ui/LayoutGroup.h"

class FlexibleGridController : public engine::LayoutGroup {
public:
    LUMORA_CLONEABLE(FlexibleGridController)
    enum class Alignment { Horizontal = 0, Vertical = 1 };
    enum class FitType { Uniform = 0, Width = 1, Height = 2, FixedRows = 3, FixedColumns = 4, FixedBoth = 5 };

    // Set in the scene; call refresh() after changing them at run time.
    Alignment alignment = Alignment::Horizontal;
    FitType fitType = FitType::Uniform;
    int columns = 1;  // set for the fixed types, worked out otherwise
    int rows = 1;
    glm::vec2 spacing{0.0f, 0.0f};
    glm::vec2 cellSize{0.0f, 0.0f};
    bool fitX = false;  // set by the layout step for the fitted types, cleared for the fixed ones
    bool fitY = false;
    bool NudgeLastItemsOver = false;

    // Asks for a layout pass (after a field changed).
    void refresh() { setDirty(); }

    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override;
    // The per-axis steps have nothing left to do: the cells were placed with the inputs.
    void setLayoutHorizontal() override {}
    void setLayoutVertical() override {}
};
