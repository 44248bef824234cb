/*
 * Shows a file chooser built from UI widgets and hands the chosen paths to a FilePickOperation.
 * FilePickerPanel::open creates a canvas with a view; the view builds its widgets once, then
 * openFolder reads a directory into entries_, rebuildRows makes one button per entry and
 * refreshChoice paints the state of the choice. Taps on rows lead back to openFolder or toggle.
 * Confirming, cancelling and losing the scene all end in the operation's finish, with closed_ and
 * isDone keeping it to one answer. The panel and its view share one string that remembers the
 * folder of the last confirmed pick.
 */
#include "engine/ui/FilePickerPanel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr float kRowHeight = 120.0f;
const Color kInk{0.16f, 0.19f, 0.30f, 1.0f};
const Color kPanel{1.0f, 0.98f, 0.93f, 1.0f};
const Color kFolderRow{1.0f, 0.93f, 0.74f, 1.0f};
const Color kFileRow{1.0f, 1.0f, 1.0f, 1.0f};
const Color kChosenRow{0.70f, 0.91f, 0.68f, 1.0f};
const Color kConfirm{0.36f, 0.78f, 0.42f, 1.0f};
const Color kCancel{0.96f, 0.62f, 0.52f, 1.0f};
const Color kUp{0.62f, 0.78f, 0.98f, 1.0f};

// Works byte by byte. The cast matters because tolower is undefined for negative values, which
// plain char can hold for non-ASCII bytes.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Coverage of a rounded box (centre c, half size h, corner radius r) at p, anti-aliased over a pixel.
float roundedBox(glm::vec2 p, glm::vec2 c, glm::vec2 h, float r) {
    // The variable outside is the signed distance to the edge, negative within the box, and half a
    // pixel either way is blended. For the 64-pixel sprite with radius 24, p = (63.5, 32) gives q
    // = (23.5, -8), a distance of -0.5 and full coverage; p = (63.5, 63.5) gives about 9.2 and
    // none.
    glm::vec2 q = glm::abs(p - c) - h + glm::vec2(r);
    float outside = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    return std::clamp(0.5f - outside, 0.0f, 1.0f);
}

// Pictures drawn in code, so the engine needs no files of its own for the panel.
template <class F>
SpritePtr drawn(int size, F&& shade) {
    auto t = Texture::create(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->setPixel(x, y, shade(glm::vec2(x + 0.5f, y + 0.5f)));
    t->apply();
    return Sprite::create(t);
}

// A white rounded box for nine-slicing: panel, rows and buttons share it.
const SpritePtr& roundedSprite() {
    static SpritePtr s = drawn(64, [](glm::vec2 p) {
        return Color(1, 1, 1, roundedBox(p, {32, 32}, {32, 32}, 24));
    });
    return s;
}

const SpritePtr& folderIcon() {
    static SpritePtr s = drawn(96, [](glm::vec2 p) {
        float tab = roundedBox(p, {30, 70}, {22, 12}, 6);
        float body = roundedBox(p, {48, 42}, {42, 30}, 8);
        Color back(0.93f, 0.62f, 0.13f, 1.0f), front(0.99f, 0.76f, 0.25f, 1.0f);
        float a = std::max(tab, body);
        return (body > 0.0f ? front : back).withAlpha(a);
    });
    return s;
}

const SpritePtr& fileIcon() {
    static SpritePtr s = drawn(96, [](glm::vec2 p) {
        float page = roundedBox(p, {48, 48}, {32, 42}, 6);
        // The top right corner is folded over.
        float cut = (p.x - 58.0f) + (p.y - 68.0f) - 22.0f;
        // The cut runs from (80, 68) to (58, 90), where the sum above is 0. Within this corner
        // square, what remains below the line gets the darker fold colour.
        bool fold = p.x > 58.0f && p.y > 68.0f;
        float a = page * std::clamp(0.5f - cut, 0.0f, 1.0f);
        Color paper(0.45f, 0.66f, 0.96f, 1.0f), folded(0.30f, 0.48f, 0.85f, 1.0f);
        return (fold ? folded : paper).withAlpha(a);
    });
    return s;
}

void roundLook(Image& img, const Color& c) {
    img.setSprite(roundedSprite());
    img.setType(Image::Type::Sliced);
    // The border of 28 exceeds the corner radius of 24, so the curves lie wholly in the
    // unstretched corners and only the flat middle 8 pixels stretch.
    img.setSliceBorder({28, 28, 28, 28});
    img.setColor(c);
}

Button& bigButton(GameObject& parent, const std::string& name, const std::string& label, glm::vec2 pos,
                  glm::vec2 size, const Color& c) {
    Button& b = UiFactory::button(parent, name, label, pos, size);
    roundLook(*b.image(), c);
    if (auto* t = b.gameObject().find("Text")) {
        auto* txt = t->get<Text>();
        txt->setFontSize(48);
        txt->setColor(kInk);
    }
    return b;
}

// Long folders keep their end, which is the part that tells where one is.
std::string shortened(const std::string& path, std::size_t max = 58) {
    if (path.size() <= max) return path;
    // Lengths are in bytes. A path of 60 bytes with max 58 is cut at 5, leaving 55 bytes after the
    // three dots. The value of max must be at least 3, or the subtraction wraps round.
    std::size_t cut = path.size() - (max - 3);
    // Never start inside a multi-byte character.
    while (cut < path.size() && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80) ++cut;
    return "..." + path.substr(cut);
}

// Takes the first of these that is a directory: the requested folder, the last confirmed one, the
// configured default, HOME, the working directory. The error_code overloads make a missing or
// unreadable path count as no rather than throw.
std::string startFolderFor(const FilePickerRequest& r, const std::string& last, const std::string& fallback) {
    std::error_code ec;
    for (const std::string& f : {r.startFolder, last, fallback}) {
        if (!f.empty() && fs::is_directory(f, ec)) return f;
    }
    if (const char* home = std::getenv("HOME"); home && fs::is_directory(home, ec)) return home;
    auto here = fs::current_path(ec);
    return ec ? std::string("/") : here.string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

FilePickerPanel::FilePickerPanel() : FilePickerPanel(FilePickerPanelOptions{}) {}

FilePickerPanel::FilePickerPanel(FilePickerPanelOptions options)
    : options_(std::move(options)), lastFolder_(std::make_shared<std::string>()) {}

// A closed view can live on until the end of the frame, so the reference alone is not enough to
// tell; closed() covers that gap.
bool FilePickerPanel::isOpen() const {
    auto* v = shown_.get();
    return v && !v->closed();
}

// One picker at a time: a second request while one is open gets an operation that is already
// finished with nothing chosen, so its caller still has an answer. Without an active scene the
// canvas goes into the kept scene.
FilePickOperationPtr FilePickerPanel::open(const FilePickerRequest& request, FilePickOperation::Done done) {
    auto op = std::make_shared<FilePickOperation>(request, std::move(done));
    if (isOpen()) {
        warning("File picker: one is open already; \"" + request.title + "\" was not opened");
        op->finish({false, {}});
        return op;
    }
    Scene* scene = SceneManager::activeScene();
    if (!scene) scene = &SceneManager::keptScene();
    Canvas& canvas = UiFactory::canvas(*scene, "FilePicker", options_.sortingOrder);
    auto& view = canvas.gameObject().add<FilePickerPanelView>();
    shown_ = view.ref<FilePickerPanelView>();
    view.setUp(op, startFolderFor(request, *lastFolder_, options_.defaultFolder), options_, lastFolder_);
    return op;
}

// ---------------------------------------------------------------------------------------------

void FilePickerPanelView::setUp(FilePickOperationPtr operation, const std::string& folder,
                                const FilePickerPanelOptions& options, std::shared_ptr<std::string> lastFolder) {
    op_ = std::move(operation);
    options_ = options;
    lastFolder_ = std::move(lastFolder);
    // Brings extensions to one form for matches: both "PNG" and ".png" become ".png". Empty ones
    // are skipped, as they would otherwise turn into a lone dot.
    for (std::string e : op_->request().extensions) {
        if (e.empty()) continue;
        if (e[0] != '.') e = "." + e;
        extensions_.push_back(lower(e));
    }
    build();
    if (!openFolder(folder)) openFolder("/");
    // A preset name chooses that file when the start folder holds it.
    const std::string& preset = op_->request().fileName;
    if (!preset.empty() && preset.find('/') == std::string::npos && preset != "." && preset != "..") {
        for (const Entry& e : entries_)
            if (!e.folder && e.name == preset) toggle(e.path);
    }
}

// Makes the fixed widgets and keeps references to those that change later. It must run before
// openFolder, which writes to the folder text and the list. The button callbacks hold a reference
// to the view rather than this, so a call after the view is gone does nothing.
void FilePickerPanelView::build() {
    GameObject& root = gameObject();
    const FilePickerRequest& r = op_->request();

    // The backdrop takes every tap that misses the panel, so nothing behind it reacts.
    auto& backdrop = UiFactory::image(root, "Backdrop", {0, 0}, {0, 0});
    backdrop.rectTransform().stretch();
    backdrop.setColor({0.08f, 0.10f, 0.20f, 0.6f});

    auto& panelImage = UiFactory::image(root, "Panel", {0, 0}, {1600, 1000});
    roundLook(panelImage, kPanel);
    GameObject& panel = panelImage.gameObject();

    auto& title = UiFactory::text(panel, "Title", r.title, {0, 438}, {1400, 90}, 64);
    title.setColor(kInk);

    auto& up = bigButton(panel, "Up", "Up", {-660, 318}, {220, kRowHeight}, kUp);
    up.onClick.add([self = ref<FilePickerPanelView>()] {
        if (self) self->goUp();
    });
    auto& folder = UiFactory::text(panel, "Folder", "", {130, 318}, {1300, kRowHeight}, 40);
    folder.setAlignment(TextAnchor::MiddleLeft);
    folder.setWrap(false);
    folder.setColor(kInk);
    folderText_ = folder.ref<Text>();

    auto& status = UiFactory::text(panel, "Status", "", {-330, -420}, {880, kRowHeight}, 40);
    status.setAlignment(TextAnchor::MiddleLeft);
    status.setColor(kInk);
    statusText_ = status.ref<Text>();

    auto& cancel = bigButton(panel, "Cancel", "Cancel", {300, -420}, {320, kRowHeight}, kCancel);
    cancel.onClick.add([self = ref<FilePickerPanelView>()] {
        if (self) self->cancel();
    });
    auto& confirm = bigButton(panel, "Confirm", r.confirmLabel, {630, -420}, {300, kRowHeight}, kConfirm);
    confirm.onClick.add([self = ref<FilePickerPanelView>()] {
        if (self) self->confirm();
    });
    confirm_ = confirm.ref<Button>();

    auto& list = UiFactory::scrollView(panel, "List", {0, -55}, {1500, 590});
    list.gameObject().get<Image>()->setColor({0.93f, 0.90f, 0.84f, 1.0f});
    list.setMovementType(ScrollRect::MovementType::Clamped);
    list.setScrollSensitivity(kRowHeight);
    GameObject& content = list.content()->gameObject();
    auto& column = content.add<VerticalLayoutGroup>();
    column.setPadding({10, 10, 10, 10});
    column.setSpacing(10);
    // Rows are widened to fill the column but not stretched in height. The fitter below then makes
    // the content as tall as its rows, which gives the list its scrolling range.
    column.setChildForceExpand(true, false);
    content.add<ContentSizeFitter>().setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    content_ = content.ref();
    scroll_ = list.ref<ScrollRect>();
}

// Compares endings, so an extension with several dots such as ".tar.gz" works too. The name must
// be longer than the extension. With no extensions given, each name passes.
bool FilePickerPanelView::matches(const std::string& name) const {
    if (extensions_.empty()) return true;
    std::string n = lower(name);
    for (const std::string& e : extensions_)
        if (n.size() > e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0) return true;
    return false;
}

// Reads the whole folder into a local list and replaces folder_ and entries_ only once it could be
// opened; on failure the old rows stay and a note explains. The choice is not cleared, so with
// multiple choice on, files can be gathered from several folders.
bool FilePickerPanelView::openFolder(const std::string& path) {
    std::error_code ec;
    fs::path where = fs::absolute(fs::path(path), ec);
    if (!ec) where = where.lexically_normal();
    if (!where.has_filename() && where.has_relative_path()) where = where.parent_path();  // "a/b/" is "a/b"
    // If absolute failed, an empty path is passed, which cannot be opened either, so both failures
    // reach the branch below. With skip_permission_denied, a folder that denies access yields no
    // error and is shown as empty.
    fs::directory_iterator it(ec ? fs::path() : where, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        error("File picker: cannot open folder \"" + path + "\": " + ec.message());
        note_ = "This folder cannot be opened.";
        refreshChoice();
        return false;
    }
    std::vector<Entry> found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;  // hidden, as in every file dialog
        std::error_code kindError;
        bool folder = it->is_directory(kindError);
        if (kindError) continue;
        if (!folder && (!it->is_regular_file(kindError) || kindError || !matches(name))) continue;
        found.push_back({name, it->path().string(), folder});
    }
    if (ec) warning("File picker: stopped reading \"" + where.string() + "\": " + ec.message());
    // Folders first, then by name without regard to case. Names that differ only in case, such as
    // "A.txt" and "a.txt", fall back to the exact spelling, so their order is fixed.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        std::string la = lower(a.name), lb = lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    note_.clear();
    // Cutting after the sort drops the end of the list, files before folders. The note is made
    // before the resize because it needs the full count.
    if (found.size() > options_.maxEntries) {
        note_ = "Showing the first " + std::to_string(options_.maxEntries) + " of " + std::to_string(found.size()) + ".";
        found.resize(options_.maxEntries);
    }
    folder_ = where.string();
    entries_ = std::move(found);
    if (auto* t = folderText_.get()) t->setText(shortened(folder_));
    rebuildRows();
    return true;
}

void FilePickerPanelView::goUp() {
    fs::path p(folder_);
    if (p == p.root_path() || !p.has_parent_path()) return;
    openFolder(p.parent_path().string());
}

void FilePickerPanelView::rebuildRows() {
    GameObject* content = content_.get();
    if (!content) return;
    for (int i = content->childCount() - 1; i >= 0; --i) {
        GameObject* row = content->child(i);
        row->setActive(false);  // out of the layout and the tap tests now; gone at the end of the frame
        destroy(row);
    }
    if (auto* sr = scroll_.get()) {
        sr->stopMovement();
        if (RectTransform* c = sr->content()) c->setAnchoredPosition({0, 0});  // a new folder starts at its top
    }
    for (const Entry& e : entries_) {
        Button& row = bigButton(*content, e.name, "", {0, 0}, {1400, kRowHeight}, e.folder ? kFolderRow : kFileRow);
        row.gameObject().add<LayoutElement>().setPreferredSize(-1, kRowHeight);
        auto& icon = UiFactory::image(row.gameObject(), "Icon", {0, 0}, {88, 88}, e.folder ? folderIcon() : fileIcon());
        icon.rectTransform().place({0, 0.5f}, {70, 0}, {88, 88});
        icon.setRaycastTarget(false);
        GameObject* labelObject = row.gameObject().find("Text");
        labelObject->setName("Label");
        auto& label = *labelObject->get<Text>();
        label.setText(e.name);
        label.setFontSize(44);
        label.rectTransform().stretch({136, 0}, {130, 0});
        label.setAlignment(TextAnchor::MiddleLeft);
        label.setWrap(false);
        label.setColor(kInk);
        auto& order = UiFactory::text(row.gameObject(), "Order", "", {0, 0}, {100, 100}, 52);
        order.rectTransform().place({1, 0.5f}, {-70, 0}, {100, 100});
        order.setColor(kInk);
        order.gameObject().setActive(false);
        // Copied for the callback, because opening a folder replaces entries_ and a reference into
        // it would dangle. The callback's own copy lasts through openFolder, since the tapped row
        // is only marked for destruction there.
        std::string path = e.path;
        bool folder = e.folder;
        row.onClick.add([self = ref<FilePickerPanelView>(), path, folder] {
            if (!self) return;
            if (folder) self->openFolder(path);
            else self->toggle(path);
        });
    }
    refreshChoice();
}

// Tapping a chosen file takes it out again. Otherwise it is appended in multiple mode, and in
// single mode it replaces the earlier choice.
void FilePickerPanelView::toggle(const std::string& path) {
    if (closed_) return;
    auto it = std::find(chosen_.begin(), chosen_.end(), path);
    if (it != chosen_.end()) chosen_.erase(it);
    else if (op_->request().multiple) chosen_.push_back(path);
    else chosen_ = {path};
    refreshChoice();
}

// Brings row colours, order numbers, status line and confirm button in line with chosen_. Rows
// carry no path, so they are matched to entries_ by counting active ones; rebuildRows must
// therefore create them in the same order. With b chosen before a, b shows 1 and a shows 2; taking
// b out renumbers a to 1.
void FilePickerPanelView::refreshChoice() {
    if (GameObject* content = content_.get()) {
        // The shown rows are the entries, in order; rows of the folder left are inactive.
        std::size_t index = 0;
        for (int i = 0; i < content->childCount(); ++i) {
            GameObject* row = content->child(i);
            if (!row->activeSelf() || index >= entries_.size()) continue;
            const Entry* e = &entries_[index++];
            if (e->folder) continue;
            auto pos = std::find(chosen_.begin(), chosen_.end(), e->path);
            bool on = pos != chosen_.end();
            if (auto* img = row->get<Image>()) img->setColor(on ? kChosenRow : kFileRow);
            if (GameObject* order = row->find("Order")) {
                bool show = on && op_->request().multiple;
                order->setActive(show);
                if (show) order->get<Text>()->setText(std::to_string(pos - chosen_.begin() + 1));
            }
        }
    }
    // A note about the folder goes before the choice, so in a folder that was cut short the number
    // of chosen files is not shown. Confirm depends on chosen_ alone.
    std::string status;
    if (!note_.empty()) status = note_;
    else if (chosen_.size() == 1) status = fs::path(chosen_.front()).filename().string();
    else if (chosen_.size() > 1) status = std::to_string(chosen_.size()) + " files chosen";
    else if (entries_.empty()) status = "Nothing to choose here.";
    if (auto* t = statusText_.get()) t->setText(shortened(status, 40));
    if (auto* b = confirm_.get()) b->setInteractable(!chosen_.empty());
}

// Only a confirmed pick updates the shared last folder; cancelling leaves the next picker starting
// where it would have before.
void FilePickerPanelView::confirm() {
    if (closed_ || chosen_.empty()) return;
    if (lastFolder_) *lastFolder_ = folder_;
    close({true, chosen_});
}

void FilePickerPanelView::cancel() {
    if (!closed_) close({false, {}});
}

// Callers check closed_ first, as finish should get one result. The object is switched off at once
// because destruction waits, and the later onDestroy finds the operation done and adds no second
// answer.
void FilePickerPanelView::close(FilePickerResult result) {
    closed_ = true;
    // The panel counts as closed before the listener runs: it may open the next picker at once.
    if (op_) op_->finish(std::move(result));
    gameObject().setActive(false);
    destroy(&gameObject());
}

void FilePickerPanelView::update() {
    // Pressing Escape after the panel has closed is harmless, as cancel checks closed_.
    if (Input::getKeyDown(KeyCode::Escape)) cancel();
}

void FilePickerPanelView::onDestroy() {
    // Gone with its scene before an answer: the caller still hears, once, that nothing was chosen.
    closed_ = true;
    if (op_ && !op_->isDone()) {
        log("File picker closed with its scene");
        op_->finish({false, {}});
    }
}

}  // namespace engine
