#pragma once
// A drop-down list: shows the chosen option in its caption; a tap opens the list of options over
// everything (a tap outside closes it), and choosing one sets the value. Listeners hear every
// change of the value, also one made from code; setValueWithoutNotify does not tell them.
//
// The open list is a child "Dropdown List" with one button per option named "Item <i>: <text>",
// so scripts and tests can pick an option by name.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
public:
    LUMORA_CLONEABLE(Dropdown)
    struct OptionData {
        std::string text;
        SpritePtr image;
    };

    Dropdown() = default;
    Dropdown(const Dropdown& o);

    const std::vector<OptionData>& options() const { return options_; }
    void setOptions(std::vector<OptionData> options);
    void addOptions(const std::vector<std::string>& texts);
    void addOptions(const std::vector<OptionData>& options);
    void clearOptions();

    int value() const { return value_; }
    // Clamped to the options; the listeners hear it when it changed.
    void setValue(int v);
    void setValueWithoutNotify(int v);
    void refreshShownValue();

    Text* captionText() const { return caption_.get(gameObject()); }
    void setCaptionText(Text* t);
    Image* captionImage() const { return captionImage_.get(gameObject()); }
    void setCaptionImage(Image* i);

    // The look of the list's rows.
    float itemHeight() const { return itemHeight_; }
    void setItemHeight(float h) { itemHeight_ = h; }
    float itemFontSize() const { return itemFontSize_; }
    void setItemFontSize(float s) { itemFontSize_ = s; }
    Color listColor() const { return listColor_; }
    void setListColor(const Color& c) { listColor_ = c; }
    Color itemTextColor() const { return itemTextColor_; }
    void setItemTextColor(const Color& c) { itemTextColor_ = c; }
    // Rows shown at once before the list scrolls.
    int maxVisibleItems() const { return maxVisible_; }
    void setMaxVisibleItems(int n) { maxVisible_ = std::max(1, n); }

    Event<int> onValueChanged;

    void show();
    void hide();
    bool isExpanded() const { return list_.get() != nullptr; }
    GameObject* list() const { return list_.get(); }

    void onPointerClick(PointerEventData& e) override;
    void onSubmit(BaseEventData& e) override;
    void onCancel(BaseEventData& e) override;
    void start() override { refreshShownValue(); }
    void onDisable() override;

private:
    void set(int v, bool notify);
    void choose(int index);

    std::vector<OptionData> options_;
    int value_ = 0;
    LocalRef<Text> caption_;
    LocalRef<Image> captionImage_;
    float itemHeight_ = 0.0f;  // 0: the drop-down's own height
    float itemFontSize_ = 0.0f;  // 0: the caption's size
    Color listColor_ = Color::white();
    Color itemTextColor_{0.2f, 0.2f, 0.2f, 1.0f};
    int maxVisible_ = 6;
    Ref<GameObject> list_, blocker_;
};

}  // namespace engine
