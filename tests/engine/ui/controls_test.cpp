/*
 * Drives text fields, dropdowns, toggles, scroll views and copied controls through simulated input
 * and checks both their state and what their listeners hear. A test builds its controls in the
 * UiScene callback, then fetches them by name once the scene has loaded. Injected keys, text and
 * mouse moves take effect when frames are run, so a frame step stands between an injection and its
 * check. Calls made directly on a control, such as setValue, are checked at once.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

using namespace engine;

namespace {
// Keeps the texts a field reports, one list per event. The listeners hold a pointer to this
// object, so it must outlive the field; the tests declare it before the UiScene, which is
// therefore destroyed first.
struct FieldEvents {
    std::vector<std::string> changed, ended, submitted;
    void watch(InputField& f) {
        f.onValueChanged.add([this](const std::string& s) { changed.push_back(s); });
        f.onEndEdit.add([this](const std::string& s) { ended.push_back(s); });
        f.onSubmitted.add([this](const std::string& s) { submitted.push_back(s); });
    }
};

// Press and release get a frame each, so the field sees the key go down and then up, and a second
// tap of the same key counts as a new press.
void tap(KeyCode k, testkit::TestEngine& te) {
    Input::injectKeyDown(k);
    te.frames(1);
    Input::injectKeyUp(k);
    te.frames(1);
}
}  // namespace

TEST(InputFieldEditing, TypingEditingAndLeavingTellTheListeners) {
    FieldEvents ev;
    uitest::UiScene ui([&](GameObject& canvas, Scene&) { ev.watch(UiFactory::inputField(canvas, "Name", "Your name", {0, 0})); });
    auto* f = ui.find("Name")->get<InputField>();
    // The driver returns an empty string when the click could be made, and otherwise the reason it
    // could not.
    EXPECT_EQ(ui.driver.click("Name"), "");
    ASSERT_TRUE(f->isFocused());
    Input::injectText("Tom");
    ui.te.frames(1);
    EXPECT_EQ(f->text(), "Tom");
    EXPECT_EQ(ev.changed.back(), "Tom");
    // The caret stands at 3 after "Tom". Left moves it to 2, Backspace removes the letter before
    // it and leaves it at 1, and typing "i" there gives "Tim" with the caret at 2.
    tap(KeyCode::LeftArrow, ui.te);
    tap(KeyCode::Backspace, ui.te);  // deletes the 'o'
    EXPECT_EQ(f->text(), "Tm");
    Input::injectText("i");
    ui.te.frames(1);
    EXPECT_EQ(f->text(), "Tim");
    EXPECT_EQ(f->caretPosition(), 2);
    EXPECT_EQ(ui.find("Canvas/Name/Text")->get<Text>()->text(), "Tim");
    EXPECT_FALSE(ui.find("Canvas/Name/Placeholder")->get<Text>()->enabled());
    // Return both submits and ends the edit, so each of the two lists gets exactly one "Tim".
    tap(KeyCode::Return, ui.te);
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ev.submitted, std::vector<std::string>{"Tim"});
    EXPECT_EQ(ev.ended, std::vector<std::string>{"Tim"});
}

TEST(InputFieldEditing, EscapeRestoresTheTextTheFieldHadAndTypeReplacesIt) {
    FieldEvents ev;
    uitest::UiScene ui([&](GameObject& canvas, Scene&) {
        auto& f = UiFactory::inputField(canvas, "Field", "", {0, 0});
        f.setText("old");
        // Attached after setText, so the starting text cannot show up in the recorded events.
        ev.watch(f);
    });
    auto* f = ui.find("Field")->get<InputField>();
    ui.driver.click("Field");
    Input::injectText("new");  // replaces the text selected on focus
    ui.te.frames(1);
    EXPECT_EQ(f->text(), "new");
    // Escape goes back to the text held when the field got focus. The edit still ends, and its
    // listeners are given the restored text, not the abandoned one.
    tap(KeyCode::Escape, ui.te);
    EXPECT_EQ(f->text(), "old");
    EXPECT_EQ(ev.ended.back(), "old");
    // type does the whole round: it focuses the field, replaces what was there and leaves again,
    // which is why the end event has fired and the focus is gone.
    EXPECT_EQ(ui.driver.type("Field", "typed here"), "");
    EXPECT_EQ(f->text(), "typed here");
    EXPECT_EQ(ev.ended.back(), "typed here");
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ui.driver.textOf("Field"), "typed here");
}

TEST(InputFieldEditing, ContentTypesFilterAndMaskWhatIsTyped) {
    // What is typed, what the field keeps as its value, and what its label displays. The last two
    // differ only for the masked types.
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* kept;
        const char* shown;
    };
    using CT = InputField::ContentType;
    // Filtering depends on what has been kept so far. A minus is accepted only at the front, so
    // "-12-3.4" becomes "-1234"; a second decimal point or a second @ is dropped; a name loses
    // leading spaces and doubled ones. Masked types show one star per kept character, so the pin
    // "12ab34" shows four.
    const Case cases[] = {
        {CT::Standard, "a1-b c", "a1-b c", "a1-b c"},
        {CT::Password, "s3cret", "s3cret", "******"},
        {CT::Pin, "12ab34", "1234", "****"},
        {CT::IntegerNumber, "-12-3.4", "-1234", "-1234"},
        {CT::DecimalNumber, "3.1.4", "3.14", "3.14"},
        {CT::Phone, "+86 (10) 5555-x", "+86 (10) 5555-", "+86 (10) 5555-"},
        {CT::Alphanumeric, "ab-12_c", "ab12c", "ab12c"},
        {CT::EmailAddress, "a@b@c.d", "a@bc.d", "a@bc.d"},
        {CT::Name, "  jo  ann", "jo ann", "jo ann"},
    };
    // Each case gets a fresh scene, so no text or focus carries over. The typed string is added to
    // the failure message to tell which case broke.
    for (const Case& c : cases) {
        uitest::UiScene ui([&](GameObject& canvas, Scene&) {
            UiFactory::inputField(canvas, "Field", "", {0, 0}).setContentType(c.type);
        });
        ui.driver.type("Field", c.typed);
        auto* f = ui.find("Field")->get<InputField>();
        EXPECT_EQ(f->text(), c.kept) << c.typed;
        EXPECT_EQ(ui.find("Canvas/Field/Text")->get<Text>()->text(), c.shown) << c.typed;
    }
}

TEST(InputFieldEditing, CharacterLimitAndReadOnly) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) { UiFactory::inputField(canvas, "Code", "", {0, 0}).setCharacterLimit(4); });
    auto* f = ui.find("Code")->get<InputField>();
    // The limit of 4 cuts typed text and text set from code alike, keeping the beginning.
    ui.driver.type("Code", "123456");
    EXPECT_EQ(f->text(), "1234");
    f->setText("abcdefg");
    EXPECT_EQ(f->text(), "abcd");
    // Read-only is checked against typing: the old text must survive although type normally
    // replaces it.
    f->setReadOnly(true);
    ui.driver.type("Code", "zz");
    EXPECT_EQ(f->text(), "abcd");
}

TEST(DropdownEvents, ValueChangesFromCodeAndFromTheListAreHeard) {
    std::vector<int> heard;
    uitest::UiScene ui([&](GameObject& canvas, Scene&) {
        auto& d = UiFactory::dropdown(canvas, "Classes", {}, {0, 200});
        d.clearOptions();
        d.addOptions({"Please select a class", "K1A", "K1B"});
        d.onValueChanged.add([&](int v) { heard.push_back(v); });
        UiFactory::button(canvas, "Other", "Other", {0, -300});
    });
    auto* d = ui.find("Classes")->get<Dropdown>();
    EXPECT_EQ(d->captionText()->text(), "Please select a class");
    // A value set from code is heard just like a choice from the list, and the caption follows.
    d->setValue(2);
    EXPECT_EQ(heard, std::vector<int>{2});
    EXPECT_EQ(d->captionText()->text(), "K1B");
    d->setValue(2);  // no change, nothing heard
    d->setValueWithoutNotify(0);
    // 99 becomes 2, the last index. The silent reset to 0 just before makes that a real change,
    // hence the second 2 in the list.
    d->setValue(99);  // clamped to the last option, which is a change
    EXPECT_EQ(heard, (std::vector<int>{2, 2}));
    d->setValueWithoutNotify(0);

    EXPECT_EQ(ui.driver.click("Classes"), "");
    ASSERT_TRUE(d->isExpanded());
    // List entries are objects named by index and label, and exist under "Dropdown List" while it
    // is open. The silent reset above makes choosing index 1 a change.
    EXPECT_EQ(ui.driver.click("Classes/Dropdown List/Viewport/Content/Item 1: K1A"), "");
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 1);
    EXPECT_EQ(heard.back(), 1);
    EXPECT_EQ(ui.driver.textOf("Classes"), "K1A");

    // A tap outside the open list closes it without a choice, and reaches nothing else.
    ui.driver.click("Classes");
    ASSERT_TRUE(d->isExpanded());
    // While the list is open something lies over the rest of the screen, so the driver reports the
    // cover in place of an empty string.
    EXPECT_NE(ui.driver.click("Other").find("covered by"), std::string::npos);
    ui.driver.clickAt(100, 100);
    ui.te.frames(1);
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 1);
    // With no options left, the value falls back to 0 and the caption is emptied.
    d->clearOptions();
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(d->captionText()->text(), "");
}

TEST(ToggleGroups, OneToggleOnAtATime) {
    std::vector<std::string> log;
    uitest::UiScene ui([&](GameObject& canvas, Scene&) {
        auto& group = canvas.add<ToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            auto& t = UiFactory::toggle(canvas, "T" + std::to_string(i), "Option", {0, 100.0f * i});
            // The starting state is set before the group and the listener are attached, so the log
            // begins empty with only T0 on.
            t.setIsOnWithoutNotify(i == 0);
            t.setGroup(&group);
            // The index is captured by value because the loop variable is gone by the time a
            // toggle is clicked.
            t.onValueChanged.add([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
        }
    });
    auto on = [&](int i) { return ui.find("T" + std::to_string(i))->get<Toggle>()->isOn(); };
    ui.driver.click("T2");
    EXPECT_FALSE(on(0));
    EXPECT_TRUE(on(2));
    // Tapping the one that is on does not switch it off (its listeners hear it stay on).
    ui.driver.click("T2");
    EXPECT_TRUE(on(2));
    // The group switches the old toggle off before the new one reports on, so "0-" comes ahead of
    // "2+".
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "2+", "2+"}));
    // The check mark shows only while on.
    ui.te.seconds(0.5f);
    // The mark is hidden through its alpha, so the object is still found and its image can be
    // read.
    EXPECT_FLOAT_EQ(ui.find("Canvas/T0/Background/Checkmark")->get<Image>()->tint().a, 0.0f);
    EXPECT_FLOAT_EQ(ui.find("Canvas/T2/Background/Checkmark")->get<Image>()->tint().a, 1.0f);
}

TEST(ScrollViews, NormalizedPositionWheelAndElasticEdges) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& sr = UiFactory::scrollView(canvas, "List", {0, 0}, {400, 300});
        // 1000 units of content in a 300 unit view leave 700 to scroll. Position 1 is the top with
        // y at 0, position 0 the bottom with y at 700, and 0.5 gives 350.
        sr.content()->setSizeDelta({0, 1000});
        // Rows placed by hand, not by a layout group.
        for (int i = 0; i < 10; ++i) {
            auto& row = UiFactory::image(sr.content()->gameObject(), "Row" + std::to_string(i), {0, 0}, {380, 90});
            // Offsets count from the top edge of the content: -50, -150 and so on to -950, which
            // keeps all ten rows within its 1000 units.
            row.rectTransform().place({0.5f, 1}, {0, -50.0f - 100.0f * i}, {380, 90});
        }
    });
    auto* sr = ui.find("List")->get<ScrollRect>();
    RectTransform* content = sr->content();
    sr->setVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition().y, 350.0f, 0.01f);
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.5f, 1e-4f);
    sr->setVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(content->anchoredPosition().y, 700.0f, 0.01f);
    // Content shorter than the view counts as at the start.
    EXPECT_NEAR(sr->horizontalNormalizedPosition(), 0.0f, 1e-4f);

    // The wheel: one step up shows what is above.
    sr->setVerticalNormalizedPosition(0.5f);
    // The wheel acts on what is under the pointer, so the mouse is first moved onto the list and
    // given a frame.
    Input::injectMouseMove({960, 540});
    ui.te.frames(1);
    Input::injectScroll({0, 1});
    ui.te.frames(1);
    EXPECT_NEAR(content->anchoredPosition().y, 350.0f - sr->scrollSensitivity(), 0.5f);

    // Pulled past the top edge, it springs back once let go.
    sr->setVerticalNormalizedPosition(1.0f);
    // Dragging down by 200 from the top pulls the content below its upper edge, which makes y
    // negative.
    ui.driver.dragFromTo({960, 540}, {960, 340});
    EXPECT_LT(content->anchoredPosition().y, -10.0f);
    ui.te.seconds(2.0f);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.5f);
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 1.0f, 1e-3f);
    // Clamped lists never pass their edges.
    sr->setMovementType(ScrollRect::MovementType::Clamped);
    // The same drag as before, but now y must stay at 0 during it, without time to spring back.
    ui.driver.dragFromTo({960, 540}, {960, 340});
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.01f);
}

TEST(CopiedControls, ACopyWorksOnItsOwnParts) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        UiFactory::button(canvas, "Tile", "Tile", {-300, 0});
        auto& sr = UiFactory::scrollView(canvas, "List", {300, 0}, {300, 300});
        sr.content()->setSizeDelta({0, 900});
    });
    GameObject* tile = ui.find("Tile");
    GameObject* copy = Templates::instantiate(*tile, ui.canvas);
    // The copy is moved up so that it no longer lies on the original, where one would cover the
    // other.
    copy->useTransform<RectTransform>().setAnchoredPosition({-300, 200});
    ASSERT_EQ(copy->name(), "Tile(Clone)");
    auto* b = copy->get<Button>();
    // References inside the copied tree must point at the copy's own parts; a pointer to the
    // original's image would tint the wrong tile.
    EXPECT_EQ(b->targetGraphic(), copy->get<Image>());
    int clicks = 0;
    b->onClick.add([&] { ++clicks; });
    EXPECT_EQ(ui.driver.click("Tile(Clone)"), "");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui.driver.textOf("Tile(Clone)"), "Tile");

    GameObject* list = Templates::instantiate(*ui.find("List"), ui.canvas);
    auto* sr = list->get<ScrollRect>();
    ASSERT_TRUE(sr->content());
    // Compares addresses, since an equal name would not tell the copy's content from the
    // original's.
    EXPECT_EQ(&sr->content()->gameObject(), list->find("Viewport/Content"));
    sr->setVerticalNormalizedPosition(0.0f);
    // 900 of content minus the 300 view gives 600. The original staying at 0 shows that the two
    // lists share no content.
    EXPECT_NEAR(sr->content()->anchoredPosition().y, 600.0f, 0.01f);
    EXPECT_NEAR(ui.find("List")->get<ScrollRect>()->content()->anchoredPosition().y, 0.0f, 0.01f);
}
