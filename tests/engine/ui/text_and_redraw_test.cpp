/*
 * Checks what a text component lays out and when the screen is drawn again. The text tests build
 * one or two labels and read back characters, quads, bounds, mesh colours and the fitted font
 * size; these positions are local, with the origin at the centre of the label's rectangle. The
 * redraw test counts drawn frames over stretches of time in one scene, so each stretch starts from
 * the state the one before left behind.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace engine;

TEST(UiText, OneQuadPerCharacterSpacesIncludedAndBoundsInTheRectangle) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        UiFactory::text(canvas, "Word", "Hi there", {0, 0}, {400, 100}, 40).setAlignment(TextAnchor::MiddleCenter);
        UiFactory::text(canvas, "Left", "Hi", {0, 0}, {400, 100}, 40).setAlignment(TextAnchor::UpperLeft);
    });
    auto* t = ui.find("Word")->get<Text>();
    ASSERT_EQ(t->characterCount(), 8);
    const auto& chars = t->layout().characters();
    EXPECT_EQ(chars[2].character, U' ');
    // The space draws nothing but still takes an index, so character indices match positions in
    // the string.
    EXPECT_FALSE(chars[2].isVisible);
    EXPECT_EQ(chars[2].index, 2);
    auto space = t->characterQuad(2);
    EXPECT_GT(space[2].x, space[0].x);  // the space has a box of its own
    Rect b = t->textBounds();
    EXPECT_NEAR(b.center().x, 0.0f, 2.0f);
    EXPECT_GT(b.width, 60.0f);
    EXPECT_LT(b.width, 400.0f);
    EXPECT_GT(b.y, -50.0f);
    EXPECT_LT(b.yMax(), 50.0f);
    Rect l = ui.find("Left")->get<Text>()->textBounds();
    // The slack of 6 leaves room for the gap a font puts before its first glyph; the rectangle's
    // left edge is -200.
    EXPECT_NEAR(l.x, -200.0f, 6.0f);
    EXPECT_GT(l.yMax(), 20.0f);  // near the top edge (50), below the line's ascender
    EXPECT_LE(l.yMax(), 50.0f);
}

TEST(UiText, CharacterColoursShowUntilTheTextChanges) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) { UiFactory::text(canvas, "Word", "cat", {0, 0}, {300, 100}, 40); });
    auto* t = ui.find("Word")->get<Text>();
    t->setColor(Color::white());
    t->setCharacterColor(1, Color32(255, 0, 0, 255));
    const UiMesh& m = t->mesh();
    // "cat" has no space, so its three characters give three quads. The colour checks rely on
    // this: with four vertices a quad, vertex 4 is the first of the second character.
    ASSERT_EQ(m.quadCount(), 3u);
    // Glyph quads come in character order: the second one is red, the others white.
    const auto& v = m.parts[0].vertices;
    EXPECT_EQ(v[4].color, Color32(255, 0, 0, 255));
    EXPECT_EQ(v[0].color, Color32(255, 255, 255, 255));
    t->setText("dog");
    // The mesh is fetched again, since setText makes the earlier references out of date.
    EXPECT_EQ(t->mesh().parts[0].vertices[4].color, Color32(255, 255, 255, 255));
}

TEST(UiText, LinksAreFoundUnderThePointer) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& t = UiFactory::text(canvas, "Prompt", "<link=try_again>Try again</link> later", {0, 0}, {800, 100}, 40);
        t.setAlignment(TextAnchor::MiddleLeft);
    });
    auto* t = ui.find("Prompt")->get<Text>();
    EXPECT_EQ(t->layout().displayed(), U"Try again later");
    // Indices count displayed characters, without the tag: "Try again" fills 0 to 8, the space is
    // 9, and "later" starts at 10.
    auto first = t->characterQuad(1);  // 'r'
    auto last = t->characterQuad(12);  // 't' of "later"
    // The quad's middle is relative to the label's centre, which lies at the screen centre, so
    // adding (960, 540) gives the pointer position.
    glm::vec2 onLink = glm::vec2(960, 540) + glm::vec2((first[0].x + first[2].x) / 2, (first[0].y + first[2].y) / 2);
    glm::vec2 offLink = glm::vec2(960, 540) + glm::vec2((last[0].x + last[2].x) / 2, (last[0].y + last[2].y) / 2);
    EXPECT_EQ(t->linkAt(onLink), "try_again");
    EXPECT_EQ(t->linkAt(offLink), "");
    EXPECT_EQ(t->characterAt(onLink), 1);
}

TEST(UiText, UpperCaseShowsCapitalsAndFittersUseThePreferredSize) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        // The 10 x 10 rectangle is far too small on purpose: the size checks below pass only if
        // the fitter has replaced it.
        auto& t = UiFactory::text(canvas, "Label", "abc", {0, 0}, {10, 10}, 40);
        t.setUpperCase(true);
        t.setWrap(false);
        auto& f = t.gameObject().add<ContentSizeFitter>();
        f.setHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
        f.setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    });
    auto* t = ui.find("Label")->get<Text>();
    EXPECT_EQ(t->text(), "abc");
    EXPECT_EQ(t->layout().displayed(), U"ABC");
    glm::vec2 size = t->rectTransform().size();
    EXPECT_NEAR(size.x, t->preferredWidth(), 0.01f);
    EXPECT_GT(size.x, 40.0f);
    EXPECT_GT(size.y, 40.0f);
}

TEST(UiText, BestFitShrinksTheSizeUntilTheTextFits) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& t = UiFactory::text(canvas, "Long", "a rather long sentence for a small box", {0, 0}, {200, 60}, 40);
        // The size may go from 8 up to 60, so a result below 40 comes from the box and not from
        // the upper limit.
        t.setAutoSize(true, 8, 60);
    });
    auto* t = ui.find("Long")->get<Text>();
    float s = t->shownFontSize();
    EXPECT_LT(s, 40.0f);
    EXPECT_GE(s, 8.0f);
    Rect b = t->textBounds();
    EXPECT_LE(b.height, 60.5f);
}

namespace {
// Frames drawn by the render system (on no device: the bookkeeping runs all the same).
struct Redraws {
    long before;
    Redraws() : before(RenderSystem::stats().framesDrawn) {}
    long count() const { return RenderSystem::stats().framesDrawn - before; }
};
}  // namespace

TEST(UiRedraw, AStillScreenIsNotDrawnAgainAndAChangeIs) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        UiFactory::button(canvas, "Play", "Play", {0, 0});
        UiFactory::inputField(canvas, "Name", "name", {0, -200});
        auto& list = UiFactory::scrollView(canvas, "List", {500, 0}, {300, 300});
        // Content 900 high in a 300 view gives the list something to scroll, so a resting scroll
        // view is covered too.
        list.content()->setSizeDelta({0, 900});
    });
    RenderSystem::install(nullptr);
    // Uses up the first draws of the new scene, so that the count below starts from rest.
    ui.te.frames(3);
    {
        Redraws r;
        ui.te.frames(30);
        EXPECT_EQ(r.count(), 0) << "nothing changed";
    }
    {
        Redraws r;
        ui.find("Play")->get<Image>()->setColor(Color::yellow());
        ui.te.frames(5);
        // One change costs one frame, however many frames pass afterwards.
        EXPECT_EQ(r.count(), 1);
    }
    {
        Redraws r;
        ui.find("Canvas/Play/Text")->get<Text>()->setText("Go");
        ui.te.frames(5);
        EXPECT_EQ(r.count(), 1);
    }
    {
        // Hovering fades the button's tint over a few frames, then all is still again.
        Redraws r;
        // The button is centred on the screen, so this point is on it.
        Input::injectMouseMove({960, 540});
        ui.te.frames(30);
        EXPECT_GE(r.count(), 2);
        EXPECT_LE(r.count(), 10);
        // Made after the fade has finished, so it counts only what the second, small move causes.
        Redraws still;
        Input::injectMouseMove({962, 541});
        ui.te.frames(30);
        EXPECT_EQ(still.count(), 0) << "a move over the same button shows nothing new";
    }
    {
        // A focused field blinks its caret: about two redraws a second, not sixty.
        ui.driver.click("Name");
        ui.driver.type("Name", "");
        ui.driver.click("Name");
        ui.te.frames(12);  // the press's colour fade ends
        Redraws r;
        ui.te.seconds(2.0f);
        EXPECT_GE(r.count(), 2);
        EXPECT_LE(r.count(), 6);
        EventSystem::select(nullptr);
        // Lets the caret's removal and the end of the focus colours be drawn before the final
        // count.
        ui.te.frames(3);
        Redraws after;
        ui.te.frames(30);
        EXPECT_EQ(after.count(), 0);
    }
    // The render system is global, so leaving it installed would carry over into later tests.
    RenderSystem::uninstall();
}
