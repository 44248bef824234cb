#pragma once
// The skeleton every word game stands on: a pass of questions that begins with an instruction
// voice-over, waits on sound lengths that end in named triggers, cancellable timed waits, the
// shuffle, Next and Play Again, and the phonics playback that plays a word part by part while its
// letters light up. A game derives from it, sets the fields its scene gives, and supplies its
// questions (SetQuestion), its reset and the word sound that ends a playback.
//
// Routines and asynchronous steps all run on the controller, so leaving the scene (or
// KillAllTasks) stops every one of them; a step that must survive an abort of the playback checks
// pPhonicsWordPlaying before it goes on.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Cancellation.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/io/Json.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "word_games/common/Phonics.h"

namespace wordgames {

class WordGameController : public engine::Behaviour {
public:
    // --- what the game reads and how a pass runs (names as the games spell them) ---
    engine::Json game_obj;    // the activity's node record
    engine::Json config_obj;  // the lesson configuration
    bool pRandomizeQuestions = true;
    int pMaxNumOfQues = 10;   // the game's cap until the rows are read
    int pNumOfQuestions = 0;
    std::vector<int> pQuestionsOrder;
    int pQuestionPtr = 0;
    bool pOKToClick = false;
    std::shared_ptr<engine::CancellationTokenSource> pCancelTokenSource;
    engine::Ref<engine::AudioSource> pAudioSrc;
    engine::AudioClipPtr pInstructionAudioClip;
    engine::Ref<engine::Camera> pCam;
    float pWorldScreenWidth = 0.0f;
    engine::Ref<engine::GameObject> ButtonNext;
    engine::Ref<engine::GameObject> ButtonPlayAgain;

    // --- phonics playback ---
    engine::Ref<engine::WorldText> pPhonicsWordText;
    // The current word's lists; which of them hold the hilites, part sounds and colours is the
    // game's (pHiliteList, pPartList, pColorList).
    std::vector<std::vector<std::string>> pPhonicsWordInfo;
    int pPhonicsPlayBackPtr = 0;
    std::vector<int> pCharIndices;
    bool pPhonicsWordPlaying = false;
    bool pPhonicsWordWaitClick = false;
    engine::Color32 pPhonicsWordColor{0, 0, 0, 255};
    PhonicsColors pPhonicsHighLightColors;
    engine::AudioClipPtr pCurrentAudioClip;

    // --- the buttons' handlers ---
    void NextOnClick();
    void PlayAgainOnClick();

    // --- skeleton operations ---
    // Starts a pass: the instruction plays (as the source's clip) and its end sets the first
    // question; the order is shuffled when pRandomizeQuestions is set.
    virtual void PrepareGame();
    // Play Again after the last question of the pass, otherwise Next.
    virtual void DecideNextMove();
    // Stops every routine of the controller and cancels the pending timed wait.
    void KillAllTasks();
    void RandomiseQuestions();
    // A routine that waits `length` seconds of scene time, then runs the trigger's reaction.
    engine::Routine WaitForSound(float length, std::string trigger);
    // A real-time wait bound to a token: `if (!co_await WaitSecondsAsync(1, t)) co_return;`.
    engine::DelayAwaiter WaitSecondsAsync(float seconds, engine::CancellationToken token);
    // Replaces pCancelTokenSource by a new source and gives its token.
    engine::CancellationToken newCancellationToken();

    // Phonics: plays the current word part by part from part 0.
    void ReadPhonicsWord();
    void AbortPhonicsPlayback();

    // The pass's sizes from the number of question rows: the cap lowered to the rows, the order
    // 0 .. rows - 1.
    void setQuestionRows(int rows, int cap);
    // The row of the current question, or -1 (with a log line) when the pass has none there.
    int currentRow() const;
    // Visible width in world units from the camera, kept in pWorldScreenWidth; a background
    // narrower than that is stretched across in x.
    void fitBackground(engine::SpriteRenderer* background);

    void onDestroy() override;

protected:
    // The question of pQuestionPtr: built, shown, its files loaded.
    virtual engine::Routine SetQuestion() = 0;
    // Clears a solved question's objects before Next or Play Again.
    virtual void ResetGame() = 0;
    // The sound that follows the last part of a playback (the answer word's own sound).
    virtual engine::AudioClipPtr phonicsWordSound() const = 0;
    // Reactions of WaitForSound: "instructionVO", "partVO" and "readWord"; any other name is
    // the game's, and one that nobody handles does nothing.
    virtual void onTrigger(const std::string& trigger);
    virtual void OnInstructionVOComplete();

    void startWaitForSound(float length, std::string trigger);
    void startSetQuestion();
    engine::Routine PlayPhonicsWord();
    engine::Routine LoadPartAudio(std::string path);
    // Lights characters of pPhonicsWordText in one colour and redraws it.
    void colorCharacters(const std::vector<int>& indices, engine::Color32 color);
    void playOnce(const engine::AudioClipPtr& clip);
    void stopAudio();

    // Lists of pPhonicsWordInfo (spot the word's order).
    int pHiliteList = 1, pPartList = 2, pColorList = 3;

private:
    const std::vector<std::string>& phonicsList(int which) const;
};

}  // namespace wordgames
