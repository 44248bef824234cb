/*
 * Runs a pass of questions as a chain of timed waits: PrepareGame starts the instruction and a
 * wait of its length, and the end of a wait calls onTrigger, which starts the next step.
 * pQuestionPtr is a place in pQuestionsOrder, and currentRow turns it into a row. Phonics playback
 * uses the same chain, with pPhonicsPlayBackPtr as the current part and pPhonicsWordPlaying as its
 * permission to go on. setQuestionRows has to come before PrepareGame, since an empty order has no
 * question to start.
 */
#include "word_games/common/WordGameController.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/input/Screen.h"
#include "word_games/common/GameAudio.h"
#include "word_games/common/LessonContent.h"
#include "word_games/common/Shuffle.h"

namespace wordgames {

void WordGameController::NextOnClick() {
    if (auto* next = ButtonNext.get()) next->setActive(false);
    // Runs before the pointer moves, so the reset still sees the solved question's place.
    ResetGame();
    pQuestionPtr += 1;
    startSetQuestion();
}

void WordGameController::PlayAgainOnClick() {
    if (auto* again = ButtonPlayAgain.get()) again->setActive(false);
    ResetGame();
    PrepareGame();
}

void WordGameController::PrepareGame() {
    if (auto* source = pAudioSrc.get()) playClip(source, pInstructionAudioClip);
    // Without an instruction clip the length is 0, and the trigger still comes to set the first
    // question.
    startWaitForSound(clipLength(pInstructionAudioClip), "instructionVO");
    pQuestionPtr = 0;
    if (pRandomizeQuestions) RandomiseQuestions();
}

void WordGameController::DecideNextMove() {
    // In a pass of 10 the last question has pointer 9, and 9 + 1 equals 10.
    bool last = pMaxNumOfQues == pQuestionPtr + 1;
    if (auto* again = ButtonPlayAgain.get(); again && last) again->setActive(true);
    if (auto* next = ButtonNext.get(); next && !last) next->setActive(true);
}

void WordGameController::KillAllTasks() {
    stopAllCoroutines();
    if (pCancelTokenSource) pCancelTokenSource->cancel();
    pCancelTokenSource.reset();
}

void WordGameController::RandomiseQuestions() { shuffleInPlace(pQuestionsOrder); }

engine::Routine WordGameController::WaitForSound(float length, std::string trigger) {
    co_await engine::seconds(length);
    if (!trigger.empty()) onTrigger(trigger);
}

engine::DelayAwaiter WordGameController::WaitSecondsAsync(float seconds, engine::CancellationToken token) {
    return engine::delay(seconds, std::move(token));
}

engine::CancellationToken WordGameController::newCancellationToken() {
    // One pending wait at a time: a new one replaces (and so abandons) the last.
    if (pCancelTokenSource) pCancelTokenSource->cancel();
    pCancelTokenSource = std::make_shared<engine::CancellationTokenSource>();
    return pCancelTokenSource->token();
}

void WordGameController::onTrigger(const std::string& trigger) {
    if (trigger == "instructionVO") {
        OnInstructionVOComplete();
    } else if (trigger == "partVO") {
        // The next part gets a fresh run of PlayPhonicsWord, which reads the raised pointer.
        pPhonicsPlayBackPtr += 1;
        startCoroutine(PlayPhonicsWord(), "PlayPhonicsWord");
    } else if (trigger == "readWord") {
        pPhonicsWordPlaying = false;
        DecideNextMove();
    }
}

void WordGameController::OnInstructionVOComplete() { startSetQuestion(); }

void WordGameController::startWaitForSound(float length, std::string trigger) {
    startCoroutine(WaitForSound(length, std::move(trigger)), "WaitForSound");
}

void WordGameController::startSetQuestion() {
    // Called for its range check and log line; the row itself is not needed here.
    if (currentRow() < 0) return;
    startCoroutine(SetQuestion(), "SetQuestion");
}

int WordGameController::currentRow() const {
    if (pQuestionPtr < 0 || pQuestionPtr >= pMaxNumOfQues ||
        pQuestionPtr >= static_cast<int>(pQuestionsOrder.size())) {
        engine::error("Word game: no question " + std::to_string(pQuestionPtr) + " in a pass of " +
                      std::to_string(pMaxNumOfQues));
        return -1;
    }
    return pQuestionsOrder[static_cast<std::size_t>(pQuestionPtr)];
}

void WordGameController::setQuestionRows(int rows, int cap) {
    pNumOfQuestions = rows;
    // With 25 rows and a cap of 10 the pass has 10 questions, but the order keeps all 25 rows, so
    // a shuffle can bring any of them into the first 10.
    pMaxNumOfQues = std::min(cap, rows);
    pQuestionsOrder = identityOrder(rows);
}

void WordGameController::fitBackground(engine::SpriteRenderer* background) {
    auto* cam = pCam.get();
    if (!cam) return;
    float h = static_cast<float>(engine::Screen::height());
    float w = static_cast<float>(engine::Screen::width());
    if (h <= 0.0f) return;
    // The orthographic size is half the visible height: size 5 on a 1600 by 800 screen gives 2 * 5
    // / 800 * 1600 = 20 units.
    pWorldScreenWidth = 2.0f * cam->orthographicSize() / h * w;
    if (!background || !background->sprite()) return;
    auto& t = background->transform();
    float b = background->sprite()->size().x * t.localScale().x;
    if (b > 0.0f && b < pWorldScreenWidth) {
        glm::vec3 s = t.localScale();
        t.setLocalScale({s.x * pWorldScreenWidth / b, 1.0f, s.z});
    }
}

void WordGameController::onDestroy() { KillAllTasks(); }

// --- phonics playback ---

const std::vector<std::string>& WordGameController::phonicsList(int which) const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::vector<std::string> none;
    if (which < 0 || which >= static_cast<int>(pPhonicsWordInfo.size())) return none;
    return pPhonicsWordInfo[static_cast<std::size_t>(which)];
}

void WordGameController::ReadPhonicsWord() {
    pPhonicsWordPlaying = true;
    pPhonicsWordWaitClick = false;
    pPhonicsPlayBackPtr = 0;
    startCoroutine(PlayPhonicsWord(), "PlayPhonicsWord");
}

// Stopping the routines also ends a running WaitForSound, so no "partVO" or "readWord" trigger
// follows. The lit letters get their colour back here because the stopped run can no longer do it.
// Other routines of the controller stop too.
void WordGameController::AbortPhonicsPlayback() {
    stopAllCoroutines();
    colorCharacters(pCharIndices, pPhonicsWordColor);
    pPhonicsWordPlaying = false;
}

// Handles one part, or the closing word. The list references are not used after the co_await, so a
// game may replace pPhonicsWordInfo while a part loads.
engine::Routine WordGameController::PlayPhonicsWord() {
    if (!pPhonicsWordPlaying) co_return;
    const auto& hilites = phonicsList(pHiliteList);
    const auto& parts = phonicsList(pPartList);
    const auto& colors = phonicsList(pColorList);
    const int p = pPhonicsPlayBackPtr;
    // The hilite list sets the number of parts: with 3 entries, pointers 0 to 2 light letters and
    // pointer 3 plays the whole word.
    if (p >= static_cast<int>(hilites.size())) {
        colorCharacters(pCharIndices, pPhonicsWordColor);
        stopAudio();
        auto word = phonicsWordSound();
        playOnce(word);
        startWaitForSound(clipLength(word), "readWord");
        co_return;
    }
    if (p >= 1) colorCharacters(pCharIndices, pPhonicsWordColor);
    auto lit = hiliteIndices(hilites[static_cast<std::size_t>(p)]);
    // An entry that cannot be read lights nothing, but the part's sound still plays and the
    // playback goes on.
    pCharIndices = lit ? *lit : std::vector<int>{};
    // Kept when the colour list is too short or names an unknown colour; the letters then do not
    // stand out.
    engine::Color32 color = pPhonicsWordColor;
    if (p < static_cast<int>(colors.size())) {
        auto it = pPhonicsHighLightColors.find(colors[static_cast<std::size_t>(p)]);
        if (it != pPhonicsHighLightColors.end()) color = it->second;
    }
    colorCharacters(pCharIndices, color);

    std::string path;
    // A missing or refused sound name leaves the path empty. No clip is loaded then, the wait
    // below is 0 seconds and the next part follows.
    if (p < static_cast<int>(parts.size())) path = partSoundPath(parts[static_cast<std::size_t>(p)]).value_or("");
    co_await LoadPartAudio(path);
    // An abort while the part loaded ends the playback here: no sound, no wait.
    if (!pPhonicsWordPlaying) co_return;
    startWaitForSound(clipLength(pCurrentAudioClip), "partVO");
}

engine::Routine WordGameController::LoadPartAudio(std::string path) {
    // Loaded into a local first, so pCurrentAudioClip keeps its old clip until the load ends; a
    // failed load then sets it to none.
    engine::AudioClipPtr clip;
    if (!path.empty()) co_await loadClip(path, &clip);
    pCurrentAudioClip = clip;
    if (!pPhonicsWordPlaying) co_return;
    // A one-shot plays over whatever sounds, so the previous one is cut off first.
    stopAudio();
    playOnce(clip);
}

void WordGameController::colorCharacters(const std::vector<int>& indices, engine::Color32 color) {
    auto* text = pPhonicsWordText.get();
    if (!text) return;
    const int count = text->characterCount();
    for (int i : indices)
        if (i >= 0 && i < count) text->setCharacterColor(i, color);
    text->updateVertexData();
}

void WordGameController::playOnce(const engine::AudioClipPtr& clip) { playOneShot(pAudioSrc.get(), clip); }

void WordGameController::stopAudio() { stopSounds(pAudioSrc.get()); }

}  // namespace wordgames
