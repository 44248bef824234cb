/*
 * Builds the whole scene in code and connects it to its game logic. The builder makes the camera
 * and world objects first, then the canvas buttons, and last the logic component, whose fields
 * need references to everything before it. Small helpers make the repeated parts: sprites, world
 * text, manholes and cards. Click handlers are attached at the end and forward to the logic
 * through references they check on each click. Registration only hands the builder to the scene
 * manager under the scene's name.
 */
#include "word_games/spot_the_word/SpotTheWordScene.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "word_games/common/GameArea.h"
#include "word_games/common/WordGameUi.h"
#include "word_games/spot_the_word/GameLogicSpotTheWord.h"
#include "word_games/spot_the_word/SpotTheWordAnimations.h"

using namespace engine;

namespace {

// Drawing order, back to front. Jorvo starts inside the pipe and is drawn behind it, so he seems
// to drop out of it; the word panel goes over everything in the world.
enum Order {
    kBackground = -100,
    kHole = 0,
    kHoleGlow = 1,
    kCard = 5,
    kPicture = 6,
    kCardWord = 7,
    // Above the three card layers, so a card standing over the hole cannot cover the sparkle.
    kHoleSparkle = 8,
    kJorvo = 9,
    kPipe = 10,
    kPipeText = 11,
    kPanel = 30,
    kPanelText = 31,
};

// Where the manholes lie on the road, and the play area Jorvo lands in.
constexpr float kHoleY = -4.0f;
constexpr float kHoleX = 5.6f;
// Taken as a full width and height around this centre, the area runs from -8.8 to 8.8 across and
// from -2.75 to 6.85 up, so its lower edge stays above the manholes at -4.
constexpr glm::vec3 kAreaCentre{0.0f, 2.05f, 0.0f};
constexpr glm::vec2 kAreaSize{17.6f, 9.6f};
// The speaker sits on its manhole's rim and the card stands above it, so a tap on the speaker
// never lands on the picture.
constexpr float kSpeakerSize = 1.2f;
constexpr float kCardLift = 1.15f;  // from the candidate's origin to the card's bottom edge
constexpr float kJorvoScale = 0.9f;

const Color kInk{0.11f, 0.21f, 0.34f};  // text on light cards

SpritePtr art(const char* name) { return wordgames::gameSprite(std::string("SpotTheWord/") + name); }
AudioClipPtr sound(const char* name) { return Resources::loadAudioClip(std::string("WordGames/SpotTheWord/") + name); }

SpriteRenderer& sprite(GameObject& g, const char* picture, int order) {
    auto& r = g.add<SpriteRenderer>();
    r.setSprite(art(picture));
    r.setSortingOrder(order);
    return r;
}

WorldText& worldText(GameObject& g, float size, const Color& color, int order, glm::vec2 box) {
    auto& t = g.add<WorldText>();
    t.setFontSize(size);
    t.setColor(color);
    t.setAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle);
    t.setRectSize(box);
    // Without wrapping, a long word stays on one line instead of breaking inside its box.
    t.setWrap(false);
    t.setSortingOrder(order);
    return t;
}

GameObject& manhole(Scene& scene, int i, float x) {
    // Manhole names count from 1 while the index counts from 0, so index 0 is ManHole1. The cards
    // keep the zero-based number in their names.
    auto& hole = scene.create("ManHole" + std::to_string(i + 1));
    hole.transform().setPosition({x, kHoleY, 0.0f});
    sprite(hole, "manhole", kHole);
    auto& glow = hole.createChild("Glow");
    sprite(glow, "manhole_glow", kHoleGlow);
    // Glow and Sparkle start hidden, the same state the Closed clip sets.
    glow.setActive(false);
    auto& sparkle = hole.createChild("Sparkle");
    sprite(sparkle, "sparkle", kHoleSparkle);
    sparkle.transform().setLocalPosition({0.0f, 0.5f, 0.0f});
    sparkle.setActive(false);
    // The curve paths "Glow" and "Sparkle" are relative to this object, so renaming either child
    // would detach it from its animation.
    hole.add<Animator>(spot_the_word::manholeAnimator());
    return hole;
}

// A picture card standing above its manhole and speaker (the card is 2.4 by 2.8 world units). The
// card is drawn by the candidate itself, pivoted below the picture, so the object's bounds are
// the card: a tap on the candidate by name lands on the card, not on the speaker under it.
GameObject& candidate(Scene& scene, int slot) {
    auto& c = scene.create("Option_" + std::to_string(slot));
    auto& box = c.add<BoxCollider2D>(glm::vec2(2.4f, 2.8f));
    // The offset is the box's centre: 1.15 + 1.4 = 2.55, so the 2.8 high box runs from 1.15 to
    // 3.95 and starts at the card's bottom edge.
    box.setOffset({0.0f, kCardLift + 1.4f});
    // If the card picture is not available, the candidate still gets its tap box, picture holder
    // and word, just no card behind them.
    if (auto card = art("card")) {
        // A second sprite over the same texture area, differing only in its pivot. The pivot is a
        // fraction of the picture's height, so the lift is turned into pixels and divided by that
        // height: at 100 pixels per unit and 280 pixels high, -1.15 * 100 / 280 is about -0.41,
        // which is below the bottom edge.
        auto lifted = Sprite::create(card->texture(), card->rect(),
                                     {0.5f, -kCardLift * card->pixelsPerUnit() / card->rect().height},
                                     card->pixelsPerUnit());
        auto& r = c.add<SpriteRenderer>();
        r.setSprite(lifted);
        r.setSortingOrder(kCard);
    }
    auto& pic = c.createChild("PicHolder");
    pic.transform().setLocalPosition({0.0f, kCardLift + 1.75f, 0.0f});
    pic.add<SpriteRenderer>().setSortingOrder(kPicture);
    pic.setActive(false);
    auto& word = c.createChild("OptionText");
    // The word's box is 0.5 high and centred 0.43 above the card's edge, so it fills the strip
    // from 0.18 to 0.68, below the picture's centre at 1.75.
    word.transform().setLocalPosition({0.0f, kCardLift + 0.43f, 0.0f});
    worldText(word, 5.0f, kInk, kCardWord, {2.2f, 0.5f});
    word.setActive(false);
    return c;
}

void buildSpotTheWord(Scene& scene) {
    auto& camObj = scene.create("Main Camera");
    camObj.setTag("MainCamera");
    auto& cam = camObj.add<Camera>();
    cam.setOrthographic(true);
    // This is half the visible height, so the view spans -5.4 to 5.4 and the pipe at 8 and Jorvo
    // at 7 begin out of sight.
    cam.setOrthographicSize(5.4f);
    cam.setBackgroundColor(Color(0.56f, 0.83f, 1.0f));
    camObj.transform().setLocalPosition({0, 0, -10});

    auto& background = scene.create("Background");
    auto& backgroundRenderer = sprite(background, "background", kBackground);

    auto& area = scene.create("GameAssetArea");
    area.transform().setPosition(kAreaCentre);
    auto& gameArea = area.add<wordgames::GameArea>(kAreaSize);

    std::array<GameObject*, 3> holes{};
    std::array<GameObject*, 3> cards{};
    const float xs[3] = {-kHoleX, 0.0f, kHoleX};
    for (int i = 0; i < 3; ++i) {
        // The same index ties a hole to its card and, further down, to its speaker. Holes are
        // placed on the road here, while the cards are given no position in this function.
        holes[static_cast<std::size_t>(i)] = &manhole(scene, i, xs[i]);
        cards[static_cast<std::size_t>(i)] = &candidate(scene, i);
    }

    // The pipe waits above the screen; its sign shows the family.
    auto& pipe = scene.create("Pipe1");
    pipe.transform().setPosition({0.0f, 8.0f, 0.0f});
    auto& pipeRenderer = sprite(pipe, "pipe", kPipe);
    // In the pipe's own space the box runs from -1.8 to 0.1 in height. With the pipe at 8 that is
    // 6.2 to 8.1, which encloses Jorvo's starting point at 7.
    pipe.add<BoxCollider2D>().fitTo(Rect{-1.8f, -1.8f, 3.6f, 1.9f});
    auto& question = pipe.createChild("QuestionText");
    question.transform().setLocalPosition({0.0f, -0.78f, 0.0f});
    worldText(question, 14.0f, Color(0.24f, 0.17f, 0.55f), kPipeText, {3.0f, 1.6f});
    (void)pipeRenderer;

    auto& jorvo = scene.create("Jorvo");
    // Jorvo is a scene object of his own and not a child of the pipe, so moving the pipe does not
    // carry him along.
    jorvo.transform().setPosition({0.0f, 7.0f, 0.0f});
    // The size goes on the root because the clips overwrite the scale of Poses. Set there, it
    // would be lost as soon as a clip plays.
    jorvo.transform().setLocalScale({kJorvoScale, kJorvoScale, 1.0f});
    auto& poses = jorvo.createChild("Poses");
    auto& idle = poses.createChild("IdlePose");
    sprite(idle, "jorvo_idle", kJorvo);
    auto& jump = poses.createChild("JumpPose");
    sprite(jump, "jorvo_jump", kJorvo);
    // Matches the Idle state, so both poses are not drawn together before the animator first runs.
    jump.setActive(false);
    auto& jorvoAnimator = jorvo.add<Animator>(spot_the_word::jorvoAnimator());

    auto& panel = scene.create("wordPanel");
    panel.transform().setPosition({0.0f, 3.9f, 0.0f});
    sprite(panel, "word_panel", kPanel);
    panel.add<BoxCollider2D>(glm::vec2(6.4f, 2.4f));
    auto& panelText = panel.createChild("WordPanelText");
    // The text box is 0.2 smaller than the panel's tap box on every side, which leaves a margin
    // around the word.
    worldText(panelText, 17.0f, Color::black(), kPanelText, {6.0f, 2.0f});

    std::array<GameObject*, 3> speakers{};
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i + 1);
        speakers[static_cast<std::size_t>(i)] = &wordgames::worldPictureButton(
            scene, "Speaker" + n, "Speaker_" + n, art("speaker"), glm::vec2(kSpeakerSize), glm::vec2(0.0f));
    }

    UiFactory::eventSystem(scene);
    auto& canvas = UiFactory::canvas(scene, "Canvas").gameObject();
    wordgames::addBackButton(canvas);
    // Next and Play Again share one place and size, as do the two word toggles below, so showing
    // both of a pair at once would stack them.
    auto& next = wordgames::pictureButton(canvas, "ButtonNext", art("next"), {800, 60}, {220, 220});
    auto& again = wordgames::pictureButton(canvas, "ButtonPlayAgain", art("play_again"), {800, 60}, {220, 220});
    auto& showWords = wordgames::pictureButton(canvas, "ToggleWord_1", art("words_show"), {820, 430}, {150, 150});
    auto& hideWords = wordgames::pictureButton(canvas, "ToggleWord_0", art("words_hide"), {820, 430}, {150, 150});

    auto& root = scene.create("SpotTheWord");
    auto& source = root.add<AudioSource>();
    // Nothing sounds when the scene opens until the source is told to play.
    source.playOnAwake = false;
    auto& game = root.add<GameLogicSpotTheWord>();
    game.pAudioSrc = source.ref<AudioSource>();
    game.pQuestionPipe = pipe.ref();
    game.pJorvo = jorvo.ref();
    game.pJorvoAnumator = jorvoAnimator.ref<Animator>();
    // Slot i means the same column in all three arrays: slot 2 holds ManHole3, Option_2 and the
    // third speaker.
    for (std::size_t i = 0; i < 3; ++i) {
        game.pManHoles[i] = holes[i]->ref();
        game.pCandidates[i] = cards[i]->ref();
        game.pSpeakers[i] = speakers[i]->ref();
    }
    game.pToggleWord_1 = showWords.gameObject().ref();
    game.pToggleWord_0 = hideWords.gameObject().ref();
    game.pWordPanel = panel.ref();
    game.pWordPanelText = panelText.ref();
    game.pGameAssetArea = gameArea.ref<wordgames::GameArea>();
    game.pBackground = backgroundRenderer.ref<SpriteRenderer>();
    game.ButtonNext = next.gameObject().ref();
    game.ButtonPlayAgain = again.gameObject().ref();
    game.pInstructionAudioClip = sound("instruction");
    game.pJorvoDroppedClip = sound("drop");
    game.pJorvoJumpClip = sound("jump");
    game.pCorrectClip = sound("correct");
    game.pWrongClip = sound("wrong");
    game.pPipeClip = sound("pipe");

    // The handlers capture this reference and not a raw pointer, and each tests it at click time,
    // so a click does nothing once the logic is gone.
    auto logic = game.ref<GameLogicSpotTheWord>();
    next.onClick.add([logic] {
        if (auto* g = logic.get()) g->NextOnClick();
    });
    again.onClick.add([logic] {
        if (auto* g = logic.get()) g->PlayAgainOnClick();
    });
    for (auto* holder : speakers) {
        // The speaker array holds the outer objects, and the Button is expected on the first
        // child. Neither lookup is checked, so a change to that layout would break here.
        GameObject* button = holder->child(0);
        // Each handler passes its own button along, which lets one method serve all three
        // speakers.
        button->get<Button>()->onClick.add([logic, b = button->ref()] {
            if (auto* g = logic.get(); g && b) g->SpeakerOnClick(*b.get());
        });
    }
    // Both toggles call the same method, and the object passed in tells it which one was pressed.
    for (Button* toggle : {&showWords, &hideWords}) {
        toggle->onClick.add([logic, b = toggle->gameObject().ref()] {
            if (auto* g = logic.get(); g && b) g->ToggleWordOnClick(*b.get());
        });
    }
}

}  // namespace

// Nothing is created at this point, since only the function is handed over. This has to run before
// the scene is requested by name.
void registerSpotTheWord() { SceneManager::registerScene(kSpotTheWordScene, buildSpotTheWord); }
