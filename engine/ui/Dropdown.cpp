/*
 * Keeps the options and a chosen index, mirrors the choice in the caption, and builds the open
 * list anew at each show(). Opening creates two objects: a blocker under the root canvas and the
 * list under the drop-down itself, each with its own sorted canvas. A tap on a row goes through
 * choose(), which sets the value and then hides; the blocker, cancel and disabling only hide.
 * hide() destroys both objects, and a live list_ is what counts as expanded.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// One below the list, so the rows lie over the blocker and stay tappable. An ordinary canvas needs
// a lower order than both to be covered.
constexpr int kBlockerOrder = 29999;
constexpr int kListOrder = 30000;
}  // namespace

// An open list and its blocker are left out on purpose: they belong to the original, and a copy
// holding them would count as expanded and destroy them in its own hide().
Dropdown::Dropdown(const Dropdown& o)
    : Selectable(o),
      IPointerClickHandler(o),
      ISubmitHandler(o),
      ICancelHandler(o),
      onValueChanged(o.onValueChanged),
      options_(o.options_),
      value_(o.value_),
      caption_(o.caption_),
      captionImage_(o.captionImage_),
      itemHeight_(o.itemHeight_),
      itemFontSize_(o.itemFontSize_),
      listColor_(o.listColor_),
      itemTextColor_(o.itemTextColor_),
      maxVisible_(o.maxVisible_) {}

void Dropdown::setOptions(std::vector<OptionData> options) {
    options_ = std::move(options);
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options_.push_back({t, nullptr});
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<OptionData>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options_.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::setValue(int v) { set(v, true); }
void Dropdown::setValueWithoutNotify(int v) { set(v, false); }

void Dropdown::set(int v, bool notify) {
    // Besides having nothing to choose, an empty list would give std::clamp an upper bound of -1,
    // below its lower bound, which is undefined.
    if (options_.empty()) return;
    v = std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
    // Compared after clamping: with three options, 7 becomes 2, and if 2 is already chosen no
    // listener runs.
    if (v == value_) return;
    value_ = v;
    // Done before the listeners run, so they find the caption already up to date.
    refreshShownValue();
    if (notify) onValueChanged.invoke(value_);
}

void Dropdown::refreshShownValue() {
    // The index can lie outside the options, as when they are empty or were replaced by a shorter
    // list. The caption is then blank and its image off.
    const OptionData* o = value_ >= 0 && value_ < static_cast<int>(options_.size())
                              ? &options_[static_cast<std::size_t>(value_)]
                              : nullptr;
    if (Text* t = captionText()) t->setText(o ? o->text : std::string());
    if (Image* i = captionImage()) {
        i->setSprite(o ? o->image : nullptr);
        i->setEnabled(o && o->image);
    }
}

void Dropdown::setCaptionText(Text* t) {
    caption_.set(gameObject(), t);
    refreshShownValue();
}

void Dropdown::setCaptionImage(Image* i) {
    captionImage_.set(gameObject(), i);
    refreshShownValue();
}

void Dropdown::onPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    show();
}

void Dropdown::onSubmit(BaseEventData&) { show(); }
void Dropdown::onCancel(BaseEventData&) { hide(); }

void Dropdown::onDisable() {
    // The blocker sits under the root canvas, not under this object, so it would stay and cover
    // the screen if it were not removed here.
    hide();
    Selectable::onDisable();
}

void Dropdown::choose(int index) {
    set(index, true);
    // Comes after the value is set, so listeners told of the change still see the list as
    // expanded.
    hide();
}

void Dropdown::show() {
    // A second call while open would build another list and lose the refs to the first.
    if (!isActiveAndEnabled() || !isInteractable() || isExpanded()) return;
    Canvas* own = gameObject().getInParent<Canvas>();
    if (!own) {
        error("Dropdown '" + gameObject().name() + "' is not under a canvas");
        return;
    }
    Canvas* root = own->rootCanvas();
    // The listeners below test this ref, since the objects they sit on are not tied to the
    // drop-down's lifetime in every case: the blocker has another parent.
    auto ref = self<Dropdown>();

    // A transparent cover over the whole screen: a tap outside the list closes it.
    GameObject& blocker = root->gameObject().createChild("Blocker");
    blocker.useTransform<RectTransform>().stretch();
    auto& bc = blocker.add<Canvas>();
    bc.setOverrideSorting(true);
    bc.setSortingOrder(kBlockerOrder);
    blocker.add<Image>().setColor(Color::clear());
    blocker.add<Button>().onClick.add([ref] {
        if (ref) ref->hide();
    });
    blocker_ = blocker.ref();

    float h = itemHeight_ > 0.0f ? itemHeight_ : rectTransform().rect().height;
    // Uses the set size, else the caption's, else half the row height: rows of 90 without a
    // caption get 45.
    float fontSize = itemFontSize_ > 0.0f ? itemFontSize_ : (captionText() ? captionText()->fontSize() : h * 0.5f);
    int n = static_cast<int>(options_.size());
    // At least one row, so a drop-down without options opens an empty list one row high.
    int shown = std::max(1, std::min(n, maxVisible_));

    GameObject& list = gameObject().createChild("Dropdown List");
    auto& lrt = list.useTransform<RectTransform>();
    // Anchored to the drop-down's bottom edge with the pivot at the top, so the list hangs below
    // it at the same width.
    lrt.setAnchors({0, 0}, {1, 0});
    lrt.setPivot({0.5f, 1.0f});
    lrt.setAnchoredPosition({0, 0});
    lrt.setSizeDelta({0, h * shown});
    auto& lc = list.add<Canvas>();
    lc.setOverrideSorting(true);
    lc.setSortingOrder(kListOrder);
    list.add<Image>().setColor(listColor_);
    list_ = list.ref();

    GameObject& viewport = list.createChild("Viewport");
    viewport.useTransform<RectTransform>().stretch();
    viewport.add<RectMask2D>();
    GameObject& content = viewport.createChild("Content");
    auto& crt = content.useTransform<RectTransform>();
    crt.setAnchors({0, 1}, {1, 1});
    crt.setPivot({0.5f, 1.0f});
    crt.setAnchoredPosition({0, 0});
    // Full height of all rows, while the list shows only part: 10 options of height 90 with 6
    // visible make a content of 900 in a list of 540.
    crt.setSizeDelta({0, h * n});
    if (n > shown) {
        auto& sr = list.add<ScrollRect>();
        sr.setHorizontal(false);
        sr.setMovementType(ScrollRect::MovementType::Clamped);
        sr.setViewport(&viewport.useTransform<RectTransform>());
        sr.setContent(&crt);
    }

    for (int i = 0; i < n; ++i) {
        const OptionData& o = options_[static_cast<std::size_t>(i)];
        GameObject& item = content.createChild("Item " + std::to_string(i) + ": " + o.text);
        auto& irt = item.useTransform<RectTransform>();
        irt.setAnchors({0, 1}, {1, 1});
        irt.setPivot({0.5f, 1.0f});
        // Rows are placed by hand downwards from the top: with a height of 90, row 2 sits at -180.
        irt.setAnchoredPosition({0, -h * i});
        irt.setSizeDelta({0, h});
        auto& bg = item.add<Image>();
        bg.setColor(i == value_ ? Color(0.85f, 0.92f, 1.0f, 1.0f) : listColor_);
        auto& b = item.add<Button>();
        b.setTargetGraphic(&bg);
        // The index is captured by value, because the loop variable is gone when the tap comes.
        b.onClick.add([ref, i] {
            if (ref) ref->choose(i);
        });
        float left = 20.0f;
        if (o.image) {
            GameObject& pic = item.createChild("Item Image");
            auto& prt = pic.useTransform<RectTransform>();
            // With rows of 90 the picture has a side of 72 and an offset of 56, and the label's
            // left inset grows from 20 to 110.
            prt.place({0, 0.5f}, {left + h * 0.4f, 0}, {h * 0.8f, h * 0.8f});
            auto& img = pic.add<Image>();
            img.setSprite(o.image);
            img.setPreserveAspect(true);
            // The picture and the label take no pointer hits, so a tap on them lands on the row's
            // background, which belongs to the button.
            img.setRaycastTarget(false);
            left += h;
        }
        GameObject& label = item.createChild("Item Label");
        label.useTransform<RectTransform>().stretch({left, 0}, {10, 0});
        auto& t = label.add<Text>();
        t.setText(o.text);
        t.setFontSize(fontSize);
        t.setColor(itemTextColor_);
        t.setAlignment(TextAnchor::MiddleLeft);
        t.setWrap(false);
        t.setRaycastTarget(false);
        if (Text* cap = captionText()) t.setFont(cap->font());
    }
    // The chosen option in view.
    if (n > shown)
        if (auto* sr = list.get<ScrollRect>())
            sr->setVerticalNormalizedPosition(1.0f - static_cast<float>(value_) / std::max(1, n - 1));
    UiSystem::markChanged();
}

// Harmless on a closed list: both refs are empty and nothing is destroyed.
void Dropdown::hide() {
    if (GameObject* l = list_.get()) destroy(l);
    if (GameObject* b = blocker_.get()) destroy(b);
    // Cleared here so that isExpanded() is false at once, whenever the destroyed objects actually
    // go.
    list_ = nullptr;
    blocker_ = nullptr;
    UiSystem::markChanged();
}

}  // namespace engine
