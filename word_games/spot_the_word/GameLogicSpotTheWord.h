#pragma once
// Spot the word: a pipe comes down with a word family on it and its sound; three pictures stand
// over three manholes and one of their words belongs to the family. Jorvo drops down, the child
// taps a picture and Jorvo jumps into that manhole: a wrong one sends him back up to try again,
// the right one lets the pipe rise and plays the answer word part by part on the word panel,
// then offers Next or Play Again.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteRenderer.h"
#include "word_games/common/GameArea.h"
#include "word_games/common/WordGameController.h"

class GameLogicSpotTheWord : public wordgames::WordGameController {
public:
    // The controller of the open scene; the scene's small components report to it.
    static engine::Ref<GameLogicSpotTheWord> instance;
    // Questions in one pass at most.
    static constexpr int kQuestionCap = 10;

    // --- set in the scene ---
    engine::Ref<engine::GameObject> pQuestionPipe;  // "Pipe1", with its child "QuestionText"
    engine::Ref<engine::GameObject> pJorvo;
    engine::Ref<engine::Animator> pJorvoAnumator;
    std::array<engine::Ref<engine::GameObject>, 3> pManHoles;   // pManHole1 .. pManHole3
    std::array<engine::Ref<engine::GameObject>, 3> pCandidates; // children "PicHolder", "OptionText"
    std::array<engine::Ref<engine::GameObject>, 3> pSpeakers;   // pSpeaker1 .. pSpeaker3 (their holders)
    engine::Ref<engine::GameObject> pToggleWord_1;  // shows the words under the pictures
    engine::Ref<engine::GameObject> pToggleWord_0;  // hides them
    engine::Ref<engine::GameObject> pWordPanel;     // its collider's object is "wordPanel"
    engine::Ref<engine::GameObject> pWordPanelText;
    engine::Ref<wordgames::GameArea> pGameAssetArea;
    engine::Ref<engine::SpriteRenderer> pBackground;
    engine::AudioClipPtr pJorvoDroppedClip, pJorvoJumpClip, pCorrectClip, pWrongClip, pPipeClip;

    // --- rows and state ---
    // family, family sound path, word, word sound path, word picture path, hilite, partVOs, hiliteColors
    std::vector<std::vector<std::string>> pWordList;
    // word, sound path, picture path
    std::vector<std::vector<std::string>> pDistractorList;
    // The current candidates: row 0 the answer, rows 1 and 2 distractors.
    std::vector<std::vector<std::string>> pQuesionList;
    int pNumOfOptions = 3;
    std::vector<int> pOptionPointers{0, 1, 2};
    std::vector<int> pDistractorAvailable;
    // Sounds of slots 0, 1, 2, then the family's (index 3); none where a sound did not load.
    std::vector<engine::AudioClipPtr> pQuestionAudios;
    std::vector<glm::vec3> pHolesPosition;
    glm::vec3 pJorvoPosition{0.0f};
    int pOptionClicked = -1;
    bool pVOLoaded = false;
    bool pShowWords = false;
    engine::Sequence mySequence;
    // False when the configuration could not start a game (logged): the scene stays as set up.
    bool pGameReady = false;

    // Registers the game's colours: "RED", "BLUE" and "GREEN".
    GameLogicSpotTheWord();

    // --- entry points ---
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void SpeakerOnClick(engine::GameObject& button);
    void ToggleWordOnClick(engine::GameObject& button);
    // A hit by the pointer on an object of this name (what update() does with a tap).
    void onPointerHit(const std::string& objectName);

    // Reads the rows and settings; false (logged) when the game cannot begin with them.
    bool loadConfigFile();
    void DecideNextMove() override;

protected:
    engine::Routine SetQuestion() override;
    void ResetGame() override;
    engine::AudioClipPtr phonicsWordSound() const override;

private:
    void setUpScene();
    void beginGame();
    engine::Routine LowerPipe();
    void ShowJorvo();
    engine::Routine DropJorvo();
    void JorvoJumpLeft();
    void JorvoJumpFront();
    void JorvoJumpRight();
    void JumpInHole2(int slot);
    void onJumpComplete();
    engine::Routine tryAgain();
    void ShowPhonicsWord();
    engine::Routine HidePipe();
    void RandomiseOptions();
    void RandomiseDistractors();
    void showHideWords(bool state);
    void setCandidatesShown(bool shown);
    void setSpeakersShown(bool shown);
    engine::GameObject* slotChild(int slot, const std::string& name) const;
    void playSound(const engine::AudioClipPtr& clip);
};
