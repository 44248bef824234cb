/*
 * Arranges child rectangles in rows, columns or grids, sizes an object to its own content, and
 * stores per-object size overrides. Each group works in two steps per axis: the input step
 * measures the children and stores minimum, preferred and flexible totals, then the set step reads
 * those totals back and places the children. The horizontal input step also gathers the list of
 * children that the three later passes share, so it has to run first. Setters change a field and
 * mark layouts dirty; nothing moves until the next rebuild.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// ---------------------------------------------------------------- LayoutGroup

LayoutGroup::LayoutGroup(const LayoutGroup& o)
    : UiBehaviour(o), ILayoutElement(o), ILayoutController(o), padding_(o.padding_), childAlignment_(o.childAlignment_) {}

// Marks layouts dirty for the UI system as a whole, not for this group alone, so several setters
// in a row only repeat the same mark.
void LayoutGroup::setDirty() { UiSystem::markLayoutDirty(); }

void LayoutGroup::setPadding(const Padding& p) {
    padding_ = p;
    setDirty();
}

void LayoutGroup::setChildAlignment(TextAnchor a) {
    childAlignment_ = a;
    setDirty();
}

void LayoutGroup::onEnable() {
    rectTransform();
    setDirty();
}

void LayoutGroup::onDisable() { setDirty(); }

// Rebuilds rectChildren_ from scratch in hierarchy order. Derived groups call this before they
// measure, because the list holds plain pointers and the later passes use it without checking the
// children again.
void LayoutGroup::calculateLayoutInputHorizontal() {
    rectChildren_.clear();
    for (auto& c : gameObject().children()) {
        if (!c->activeInHierarchy() || c->isDestroyed()) continue;
        auto* rt = dynamic_cast<RectTransform*>(&c->transform());
        if (!rt) continue;
        bool ignore = false;
        // A disabled or destroyed ignorer does not count, so switching off the component that
        // excluded a child brings the child back at the next gathering. One active ignorer is
        // enough to leave the child out.
        for (auto& comp : c->components())
            if (auto* ig = dynamic_cast<ILayoutIgnorer*>(comp.get()))
                if (!comp->isDestroyed() && comp->isActiveAndEnabled() && ig->ignoreLayout()) ignore = true;
        if (!ignore) rectChildren_.push_back(rt);
    }
}

void LayoutGroup::setLayoutInputForAxis(float mn, float pref, float flex, int axis) {
    totalMin_[axis] = mn;
    totalPreferred_[axis] = pref;
    totalFlexible_[axis] = flex;
}

float LayoutGroup::alignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment_);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// With width 200, 10 of padding on each side, content of 100 and centre alignment, the surplus is
// 200 - 120 = 80 and the content starts at 10 + 40 = 50. Content that is too large makes the
// surplus negative, so centred content then spills over both sides instead of starting at the
// padding.
float LayoutGroup::startOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding_.horizontal() : padding_.vertical());
    float available = axis == 0 ? rectTransform().rect().width : rectTransform().rect().height;
    float surplus = available - required;
    return (axis == 0 ? padding_.left : padding_.top) + surplus * alignmentOnAxis(axis);
}

void LayoutGroup::setChildAlongAxis(RectTransform& rect, int axis, float pos, float size) {
    rect.setInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// For children whose size the group does not control: the present sizeDelta is passed back as the
// size, so only the position is chosen here.
void LayoutGroup::setChildAlongAxis(RectTransform& rect, int axis, float pos) {
    setChildAlongAxis(rect, axis, pos, rect.sizeDelta()[axis]);
}

// ---------------------------------------------------------------- rows and columns

void HorizontalOrVerticalLayoutGroup::setSpacing(float s) {
    spacing_ = s;
    setDirty();
}

void HorizontalOrVerticalLayoutGroup::setChildForceExpand(bool w, bool h) {
    forceExpand_[0] = w;
    forceExpand_[1] = h;
    setDirty();
}

void HorizontalOrVerticalLayoutGroup::setChildControlSize(bool w, bool h) {
    control_[0] = w;
    control_[1] = h;
    setDirty();
}

void HorizontalOrVerticalLayoutGroup::setReverseArrangement(bool on) {
    reverse_ = on;
    setDirty();
}

// Gives the three sizes used both for measuring and for placing, so the two steps agree as long as
// the child does not change in between. A child the group does not control counts with its current
// size as both minimum and preferred.
void HorizontalOrVerticalLayoutGroup::childSizes(RectTransform& child, int axis, float& mn, float& pref,
                                                 float& flex) const {
    if (!control_[axis]) {
        mn = child.sizeDelta()[axis];
        pref = mn;
        flex = 0.0f;
    } else {
        mn = LayoutUtility::minSize(child, axis);
        pref = LayoutUtility::preferredSize(child, axis);
        flex = LayoutUtility::flexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: their cell grows, while they keep their size and are
    // aligned inside it. It also lifts an unset (negative) flexible value to 1.
    if (forceExpand_[axis]) flex = std::max(flex, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::calcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = axis == 0 ? padding_.horizontal() : padding_.vertical();
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0.0f;
    // True when measuring across the direction of the row or column. A row (isVertical false)
    // gives false for axis 0, where children add up, and true for axis 1, where the largest child
    // decides.
    bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren_) {
        float mn, pref, flex;
        childSizes(*child, axis, mn, pref, flex);
        if (alongOtherAxis) {
            totalMin = std::max(mn + combinedPadding, totalMin);
            totalPreferred = std::max(pref + combinedPadding, totalPreferred);
            totalFlexible = std::max(flex, totalFlexible);
        } else {
            totalMin += mn + spacing_;
            totalPreferred += pref + spacing_;
            totalFlexible += flex;
        }
    }
    // Each child added one spacing, but n children have n - 1 gaps. Three children of 50 with
    // spacing 5 and total padding 20 give 20 + 165 - 5 = 180. An empty group added no spacing, so
    // it stays at its padding.
    if (!alongOtherAxis && !rectChildren_.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    // Keeps preferred from falling below minimum, which the interpolation in setChildrenAlongAxis
    // relies on.
    totalPreferred = std::max(totalMin, totalPreferred);
    setLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Needs the totals that calcAlongAxis stored for the same axis, and reads the group's own
// rectangle, which must already have its final size on this axis.
void HorizontalOrVerticalLayoutGroup::setChildrenAlongAxis(int axis, bool isVertical) {
    Rect r = rectTransform().rect();
    float size = axis == 0 ? r.width : r.height;
    bool alongOtherAxis = isVertical != (axis == 1);
    float combinedPadding = axis == 0 ? padding_.horizontal() : padding_.vertical();
    float innerSize = size - combinedPadding;
    // Reverses a copy, so rectChildren_ stays in hierarchy order for the other passes.
    std::vector<RectTransform*> order = rectChildren_;
    if (reverse_) std::reverse(order.begin(), order.end());
    if (alongOtherAxis) {
        for (RectTransform* child : order) {
            float mn, pref, flex;
            childSizes(*child, axis, mn, pref, flex);
            // A flexible child may fill the whole inner size; any other stops at its preferred
            // size. With an inner size of 180, minimum 50 and preferred 100, the cell is 180 if
            // flexible and 100 if not. With an inner size of 30 it is 50, and the child overflows.
            float hi = flex > 0.0f ? size : pref;
            // As a clamp that prefers the minimum when the bounds cross.
            float required = innerSize < mn ? mn : (innerSize > hi ? hi : innerSize);
            float start = startOffset(axis, required);
            if (control_[axis]) {
                setChildAlongAxis(*child, axis, start, required);
            } else {
                float offsetInCell = (required - child->sizeDelta()[axis]) * alignmentOnAxis(axis);
                setChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding_.left : padding_.top;
    float flexMultiplier = 0.0f;
    // Spare space beyond the preferred total is used in one of two ways: with no flexible children
    // the whole block shifts by the alignment, otherwise the space is shared out in proportion to
    // the flexible values.
    float surplus = size - totalPreferredSize(axis);
    if (surplus > 0.0f) {
        if (totalFlexibleSize(axis) == 0.0f)
            pos = startOffset(axis, totalPreferredSize(axis) - combinedPadding);
        else if (totalFlexibleSize(axis) > 0.0f)
            flexMultiplier = surplus / totalFlexibleSize(axis);
    }
    // How far the children grow from minimum towards preferred. Two children with minimum 50 and
    // preferred 100 in a width of 150 give (150 - 100) / (200 - 100) = 0.5, so each gets 75. Equal
    // totals would divide by zero, so the factor stays 0 and children start from their minimum.
    float minMaxLerp = 0.0f;
    if (totalMinSize(axis) != totalPreferredSize(axis))
        minMaxLerp = std::clamp((size - totalMinSize(axis)) / (totalPreferredSize(axis) - totalMinSize(axis)), 0.0f,
                                1.0f);
    for (RectTransform* child : order) {
        float mn, pref, flex;
        childSizes(*child, axis, mn, pref, flex);
        // At most one of the two growth terms is partial: flexMultiplier is above 0 only once the
        // preferred total fits, when the lerp is 1 or has nothing to add. In a width of 260, those
        // two children with flexible values 1 and 2 share a surplus of 60 and get 120 and 140.
        float childSize = mn + (pref - mn) * minMaxLerp + flex * flexMultiplier;
        if (control_[axis]) {
            setChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignmentOnAxis(axis);
            setChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // Advances by the cell, not by the child's own size, so an uncontrolled child in a larger
        // cell does not pull the next one closer.
        pos += childSize + spacing_;
    }
}

void HorizontalLayoutGroup::calculateLayoutInputHorizontal() {
    // Has to come first: calcAlongAxis measures the list that the base method gathers.
    LayoutGroup::calculateLayoutInputHorizontal();
    calcAlongAxis(0, false);
}
// Does not gather again; it relies on the list from the horizontal pass.
void HorizontalLayoutGroup::calculateLayoutInputVertical() { calcAlongAxis(1, false); }
void HorizontalLayoutGroup::setLayoutHorizontal() { setChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::setLayoutVertical() { setChildrenAlongAxis(1, false); }

// Same steps as the row, but isVertical swaps the roles: here axis 0 takes the widest child and
// axis 1 adds the heights up.
void VerticalLayoutGroup::calculateLayoutInputHorizontal() {
    LayoutGroup::calculateLayoutInputHorizontal();
    calcAlongAxis(0, true);
}
void VerticalLayoutGroup::calculateLayoutInputVertical() { calcAlongAxis(1, true); }
void VerticalLayoutGroup::setLayoutHorizontal() { setChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::setLayoutVertical() { setChildrenAlongAxis(1, true); }

// ---------------------------------------------------------------- grid

void GridLayoutGroup::setCellSize(glm::vec2 s) {
    cellSize_ = s;
    setDirty();
}
void GridLayoutGroup::setSpacing(glm::vec2 s) {
    spacing_ = s;
    setDirty();
}
void GridLayoutGroup::setStartCorner(Corner c) {
    startCorner_ = c;
    setDirty();
}
void GridLayoutGroup::setStartAxis(Axis a) {
    startAxis_ = a;
    setDirty();
}
void GridLayoutGroup::setConstraint(Constraint c) {
    constraint_ = c;
    setDirty();
}
void GridLayoutGroup::setConstraintCount(int n) {
    // The count is used as a divisor, so it is kept at 1 or more.
    constraintCount_ = std::max(1, n);
    setDirty();
}

void GridLayoutGroup::calculateLayoutInputHorizontal() {
    LayoutGroup::calculateLayoutInputHorizontal();
    int count = static_cast<int>(rectChildren_.size());
    int minColumns, preferredColumns;
    if (constraint_ == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount_;
    } else if (constraint_ == Constraint::FixedRowCount) {
        // The small subtraction keeps rounding noise from adding a column: 6 children in 3 rows
        // give 2, while 7 give 2.33 and so 3.
        minColumns = preferredColumns =
            static_cast<int>(std::ceil(count / static_cast<float>(constraintCount_) - 0.001f));
    } else {
        minColumns = 1;
        // Aims at a roughly square grid: 10 children give a root of 3.16 and so 4 preferred
        // columns, while a single column is the least it accepts.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    // Each column brings one spacing, and the last one is taken off again: 3 columns of 100 with
    // spacing 10 give 330 - 10 = 320 plus padding. The -1 leaves the flexible size unset.
    setLayoutInputForAxis(padding_.horizontal() + (cellSize_.x + spacing_.x) * minColumns - spacing_.x,
                          padding_.horizontal() + (cellSize_.x + spacing_.x) * preferredColumns - spacing_.x, -1, 0);
}

void GridLayoutGroup::calculateLayoutInputVertical() {
    int count = static_cast<int>(rectChildren_.size());
    int minRows;
    if (constraint_ == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(constraintCount_) - 0.001f));
    } else if (constraint_ == Constraint::FixedRowCount) {
        minRows = constraintCount_;
    } else {
        // The number of rows depends on how many columns fit, so this reads the width that the
        // horizontal placement pass has settled.
        float width = rectTransform().rect().width;
        // Adding one spacing makes up for the last column having no gap after it: width 320
        // without padding, cell 100 and spacing 10 give 330 / 110 = 3. The 0.001 keeps such an
        // exact fit from being floored to 2.
        int cellCountX = std::max(1, static_cast<int>(std::floor((width - padding_.horizontal() + spacing_.x + 0.001f) /
                                                                 (cellSize_.x + spacing_.x))));
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
    }
    float minSpace = padding_.vertical() + (cellSize_.y + spacing_.y) * minRows - spacing_.y;
    setLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::setLayoutHorizontal() { setCellsAlongAxis(0); }
void GridLayoutGroup::setLayoutVertical() { setCellsAlongAxis(1); }

void GridLayoutGroup::setCellsAlongAxis(int axis) {
    int count = static_cast<int>(rectChildren_.size());
    if (axis == 0) {
        // Sizes only; the positions wait for the vertical pass, when both counts are known.
        for (RectTransform* c : rectChildren_) {
            // Anchors both corners to the parent's upper left, so that sizeDelta is the cell's
            // real size.
            c->setAnchors({0, 1}, {0, 1});
            c->setSizeDelta(cellSize_);
        }
        return;
    }
    Rect r = rectTransform().rect();
    int cellCountX = 1, cellCountY = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        cellCountX = constraintCount_;
        // Integer division rounded up: 7 children in 3 columns make 2 full rows and one more. If
        // they all fit in one row, the initial 1 stands.
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (constraint_ == Constraint::FixedRowCount) {
        cellCountY = constraintCount_;
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        // A step of zero or less never fills the space and could not be divided by, so the count
        // is unlimited here and gets clamped to the children below.
        constexpr int kMany = std::numeric_limits<int>::max();
        cellCountX = cellSize_.x + spacing_.x <= 0
                         ? kMany
                         : std::max(1, static_cast<int>(std::floor((r.width - padding_.horizontal() + spacing_.x + 0.001f) /
                                                                   (cellSize_.x + spacing_.x))));
        cellCountY = cellSize_.y + spacing_.y <= 0
                         ? kMany
                         : std::max(1, static_cast<int>(std::floor((r.height - padding_.vertical() + spacing_.y + 0.001f) /
                                                                   (cellSize_.y + spacing_.y))));
    }
    // Relies on the order of the Corner values: odd ones are on the right, and 2 and above are at
    // the bottom.
    int cornerX = static_cast<int>(startCorner_) % 2;
    int cornerY = static_cast<int>(startCorner_) / 2;
    int cellsPerMainAxis, actualX, actualY;
    if (startAxis_ == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // Counts the cells in use, so alignment works on the visible block: 2 children where 3
        // columns fit are centred as 2. The inner max keeps the upper bound at 1 for an empty
        // grid, since std::clamp needs ordered bounds.
        actualX = std::clamp(cellCountX, 1, std::max(1, count));
        actualY = std::clamp(cellCountY, 1, std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis)))));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, std::max(1, count));
        actualX = std::clamp(cellCountX, 1, std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis)))));
    }
    glm::vec2 required{actualX * cellSize_.x + (actualX - 1) * spacing_.x,
                       actualY * cellSize_.y + (actualY - 1) * spacing_.y};
    glm::vec2 start{startOffset(0, required.x), startOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int px, py;
        if (startAxis_ == Axis::Horizontal) {
            px = i % cellsPerMainAxis;
            py = i / cellsPerMainAxis;
        } else {
            px = i / cellsPerMainAxis;
            py = i % cellsPerMainAxis;
        }
        // Mirrors the index within the used cells: with 3 columns, column 0 becomes 2. A last row
        // that is not full therefore hugs the start corner.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        RectTransform& c = *rectChildren_[static_cast<std::size_t>(i)];
        // Both axes are placed here, during the vertical pass.
        setChildAlongAxis(c, 0, start.x + (cellSize_.x + spacing_.x) * px, cellSize_.x);
        setChildAlongAxis(c, 1, start.y + (cellSize_.y + spacing_.y) * py, cellSize_.y);
    }
}

// ---------------------------------------------------------------- fitter and element

void ContentSizeFitter::setHorizontalFit(FitMode m) {
    fit_[0] = m;
    UiSystem::markLayoutDirty();
}
void ContentSizeFitter::setVerticalFit(FitMode m) {
    fit_[1] = m;
    UiSystem::markLayoutDirty();
}
void ContentSizeFitter::onEnable() {
    rectTransform();
    UiSystem::markLayoutDirty();
}
void ContentSizeFitter::onDisable() { UiSystem::markLayoutDirty(); }

// Asks the elements on its own object, such as a layout group beside it, so their input pass for
// this axis must have run. An unconstrained axis keeps the size it has.
void ContentSizeFitter::fitAxis(int axis) {
    FitMode m = fit_[axis];
    if (m == FitMode::Unconstrained) return;
    auto& rt = rectTransform();
    float size = m == FitMode::MinSize ? LayoutUtility::minSize(rt, axis) : LayoutUtility::preferredSize(rt, axis);
    rt.setSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::setLayoutHorizontal() { fitAxis(0); }
void ContentSizeFitter::setLayoutVertical() { fitAxis(1); }

// Takes effect when the parent group next gathers its children, in the horizontal input pass.
void LayoutElement::setIgnoreLayout(bool on) {
    ignoreLayout_ = on;
    UiSystem::markLayoutDirty();
}
void LayoutElement::setMinSize(float w, float h) {
    min_[0] = w;
    min_[1] = h;
    UiSystem::markLayoutDirty();
}
void LayoutElement::setPreferredSize(float w, float h) {
    preferred_[0] = w;
    preferred_[1] = h;
    UiSystem::markLayoutDirty();
}
void LayoutElement::setFlexibleSize(float w, float h) {
    flexible_[0] = w;
    flexible_[1] = h;
    UiSystem::markLayoutDirty();
}
// Starts at 1, above the interface's default of 0, so these values win over a layout group on the
// same object unless the priority is lowered.
void LayoutElement::setLayoutPriority(int p) {
    priority_ = p;
    UiSystem::markLayoutDirty();
}
void LayoutElement::onEnable() {
    rectTransform();
    UiSystem::markLayoutDirty();
}
// A disabled element no longer excludes its object from the parent group, so the layout has to be
// run again.
void LayoutElement::onDisable() { UiSystem::markLayoutDirty(); }

}  // namespace engine
