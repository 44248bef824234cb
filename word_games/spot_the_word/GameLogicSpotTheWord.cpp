/*
 * Runs a picture choosing game in which a character jumps into one of three holes. Scene start
 * lays out the objects, reads and checks the lesson rows, and hands the rounds to the base
 * controller. For each question, SetQuestion() fills the three slots while a chain of coroutines
 * lowers the pipe, shows the pictures and drops Jorvo, after which taps count. A tap locks the
 * choice and starts the jump; its completion either repeats the drop or raises the pipe and reads
 * the word. The shuffled pOptionPointers ties slots to candidate rows, and pOKToClick and
 * pVOLoaded decide when taps and speakers are answered.
 */
#include "word_games/spot_the_word/GameLogicSpotTheWord.h"

#include "engine/anim/Tweens.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "word_games/common/ConfigKeys.h"
#include "word_games/common/GameAudio.h"
#include "word_games/common/LessonContent.h"
#include "word_games/common/ObjectNames.h"
#include "word_games/common/Pictures.h"
#include "word_games/common/Shuffle.h"

using namespace engine;
using wordgames::RequiredKeys;

Ref<GameLogicSpotTheWord> GameLogicSpotTheWord::instance;

namespace {
void setY(GameObject* g, float y) {
    if (!g) return;
    glm::vec3 p = g->transform().position();
    g->transform().setPosition({p.x, y, p.z});
}

// The drawn size of an object in world units (its sprite at its scale), or 0 when it draws nothing.
glm::vec2 drawnSize(GameObject* g) {
    if (!g) return glm::vec2(0.0f);
    // The size follows the scale of the parents too: a sprite of 2 by 3 units at a world scale of
    // 0.5 gives 1 by 1.5.
    if (auto* r = g->get<SpriteRenderer>(); r && r->sprite()) {
        glm::vec3 s = g->transform().lossyScale();
        return r->sprite()->size() * glm::vec2(s.x, s.y);
    }
    return glm::vec2(0.0f);
}

// Names a configuration entry for log messages, counting from zero: the third question is
// "question_list[2]".
std::string describeRow(const char* list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }
}  // namespace

void GameLogicSpotTheWord::awake() { instance = self<GameLogicSpotTheWord>(); }

void GameLogicSpotTheWord::start() {
    setUpScene();
    beginGame();
}

void GameLogicSpotTheWord::onDestroy() {
    // The jump sequence is stopped before the base class tears down, so it no longer moves Jorvo
    // or reports a finished jump.
    mySequence.kill();
    WordGameController::onDestroy();
    // The shared reference is cleared only when it still points here or is already empty. If
    // another controller has registered itself in the meantime, its entry stays.
    if (instance.get() == this || !instance) instance.reset();
}

// --- scene start ---

GameLogicSpotTheWord::GameLogicSpotTheWord() { pPhonicsHighLightColors = wordgames::standardPhonicsColors(); }

// Has to run before beginGame(), which records the hole positions as they are left here.
void GameLogicSpotTheWord::setUpScene() {
    if (auto* text = pWordPanelText.get()) pPhonicsWordText = text->get<WorldText>()->ref<WorldText>();
    if (!pAudioSrc)
        if (auto* source = gameObject().get<AudioSource>()) pAudioSrc = source->ref<AudioSource>();
    if (auto* cam = Camera::main()) pCam = cam->ref<Camera>();
    fitBackground(pBackground.get());

    // Narrow screens: the play area shrinks to the visible width, the outer manholes close in.
    if (auto* area = pGameAssetArea.get(); area && pWorldScreenWidth > 0.0f) {
        float a = area->worldWidth();
        if (a > pWorldScreenWidth) {
            // Half a unit of the visible width is kept free. With an area 20 wide and 16.5
            // visible, s is (16.5 - 0.5) / 20 = 0.8.
            float s = (pWorldScreenWidth - 0.5f) / a;
            auto shrink = [s](GameObject* g) {
                if (!g) return;
                glm::vec3 l = g->transform().localScale();
                g->transform().setLocalScale({l.x * s, l.y * s, 1.0f});
            };
            shrink(pJorvo.get());
            for (auto& m : pManHoles) shrink(m.get());
            for (auto& c : pCandidates) shrink(c.get());
            if (pManHoles[0] && pManHoles[2]) {
                // Measured after the shrinking, so the spacing fits the scaled holes: a hole drawn
                // 4 units wide puts the outer two at x -4.2 and 4.2.
                float h = drawnSize(pManHoles[0].get()).x + 0.2f;
                auto& t1 = pManHoles[0]->transform();
                auto& t3 = pManHoles[2]->transform();
                t1.setPosition({-h, t1.position().y, t1.position().z});
                t3.setPosition({h, t3.position().y, t3.position().z});
            }
        }
    }

    // Pictures stand on their manholes; each speaker sits at its manhole's top.
    float holeHeight = drawnSize(pManHoles[0].get()).y;
    for (int i = 0; i < 3; ++i) {
        auto* hole = pManHoles[static_cast<std::size_t>(i)].get();
        if (!hole) continue;
        glm::vec3 m = hole->transform().position();
        if (auto* c = pCandidates[static_cast<std::size_t>(i)].get())
            c->transform().setPosition({m.x, m.y + 0.2f + holeHeight * 0.5f, m.z});
        if (auto* sp = pSpeakers[static_cast<std::size_t>(i)].get())
            sp->transform().setPosition({m.x, m.y + holeHeight, sp->transform().position().z});
    }

    // The slots stay hidden until ShowJorvo() reveals them, once the pipe has come down.
    setCandidatesShown(false);
    setSpeakersShown(false);
    for (auto* b : {ButtonNext.get(), ButtonPlayAgain.get(), pWordPanel.get(), pToggleWord_0.get()})
        if (b) b->setActive(false);
    pOptionPointers = {0, 1, 2};
}

// Everything SetQuestion() reads must be in place before PrepareGame() is called at the end. A
// configuration that fails the check leaves the scene as setUpScene() made it.
void GameLogicSpotTheWord::beginGame() {
    if (!loadConfigFile()) {
        engine::error("Spot the word does not begin: the lesson configuration cannot make a question");
        return;
    }
    pHolesPosition.clear();
    // A missing manhole still gets an entry, so that the index in this list stays the slot number
    // JumpInHole2() uses.
    for (auto& m : pManHoles) pHolesPosition.push_back(m ? m->transform().position() : glm::vec3(0.0f));
    // These are the raised places: LowerPipe() brings the pipe from 8 to 5 and HidePipe() returns
    // it to 8. Jorvo's place is recorded after the move to 7, since tryAgain() and ResetGame() put
    // him back there.
    setY(pQuestionPipe.get(), 8.0f);
    setY(pJorvo.get(), 7.0f);
    if (pJorvo) pJorvoPosition = pJorvo->transform().position();
    setQuestionRows(static_cast<int>(pWordList.size()), kQuestionCap);
    pDistractorAvailable = wordgames::identityOrder(static_cast<int>(pDistractorList.size()));
    pGameReady = true;
    PrepareGame();
}

// Checks the whole lesson before the first question, so a bad entry stops the game at its start
// and not in the middle of a round. Both lists are emptied first; after a false return they may be
// partly filled and are not to be played.
bool GameLogicSpotTheWord::loadConfigFile() {
    pWordList.clear();
    pDistractorList.clear();
    const Json* node = wordgames::currentGameObject();
    if (!node) {
        engine::error("Spot the word: no activity was handed over");
        return false;
    }
    game_obj = *node;
    const Json* lessonValue = jsonMember(game_obj, "parent_node_id");
    const Json* activityValue = jsonMember(game_obj, "id");
    auto lesson = lessonValue ? wordgames::nodeId(*lessonValue) : std::nullopt;
    auto activity = activityValue ? wordgames::nodeId(*activityValue) : std::nullopt;
    if (!lesson || !activity) {
        engine::error("Spot the word: the activity's node has no \"id\" or \"parent_node_id\"");
        return false;
    }
    if (!wordgames::readLessonConfig(*lesson)) {
        engine::error("Spot the word: no readable config.json for lesson " + std::to_string(*lesson));
        return false;
    }
    if (const Json* cfg = wordgames::lessonConfig()) config_obj = *cfg;
    const Json* custom = wordgames::gameCustomConfig(*activity);
    if (!custom) {
        engine::error("Spot the word: activity " + std::to_string(*activity) + " has no \"custom_config\"");
        return false;
    }

    RequiredKeys settings(*custom, "custom_config");
    pRandomizeQuestions = settings.flag("randomizeQuestion");
    const Json& questions = settings.array("question_list");
    const Json& distractors = settings.array("distractors");
    if (!settings.ok()) return false;

    for (std::size_t i = 0; i < questions.size(); ++i) {
        // The keys of an entry are all asked for first and ok() is tested once afterwards, before
        // any of the values is used.
        RequiredKeys q(questions[i], describeRow("question_list", i));
        std::string family = q.text("family");
        std::string familyAudio = q.text("familyAudio");
        long long wordId = q.integer("word_id");
        std::string word = q.text("word");
        std::string pic = q.text("pic");
        std::string audio = q.text("audio");
        std::string hilite = q.text("hilite");
        std::string partVOs = q.text("partVOs");
        std::string colors = q.text("hiliteColors");
        if (!q.ok()) return false;
        auto familySound = wordgames::partSoundPath(familyAudio);
        auto wordSound = wordgames::wordFilePath(*lesson, wordId, audio);
        auto wordPicture = wordgames::wordFilePath(*lesson, wordId, pic);
        if (!familySound || !wordSound || !wordPicture) return false;

        // The playback walks the three lists side by side: they must pair up, entry for entry.
        auto hilites = wordgames::splitList(hilite);
        auto parts = wordgames::splitList(partVOs);
        auto names = wordgames::splitList(colors);
        std::string where = describeRow("question_list", i);
        // For example, three hilite entries need three part sounds and three colours; a list of
        // two colours rejects the lesson.
        if (hilites.size() != parts.size() || hilites.size() != names.size()) {
            engine::error("Word game configuration: " + where + " has " + std::to_string(hilites.size()) +
                          " hilite entries, " + std::to_string(parts.size()) + " part sounds and " +
                          std::to_string(names.size()) + " colours");
            return false;
        }
        for (std::size_t k = 0; k < hilites.size(); ++k) {
            if (!wordgames::hiliteIndices(hilites[k])) {
                engine::error("Word game configuration: " + where + " hilite entry \"" + hilites[k] + "\" is not an index, range or list");
                return false;
            }
            if (!pPhonicsHighLightColors.count(names[k])) {
                engine::error("Word game configuration: " + where + " colour \"" + names[k] + "\" is not one of this game's");
                return false;
            }
            // The path is only tested here. The row keeps the unsplit lists, which SetQuestion()
            // splits again for the playback.
            if (!wordgames::partSoundPath(parts[k])) return false;
        }
        // The order of the fields is fixed: SetQuestion() reads them by position, with the word at
        // 2, its sound at 3 and its picture at 4.
        pWordList.push_back({family, *familySound, word, *wordSound, *wordPicture, hilite, partVOs, colors});
    }

    for (std::size_t i = 0; i < distractors.size(); ++i) {
        RequiredKeys d(distractors[i], describeRow("distractors", i));
        long long wordId = d.integer("word_id");
        std::string word = d.text("word");
        std::string pic = d.text("pic");
        std::string audio = d.text("audio");
        if (!d.ok()) return false;
        auto sound = wordgames::wordFilePath(*lesson, wordId, audio);
        auto picture = wordgames::wordFilePath(*lesson, wordId, pic);
        if (!sound || !picture) return false;
        pDistractorList.push_back({word, *sound, *picture});
    }

    if (pWordList.empty()) {
        engine::error("Spot the word: \"question_list\" is empty");
        return false;
    }
    // SetQuestion() takes the first two entries of the shuffled distractor order without a check
    // of its own, so fewer than two must not get through.
    if (pDistractorList.size() < 2) {
        engine::error("Spot the word: a question needs two distractors; \"distractors\" has " +
                      std::to_string(pDistractorList.size()));
        return false;
    }
    return true;
}

// --- a question ---

Routine GameLogicSpotTheWord::SetQuestion() {
    // A row outside the list ends the coroutine before any state of the question is changed.
    int r = currentRow();
    if (r < 0 || r >= static_cast<int>(pWordList.size())) co_return;
    pVOLoaded = false;
    RandomiseDistractors();

    // A copy, so the row stays valid across the loads awaited below.
    const std::vector<std::string> row = pWordList[static_cast<std::size_t>(r)];
    // The answer has to be row 0, because onJumpComplete() recognises it by that number. The
    // distractors are the first two of the freshly shuffled order, so they are two different
    // entries of the list.
    pQuesionList = {{row[2], row[3], row[4]},
                    pDistractorList[static_cast<std::size_t>(pDistractorAvailable[0])],
                    pDistractorList[static_cast<std::size_t>(pDistractorAvailable[1])]};
    pPhonicsWordInfo = {{row[0], row[1]}, wordgames::splitList(row[5]), wordgames::splitList(row[6]),
                        wordgames::splitList(row[7])};
    pQuestionAudios.clear();

    // The pipe comes down while the pictures and sounds are still loading, so the speakers can
    // appear before all clips have arrived. SpeakerOnClick() and onPointerHit() therefore check
    // the length of pQuestionAudios.
    startCoroutine(LowerPipe(), "LowerPipe");

    RandomiseOptions();
    for (int s = 0; s < pNumOfOptions; ++s) {
        // The slot is looked up through the shuffled pointers. With {2, 0, 1}, slot 0 shows
        // distractor row 2, slot 1 the answer and slot 2 distractor row 1.
        const std::vector<std::string> candidate = pQuesionList[static_cast<std::size_t>(pOptionPointers[static_cast<std::size_t>(s)])];
        if (auto* pic = slotChild(s, "PicHolder")) {
            if (auto* r = pic->get<SpriteRenderer>()) r->setSprite(wordgames::loadPicture(candidate[2]));
            pic->transform().setLocalScale({0.8f, 0.8f, 1.0f});
            pic->setActive(true);
        }
        if (auto* label = slotChild(s, "OptionText")) {
            if (auto* t = label->get<WorldText>()) t->setText(candidate[0]);
            label->setActive(pShowWords);
        }
        AudioClipPtr clip;
        co_await wordgames::loadClip(candidate[1], &clip);
        // The clip is added even when it did not load, which keeps slot numbers and list positions
        // equal and the family sound at index 3.
        pQuestionAudios.push_back(clip);
    }

    AudioClipPtr familyClip;
    co_await wordgames::loadClip(row[1], &familyClip);
    pQuestionAudios.push_back(familyClip);
    playSound(familyClip);
    if (auto* t = pPhonicsWordText.get()) t->setText(row[2]);
    if (auto* pipe = pQuestionPipe.get())
        if (auto* q = pipe->find("QuestionText"))
            if (auto* t = q->get<WorldText>()) t->setText(row[0]);
}

Routine GameLogicSpotTheWord::LowerPipe() {
    playSound(pPipeClip);
    if (auto* pipe = pQuestionPipe.get()) {
        Tween t = tween::moveY(pipe->transform(), 5.0f, 1.0f);
        co_await t.waitForCompletion();
    }
    // Reached only after the pipe's move has ended, so the pictures and speakers appear with the
    // pipe in place. Without a pipe it follows at once.
    ShowJorvo();
}

// Used for a new question and again after a wrong choice; either way Jorvo must already be at his
// raised place, since the drop starts from where he is.
void GameLogicSpotTheWord::ShowJorvo() {
    startCoroutine(DropJorvo(), "DropJorvo");
    setCandidatesShown(true);
    setSpeakersShown(true);
    pVOLoaded = true;
}

Routine GameLogicSpotTheWord::DropJorvo() {
    playSound(pJorvoDroppedClip);
    auto* jorvo = pJorvo.get();
    auto* area = pGameAssetArea.get();
    if (jorvo && area) {
        Tween t = tween::moveY(jorvo->transform(), area->transform().position().y, 0.8f);
        co_await t.waitForCompletion();
    }
    // Choices are accepted from here on, after the 0.8 second fall, so a tap cannot start a jump
    // while the drop is still moving him.
    pOKToClick = true;
}

// --- the child's choice ---

void GameLogicSpotTheWord::update() {
    auto* cam = pCam.get();
    if (!cam) return;
    // A touch is needed in either case, because the position is read from touch 0; a mouse press
    // without one is ignored.
    if (!(Input::getMouseButtonDown(0) || Input::touchCount() == 1) || Input::touchCount() < 1) return;
    Touch touch = Input::getTouch(0);
    // Only the first frame of a touch counts, so a finger held down does not choose again and
    // again.
    if (touch.phase != TouchPhase::Began) return;
    // A tap on a control (a speaker, a toggle, Next) belongs to the control, not to what lies under it.
    if (GameObject* top = EventSystem::topmostAt(touch.position); top && top->getInParent<Canvas>()) return;
    ScreenHit2D hit = Physics2D::topmostAtScreen(cam->view(), touch.position);
    if (hit.collider) onPointerHit(hit.collider->gameObject().name());
}

void GameLogicSpotTheWord::onPointerHit(const std::string& name) {
    // The pipe and the word panel are handled before the pOKToClick test, so they can answer while
    // choices are locked.
    if (name == "Pipe1") {
        if (pQuestionAudios.size() > 3) playSound(pQuestionAudios[3]);
        return;
    }
    if (name == "wordPanel") {
        if (pPhonicsWordWaitClick) ReadPhonicsWord();
        return;
    }
    if (!pOKToClick) return;
    // Picture names carry the slot counted from 0, unlike the speakers, which count from 1.
    auto slot = wordgames::nameIndex(name);
    if (!slot || *slot < 0 || *slot >= pNumOfOptions) return;
    pOptionClicked = *slot;
    // Locked before the jump starts, so a second tap on the way cannot change pOptionClicked.
    // DropJorvo() opens it again.
    pOKToClick = false;
    if (*slot == 0) JorvoJumpLeft();
    else if (*slot == 1) JorvoJumpFront();
    else JorvoJumpRight();
    JumpInHole2(*slot);
}

void GameLogicSpotTheWord::JorvoJumpLeft() {
    if (auto* a = pJorvoAnumator.get()) a->setTrigger("JumpLeft");
}
void GameLogicSpotTheWord::JorvoJumpFront() {
    if (auto* a = pJorvoAnumator.get()) a->setTrigger("JumpFront");
}
void GameLogicSpotTheWord::JorvoJumpRight() {
    if (auto* a = pJorvoAnumator.get()) a->setTrigger("JumpRight");
}

void GameLogicSpotTheWord::JumpInHole2(int slot) {
    playSound(pJorvoJumpClip);
    auto* jorvo = pJorvo.get();
    if (!jorvo || slot >= static_cast<int>(pHolesPosition.size())) return;
    auto& t = jorvo->transform();
    glm::vec3 hole = pHolesPosition[static_cast<std::size_t>(slot)];
    mySequence = tween::sequence();
    // The sideways and vertical moves run together, 0.5 and 0.6 seconds; then Jorvo sinks to y -10
    // in another 0.5. The answer is judged when the sequence completes, about 1.1 seconds after
    // the tap.
    mySequence.append(tween::moveX(t, hole.x, 0.5f).setEase(Ease::OutQuad))
        .join(tween::moveY(t, hole.y, 0.6f).setEase(Ease::InQuad))
        .append(tween::moveY(t, -10.0f, 0.5f))
        .setLink(*this)
        .onComplete([self = self<GameLogicSpotTheWord>()] {
            if (auto* game = self.get()) game->onJumpComplete();
        });
}

void GameLogicSpotTheWord::onJumpComplete() {
    if (pOptionClicked < 0 || pOptionClicked >= pNumOfOptions) return;
    // Pointer 0 marks the answer. With pointers {2, 0, 1} slot 1 is right, while slots 0 and 2
    // lead to tryAgain().
    if (pOptionPointers[static_cast<std::size_t>(pOptionClicked)] != 0) {
        playSound(pWrongClip);
        if (auto* jorvo = pJorvo.get()) jorvo->setActive(false);
        startCoroutine(tryAgain(), "tryAgain");
        return;
    }
    playSound(pCorrectClip);
    if (auto* hole = pManHoles[static_cast<std::size_t>(pOptionClicked)].get())
        if (auto* a = hole->get<Animator>()) a->setTrigger("manHoleCorrect");
    ShowPhonicsWord();
}

Routine GameLogicSpotTheWord::tryAgain() {
    CancellationToken token = newCancellationToken();
    // A false result means the wait was cut short; Jorvo is then left as he is and no new drop
    // begins.
    bool waited = co_await WaitSecondsAsync(1.0f, token);
    if (!waited) co_return;
    if (auto* jorvo = pJorvo.get()) {
        // Moved while still hidden, so he does not show up at the bottom of the hole before the
        // next drop. The question and the order of the pictures stay the same.
        jorvo->transform().setPosition(pJorvoPosition);
        jorvo->setActive(true);
    }
    ShowJorvo();
}

void GameLogicSpotTheWord::ShowPhonicsWord() { startCoroutine(HidePipe(), "HidePipe"); }

Routine GameLogicSpotTheWord::HidePipe() {
    if (auto* panel = pWordPanel.get()) panel->setActive(true);
    playSound(pPipeClip);
    if (auto* pipe = pQuestionPipe.get()) {
        Tween t = tween::moveY(pipe->transform(), 8.0f, 1.0f);
        co_await t.waitForCompletion();
    }
    // The reading starts after the pipe has gone up, which keeps the pipe sound and the move ahead
    // of the word parts.
    ReadPhonicsWord();
}

// Returns the sound of the slot tapped last. After a right choice that slot holds the answer, so
// no separate index is needed; it gives null before the first choice or when the list is too
// short.
AudioClipPtr GameLogicSpotTheWord::phonicsWordSound() const {
    if (pOptionClicked < 0 || pOptionClicked >= static_cast<int>(pQuestionAudios.size())) return nullptr;
    return pQuestionAudios[static_cast<std::size_t>(pOptionClicked)];
}

void GameLogicSpotTheWord::DecideNextMove() {
    // From now on a tap on the word panel reads the word again, until ResetGame() withdraws it.
    pPhonicsWordWaitClick = true;
    WordGameController::DecideNextMove();
}

void GameLogicSpotTheWord::ResetGame() {
    // A reading still under way is stopped before the panel and the labels it belongs to are
    // cleared.
    if (pPhonicsWordPlaying) AbortPhonicsPlayback();
    pPhonicsWordWaitClick = false;
    if (auto* a = pJorvoAnumator.get()) a->setTrigger("BackToIdle");
    if (auto* jorvo = pJorvo.get()) {
        jorvo->transform().setPosition(pJorvoPosition);
        jorvo->setActive(true);
    }
    // pOptionClicked still holds the last choice, which names the manhole whose animation has to
    // go back. Before any choice it is -1 and nothing is reset.
    if (pOptionClicked >= 0 && pOptionClicked < pNumOfOptions)
        if (auto* hole = pManHoles[static_cast<std::size_t>(pOptionClicked)].get())
            if (auto* a = hole->get<Animator>()) a->setTrigger("manHoleReset");
    if (auto* panel = pWordPanel.get()) panel->setActive(false);
    for (int s = 0; s < pNumOfOptions; ++s) {
        if (auto* pic = slotChild(s, "PicHolder")) pic->setActive(false);
        if (auto* label = slotChild(s, "OptionText")) {
            if (auto* t = label->get<WorldText>()) t->setText("");
            label->setActive(false);
        }
    }
    setSpeakersShown(false);
}

// --- speakers and word toggles ---

void GameLogicSpotTheWord::SpeakerOnClick(GameObject& button) {
    if (!pVOLoaded) return;
    auto n = wordgames::nameIndex(button.name());
    // Speaker names count from 1 and the sounds from 0: speaker 2 plays entry 1. The family sound
    // at index 3 cannot be reached from here.
    if (!n || *n < 1 || *n > pNumOfOptions) return;
    if (*n - 1 < static_cast<int>(pQuestionAudios.size())) playSound(pQuestionAudios[static_cast<std::size_t>(*n - 1)]);
}

void GameLogicSpotTheWord::ToggleWordOnClick(GameObject& button) {
    // Index 1 is the button that shows the words; any other name, or one without an index, hides
    // them. The choice is kept in pShowWords, so SetQuestion() applies it to the next labels as
    // well.
    bool state = wordgames::nameIndex(button.name()) == 1;
    pShowWords = state;
    // The two toggles swap places: while the words are shown only the hiding one is active, and
    // the other way round.
    if (auto* hide = pToggleWord_0.get()) hide->setActive(state);
    if (auto* show = pToggleWord_1.get()) show->setActive(!state);
    showHideWords(state);
}

void GameLogicSpotTheWord::showHideWords(bool state) {
    for (int s = 0; s < pNumOfOptions; ++s)
        if (auto* label = slotChild(s, "OptionText")) label->setActive(state);
}

// --- small helpers ---

void GameLogicSpotTheWord::RandomiseOptions() { wordgames::shuffleInPlace(pOptionPointers); }

// Shuffles the indices and leaves pDistractorList alone; the first two entries become the next
// question's distractors.
void GameLogicSpotTheWord::RandomiseDistractors() { wordgames::shuffleInPlace(pDistractorAvailable); }

void GameLogicSpotTheWord::setCandidatesShown(bool shown) {
    for (auto& c : pCandidates)
        if (c) c->setActive(shown);
}

void GameLogicSpotTheWord::setSpeakersShown(bool shown) {
    for (auto& s : pSpeakers)
        if (s) s->setActive(shown);
}

// Gives null for a slot outside 0 to 2, a missing candidate or a child that is not found, so
// callers test the result before use.
GameObject* GameLogicSpotTheWord::slotChild(int slot, const std::string& name) const {
    if (slot < 0 || slot >= 3) return nullptr;
    auto* c = pCandidates[static_cast<std::size_t>(slot)].get();
    return c ? c->find(name) : nullptr;
}

void GameLogicSpotTheWord::playSound(const AudioClipPtr& clip) { playOnce(clip); }
