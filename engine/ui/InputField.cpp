/*
 * Edits a text through a caret and a selection anchor, both indices into the code points of
 * chars_, while text_ is the UTF-8 form handed to listeners. Keys and typed text come in through
 * onUpdateSelected, and typing, pasting and deleting end in edited(), which rebuilds text_,
 * refreshes the display and tells onValueChanged. Key editing happens only between
 * activateInputField and deactivateInputField. The caret and the selection band are child objects,
 * made when first needed and placed from the text component's layout; update() merely drives the
 * blinking.
 */
#include "engine/ui/InputField.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
// One full blink cycle: the caret shows in the first half and hides in the second. At 2.3 after
// blinkStart_ the phase is 0.3 (shown), at 2.7 it is 0.7 (hidden).
constexpr float kBlinkPeriod = 1.0f;
}  // namespace

// Only listeners, content and settings are copied. Focus, caret, original text and the references
// to the caret objects keep their defaults, so a copy starts unfocused. A new setting must be
// added to this list, or clones silently lose it.
InputField::InputField(const InputField& o)
    : Selectable(o),
      IPointerClickHandler(o),
      ISubmitHandler(o),
      IUpdateSelectedHandler(o),
      onValueChanged(o.onValueChanged),
      onEndEdit(o.onEndEdit),
      onSubmitted(o.onSubmitted),
      text_(o.text_),
      chars_(o.chars_),
      textComponent_(o.textComponent_),
      placeholder_(o.placeholder_),
      contentType_(o.contentType_),
      lineType_(o.lineType_),
      characterLimit_(o.characterLimit_),
      readOnly_(o.readOnly_),
      asterisk_(o.asterisk_),
      caretColor_(o.caretColor_),
      selectionColor_(o.selectionColor_) {}

// Judges c against the text as it stands before the insertion; pos must lie in 0..text.size().
// insert() asks anew for each character, so the rules see those just put in: pasting -1-2 into an
// empty integer field gives -12.
bool InputField::acceptsChar(ContentType type, const std::u32string& text, int pos, char32_t c) {
    // A newline passes here and is left to the content type: Standard takes it, Alphanumeric
    // refuses it.
    if (c < 0x20 && c != U'\n') return false;
    if (c == 0x7F) return false;
    switch (type) {
        case ContentType::IntegerNumber:
            // No digit may go in front of a leading minus: with -5 and the caret at 0, a 3 is
            // refused, as it would give 3-5.
            if (isDigit(c)) return !(pos == 0 && !text.empty() && text[0] == U'-');
            return c == U'-' && pos == 0 && (text.empty() || text[0] != U'-');
        case ContentType::DecimalNumber:
            if (isDigit(c)) return !(pos == 0 && !text.empty() && text[0] == U'-');
            if (c == U'-') return pos == 0 && (text.empty() || text[0] != U'-');
            // Point and comma share one allowance, so 1.5 takes no second separator of either
            // kind.
            if (c == U'.' || c == U',') return text.find(U'.') == std::u32string::npos && text.find(U',') == std::u32string::npos;
            return false;
        case ContentType::Alphanumeric: return isDigit(c) || isAsciiLetter(c);
        case ContentType::Pin: return isDigit(c);
        case ContentType::Phone:
            return isDigit(c) || c == U'+' || c == U'-' || c == U' ' || c == U'(' || c == U')' || c == U'*' || c == U'#';
        case ContentType::Name:
            // Testing pos > 0 first keeps the index valid, and also refuses a space at the very
            // start.
            if (c == U' ') return pos > 0 && text[static_cast<std::size_t>(pos - 1)] != U' ';
            return isAsciiLetter(c) || c >= 0x80 || c == U'\'' || c == U'-';
        case ContentType::EmailAddress: {
            if (isDigit(c) || isAsciiLetter(c)) return true;
            if (c == U'@') return text.find(U'@') == std::u32string::npos;
            static const std::u32string allowed = U"!#$%&'*+-/=?^_`{|}~.";
            return allowed.find(c) != std::u32string::npos;
        }
        default: return true;
    }
}

void InputField::setText(const std::string& t) {
    std::string before = text_;
    setTextWithoutNotify(t);
    // Compares stored results, not the argument: with a limit of 3, setting abcd over abc changes
    // nothing and fires no event.
    if (text_ != before) onValueChanged.invoke(text_);
}

void InputField::setTextWithoutNotify(const std::string& t) {
    // Decoded before text_ is assigned, because setCharacterLimit passes text_ itself as t.
    // Cutting code points instead of bytes never splits a UTF-8 sequence.
    std::u32string s = decodeUtf8(t);
    if (characterLimit_ > 0 && static_cast<int>(s.size()) > characterLimit_) s.resize(static_cast<std::size_t>(characterLimit_));
    chars_ = s;
    text_ = encodeUtf8(chars_);
    // Caret and anchor must stay within the text, since deleteSelection and insert index chars_
    // with them unchecked. A caret at 8 moves to 5 when the new text has 5 characters.
    caret_ = std::min(caret_, static_cast<int>(chars_.size()));
    anchor_ = std::min(anchor_, static_cast<int>(chars_.size()));
    refreshShown();
}

void InputField::setTextComponent(Text* t) {
    textComponent_.set(gameObject(), t);
    // With rich text on, typed tags would be taken as markup, and caret indices would no longer
    // match the characters laid out.
    if (t) t->setRichText(false);
    refreshShown();
}

void InputField::setPlaceholder(Graphic* g) {
    placeholder_.set(gameObject(), g);
    refreshShown();
}

void InputField::setContentType(ContentType t) {
    contentType_ = t;
    refreshShown();
}

void InputField::setCharacterLimit(int n) {
    // A negative limit becomes 0, which means no limit. Lowering the limit below the current
    // length cuts the text through setText, so the value listeners hear of it.
    characterLimit_ = std::max(0, n);
    if (characterLimit_ > 0 && static_cast<int>(chars_.size()) > characterLimit_) setText(text_);
}

void InputField::setAsteriskChar(char32_t c) {
    asterisk_ = c;
    refreshShown();
}

std::string InputField::displayedText() const {
    // One mask character for each code point keeps the caret indices of chars_ valid for the shown
    // text.
    if (contentType_ == ContentType::Password || contentType_ == ContentType::Pin)
        return encodeUtf8(std::u32string(chars_.size(), asterisk_));
    return text_;
}

// Call this after chars_ and text_ agree again: the text component is fed from text_ (or the
// mask), the placeholder shows only while chars_ is empty, and the caret is placed last because it
// reads the new layout.
void InputField::refreshShown() {
    if (Text* t = textComponent()) t->setText(displayedText());
    if (Graphic* p = placeholder()) p->setEnabled(chars_.empty());
    updateCaretGraphics();
}

void InputField::setCaretPosition(int p) {
    // Moving both ends together drops any selection, and restarting the blink makes the caret
    // visible at its new place at once.
    caret_ = anchor_ = std::clamp(p, 0, static_cast<int>(chars_.size()));
    blinkStart_ = Time::unscaledTime();
    updateCaretGraphics();
}

void InputField::selectAll() {
    anchor_ = 0;
    caret_ = static_cast<int>(chars_.size());
    updateCaretGraphics();
}

std::string InputField::selectedText() const {
    int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    return encodeUtf8(chars_.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

void InputField::activateInputField() {
    if (!isActiveAndEnabled() || !isInteractable() || focused_) return;
    // Set before EventSystem::select below, which can lead back here through onSelect; the
    // focused_ test above then ends the second call.
    focused_ = true;
    // Escape restores this text.
    originalText_ = text_;
    // Focusing selects everything, so typing replaces the old text.
    selectAll();
    blinkStart_ = Time::unscaledTime();
    Input::startTextInput();
    if (EventSystem::selectedGameObject() != &gameObject() && !EventSystem::alreadySelecting())
        EventSystem::select(&gameObject());
    updateCaretGraphics();
    UiSystem::markChanged();
}

void InputField::deactivateInputField() {
    if (!focused_) return;
    // Cleared before the listeners run, so a listener that deactivates the field again returns at
    // the test above and onEndEdit fires once per edit.
    focused_ = false;
    // Lets onSubmit recognise a Return that has already ended an edit in the same frame.
    endedFrame_ = Time::frameCount();
    anchor_ = caret_;
    Input::stopTextInput();
    updateCaretGraphics();
    UiSystem::markChanged();
    onEndEdit.invoke(text_);
}

// Changes chars_ only; the caller must follow with edited() to bring text_ and the display up to
// date. With anchor 5 and caret 2, characters 2 to 4 go and both ends land on 2.
void InputField::deleteSelection() {
    int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    chars_.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    caret_ = anchor_ = a;
}

void InputField::insert(const std::u32string& s) {
    if (readOnly_) return;
    // Removing the selection counts as a change by itself, so edited() still runs when every new
    // character is refused.
    bool changed = hasSelection();
    if (changed) deleteSelection();
    for (char32_t c : s) {
        if (c == U'\r') c = U'\n';
        if (c == U'\n' && lineType_ != LineType::MultiLineNewline) continue;
        // Checked for each character, so a paste fills the room that is left: with limit 5 and 4
        // characters present, abc adds only the a.
        if (characterLimit_ > 0 && static_cast<int>(chars_.size()) >= characterLimit_) break;
        if (!acceptsChar(contentType_, chars_, caret_, c)) continue;
        chars_.insert(chars_.begin() + caret_, c);
        ++caret_;
        changed = true;
    }
    anchor_ = caret_;
    if (changed) edited();
}

void InputField::edited() {
    text_ = encodeUtf8(chars_);
    blinkStart_ = Time::unscaledTime();
    refreshShown();
    // Comes last, so listeners that read or set the text find the field consistent.
    onValueChanged.invoke(text_);
}

void InputField::onPointerDown(PointerEventData& e) {
    // Taken before the base call, which may already focus the field by selecting it. The tap that
    // focuses thus keeps everything selected, and only a later tap places the caret.
    bool wasFocused = focused_;
    Selectable::onPointerDown(e);
    if (!isInteractable()) return;
    if (!focused_) activateInputField();
    if (wasFocused) setCaretPosition(characterIndexAt(e.position));
}

// Nothing is left to do on the click, as the press has already focused the field or moved the
// caret.
void InputField::onPointerClick(PointerEventData&) {}

void InputField::onSubmit(BaseEventData&) {
    // The Return that ended an edit in this frame must not start a new one.
    if (!focused_ && endedFrame_ == Time::frameCount()) return;
    if (!focused_) activateInputField();
}

void InputField::onSelect(BaseEventData& e) {
    Selectable::onSelect(e);
    activateInputField();
}

void InputField::onDeselect(BaseEventData& e) {
    deactivateInputField();
    Selectable::onDeselect(e);
}

void InputField::onUpdateSelected(BaseEventData&) {
    if (!focused_) return;
    int len = static_cast<int>(chars_.size());
    for (const KeyPress& k : Input::keyPresses()) {
        // Read again for each key, because earlier keys and their listeners may have changed the
        // length.
        len = static_cast<int>(chars_.size());
        switch (k.key) {
            case KeyCode::Backspace:
                if (readOnly_) break;
                if (hasSelection()) {
                    deleteSelection();
                    edited();
                } else if (caret_ > 0) {
                    chars_.erase(static_cast<std::size_t>(caret_ - 1), 1);
                    anchor_ = --caret_;
                    edited();
                }
                break;
            case KeyCode::Delete:
                if (readOnly_) break;
                if (hasSelection()) {
                    deleteSelection();
                    edited();
                } else if (caret_ < len) {
                    chars_.erase(static_cast<std::size_t>(caret_), 1);
                    edited();
                }
                break;
            case KeyCode::LeftArrow:
            case KeyCode::RightArrow: {
                int step = k.key == KeyCode::LeftArrow ? -1 : 1;
                // Without shift, an arrow collapses a selection to its edge instead of stepping:
                // with 2 to 5 selected, Left goes to 2 and Right to 5.
                if (!k.shift && hasSelection())
                    caret_ = step < 0 ? std::min(anchor_, caret_) : std::max(anchor_, caret_);
                else
                    caret_ = std::clamp(caret_ + step, 0, len);
                if (!k.shift) anchor_ = caret_;
                blinkStart_ = Time::unscaledTime();
                break;
            }
            case KeyCode::Home:
            case KeyCode::End:
                caret_ = k.key == KeyCode::Home ? 0 : len;
                if (!k.shift) anchor_ = caret_;
                break;
            case KeyCode::Return:
            case KeyCode::KeypadEnter:
                if (lineType_ == LineType::MultiLineNewline) {
                    insert(U"\n");
                } else {
                    // A copy, so a listener that sets the text does not change the string it was
                    // given. onEndEdit then gets text_ as the listener left it.
                    std::string t = text_;
                    onSubmitted.invoke(t);
                    deactivateInputField();
                    return;
                }
                break;
            case KeyCode::Escape: {
                std::string before = text_;
                // Restores the text from the time of focusing before deactivating, so onEndEdit
                // receives the restored text.
                chars_ = decodeUtf8(originalText_);
                text_ = originalText_;
                caret_ = anchor_ = static_cast<int>(chars_.size());
                refreshShown();
                if (text_ != before) onValueChanged.invoke(text_);
                deactivateInputField();
                return;
            }
            default:
                if (k.control) {
                    // Masked content must not reach the clipboard, so neither copy nor cut works
                    // on it; pasting still does.
                    bool secret = contentType_ == ContentType::Password || contentType_ == ContentType::Pin;
                    if (k.key == KeyCode::A) {
                        selectAll();
                    } else if ((k.key == KeyCode::C || k.key == KeyCode::X) && !secret && hasSelection()) {
                        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(selectedText().c_str());
                        if (k.key == KeyCode::X && !readOnly_) {
                            deleteSelection();
                            edited();
                        }
                    } else if (k.key == KeyCode::V && SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
                        char* clip = SDL_GetClipboardText();
                        if (clip) {
                            insert(decodeUtf8(clip));
                            // SDL hands over an allocated string that the caller must release with
                            // SDL_free.
                            SDL_free(clip);
                        }
                    }
                }
                break;
        }
        // A listener may have ended the edit, in which case the remaining keys and the typed text
        // no longer belong to this field.
        if (!focused_) return;
    }
    const std::string& typed = Input::inputString();
    if (!typed.empty()) insert(decodeUtf8(typed));
    // Arrow, Home and End only move the indices, so the graphics are brought up to date here.
    updateCaretGraphics();
}

int InputField::characterIndexAt(glm::vec2 screen) {
    Text* t = textComponent();
    if (!t) return static_cast<int>(chars_.size());
    int i = t->characterAt(screen);
    if (i < 0) return static_cast<int>(chars_.size());
    // The nearer edge of the character under the pointer.
    auto q = t->characterQuad(i);
    // With corners at x 10 and 18 the middle is 14, so a tap at 15 puts the caret behind the
    // character and one at 13 before it.
    glm::vec2 local;
    if (RectTransformUtility::screenPointToLocalPoint(t->rectTransform(), screen, local) &&
        local.x > (q[0].x + q[2].x) * 0.5f)
        ++i;
    return std::min(i, static_cast<int>(chars_.size()));
}

// Made on first use under the text object, so it shares that object's space. It is left out of
// layout and takes no pointer hits, which would otherwise land on it instead of the field.
GameObject& InputField::caretObject() {
    if (GameObject* g = caretGo_.get()) return *g;
    Text* t = textComponent();
    GameObject& parent = t ? t->gameObject() : gameObject();
    GameObject& g = parent.createChild("Caret");
    auto& rt = g.useTransform<RectTransform>();
    rt.place({0.5f, 0.5f}, {0, 0}, {3, 10});
    g.add<LayoutElement>().setIgnoreLayout(true);
    auto& img = g.add<Image>();
    img.setRaycastTarget(false);
    img.setColor(caretColor_);
    caretGo_ = g.ref();
    return g;
}

GameObject& InputField::selectionObject() {
    if (GameObject* g = selectionGo_.get()) return *g;
    Text* t = textComponent();
    GameObject& parent = t ? t->gameObject() : gameObject();
    GameObject& g = parent.createChild("Selection");
    // First among its siblings, unlike the caret, which stays where createChild put it.
    g.transform().setSiblingIndex(0);
    auto& rt = g.useTransform<RectTransform>();
    rt.place({0.5f, 0.5f}, {0, 0}, {0, 10});
    g.add<LayoutElement>().setIgnoreLayout(true);
    auto& img = g.add<Image>();
    img.setRaycastTarget(false);
    img.setColor(selectionColor_);
    selectionGo_ = g.ref();
    return g;
}

void InputField::updateCaretGraphics() {
    Text* t = textComponent();
    bool wantCaret = focused_ && !hasSelection() && t;
    bool wantSelection = focused_ && hasSelection() && t;
    if (wantCaret) {
        float phase = std::fmod(Time::unscaledTime() - blinkStart_, kBlinkPeriod);
        wantCaret = phase < kBlinkPeriod * 0.5f;
    }
    caretShown_ = wantCaret;
    // Hides only what exists already; testing the reference avoids creating an object just to
    // switch it off.
    if (!wantCaret && caretGo_) caretGo_->setActive(false);
    if (!wantSelection && selectionGo_) selectionGo_->setActive(false);
    if (!wantCaret && !wantSelection) return;

    const TextLayout& L = t->layout();
    const auto& chars = L.characters();
    Rect r = t->rectTransform().rect();
    float size = t->shownFontSize();
    // Where a caret before character i stands, in the text rectangle's centred space.
    auto caretAt = [&](int i, float& x, float& yMid, float& h) {
        int n = static_cast<int>(chars.size());
        if (n == 0) {
            // An empty text has no character to measure, so the alignment decides: its value is
            // read as row * 3 + column. In a rectangle 200 wide, column 0 gives x -100, column 1
            // gives 0 and column 2 gives 100.
            int a = static_cast<int>(t->alignment()) % 3;
            x = a == 0 ? -r.width * 0.5f : (a == 1 ? 0.0f : r.width * 0.5f);
            h = size * 1.2f;
            int v = static_cast<int>(t->alignment()) / 3;
            yMid = v == 0 ? r.height * 0.5f - h * 0.5f : (v == 1 ? 0.0f : -r.height * 0.5f + h * 0.5f);
            return;
        }
        const CharacterInfo& c = chars[static_cast<std::size_t>(std::min(i, n - 1))];
        // Past the last character the caret stands at that character's far side, its origin plus
        // its advance.
        x = i < n ? c.origin.x : c.origin.x + c.advance;
        float base = c.origin.y;
        // A zero metric falls back to a share of the font size: at size 20 the ascender is 16 and
        // the descender -4, giving height 20 and a middle 6 above the baseline.
        float asc = c.ascender != 0.0f ? c.ascender : size * 0.8f;
        float desc = c.descender != 0.0f ? c.descender : -size * 0.2f;
        h = asc - desc;
        yMid = base + (asc + desc) * 0.5f;
    };
    if (wantCaret) {
        float x, y, h;
        caretAt(caret_, x, y, h);
        GameObject& g = caretObject();
        g.setActive(true);
        auto& rt = g.useTransform<RectTransform>();
        rt.setAnchoredPosition({x, y});
        // The width grows with the font but never falls below 2: size 20 gives 2, size 50 gives 3.
        rt.setSizeDelta({std::max(2.0f, size * 0.06f), h});
        if (auto* img = g.get<Image>()) img->setColor(caretColor_);
    }
    if (wantSelection) {
        float x0, y0, h0, x1, y1, h1;
        caretAt(std::min(anchor_, caret_), x0, y0, h0);
        caretAt(std::max(anchor_, caret_), x1, y1, h1);
        GameObject& g = selectionObject();
        g.setActive(true);
        auto& rt = g.useTransform<RectTransform>();
        // One band on the line of the selection's start; a selection over several lines shows
        // from its start to the end of that line.
        if (std::abs(y1 - y0) > 0.5f) x1 = r.width * 0.5f;
        // The band is placed by its middle: from x -40 to 20 it is centred at -10 and 60 wide.
        rt.setAnchoredPosition({(x0 + x1) * 0.5f, y0});
        rt.setSizeDelta({std::max(1.0f, x1 - x0), h0});
        if (auto* img = g.get<Image>()) img->setColor(selectionColor_);
    }
}

void InputField::update() {
    if (!focused_) return;
    // Blinking: only a change of the caret's visibility needs a redraw.
    bool want = !hasSelection() && std::fmod(Time::unscaledTime() - blinkStart_, kBlinkPeriod) < kBlinkPeriod * 0.5f;
    if (want != caretShown_) updateCaretGraphics();
}

void InputField::onDisable() {
    // A disabled field must not keep text input running, so the edit ends here and onEndEdit
    // fires.
    deactivateInputField();
    Selectable::onDisable();
}

}  // namespace engine
