#pragma once
// A text entry field: focus by tapping it (or selecting it), type (SDL text input, so the phone's
// keyboard and input methods work), edit with the usual keys, leave it by Return, Escape (which
// restores the text it had), or by tapping elsewhere. The content type filters what may be typed
// and how it shows (password and PIN fields show asterisks).
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class Image;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public IUpdateSelectedHandler {
public:
    LUMORA_CLONEABLE(InputField)
    enum class ContentType {
        Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin,
        Phone, Custom,
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    InputField() = default;
    InputField(const InputField& o);

    const std::string& text() const { return text_; }
    // Sets the text (cut to the limit) and tells the value listeners when it changed.
    void setText(const std::string& t);
    void setTextWithoutNotify(const std::string& t);

    Text* textComponent() const { return textComponent_.get(gameObject()); }
    void setTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.get(gameObject()); }
    void setPlaceholder(Graphic* g);

    ContentType contentType() const { return contentType_; }
    void setContentType(ContentType t);
    LineType lineType() const { return lineType_; }
    void setLineType(LineType t) { lineType_ = t; }
    bool multiLine() const { return lineType_ != LineType::SingleLine; }
    // Characters at most (0: no limit).
    int characterLimit() const { return characterLimit_; }
    void setCharacterLimit(int n);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    char32_t asteriskChar() const { return asterisk_; }
    void setAsteriskChar(char32_t c);
    Color caretColor() const { return caretColor_; }
    void setCaretColor(const Color& c) { caretColor_ = c; }
    Color selectionColor() const { return selectionColor_; }
    void setSelectionColor(const Color& c) { selectionColor_ = c; }

    // Every edit (typing, deleting, setText).
    Event<const std::string&> onValueChanged;
    // Leaving the field (Return, Escape, a tap elsewhere).
    Event<const std::string&> onEndEdit;
    // Return pressed in a single-line field (before the end-edit listeners hear it).
    Event<const std::string&> onSubmitted;

    bool isFocused() const { return focused_; }
    void activateInputField();
    void deactivateInputField();
    // Caret and selection as character indices of the text.
    int caretPosition() const { return caret_; }
    void setCaretPosition(int p);
    int selectionAnchorPosition() const { return anchor_; }
    void selectAll();
    std::string selectedText() const;

    // What the text component shows (asterisks for passwords).
    std::string displayedText() const;

    // Whether the character may be inserted at the position of a text (the content type's rules).
    static bool acceptsChar(ContentType type, const std::u32string& text, int pos, char32_t c);

    void onPointerDown(PointerEventData& e) override;
    void onPointerClick(PointerEventData& e) override;
    void onSubmit(BaseEventData& e) override;
    void onSelect(BaseEventData& e) override;
    void onDeselect(BaseEventData& e) override;
    void onUpdateSelected(BaseEventData& e) override;

    void onDisable() override;
    void update() override;

private:
    void insert(const std::u32string& s);
    void deleteSelection();
    bool hasSelection() const { return anchor_ != caret_; }
    void edited();
    void refreshShown();
    void updateCaretGraphics();
    GameObject& caretObject();
    GameObject& selectionObject();
    int characterIndexAt(glm::vec2 screen);

    std::string text_;
    std::u32string chars_;
    LocalRef<Text> textComponent_;
    LocalRef<Graphic> placeholder_;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    int characterLimit_ = 0;
    bool readOnly_ = false;
    char32_t asterisk_ = U'*';
    Color caretColor_{0.2f, 0.2f, 0.2f, 1.0f};
    Color selectionColor_{0.66f, 0.81f, 1.0f, 0.75f};

    bool focused_ = false;
    long endedFrame_ = -1;
    std::string originalText_;
    int caret_ = 0, anchor_ = 0;
    float blinkStart_ = 0.0f;
    bool caretShown_ = false;
    Ref<GameObject> caretGo_, selectionGo_;
};

}  // namespace engine
