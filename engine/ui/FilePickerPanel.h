#pragma once
// The app's file picker: an in-app panel over everything else (an overlay canvas of its own,
// sorted on top) drawn with the engine UI in the app font. It shows its title, the current folder,
// the folders and the files that match the request's extensions in rows large enough for a
// finger, and the confirm and Cancel buttons. Single selection keeps the last file tapped;
// multiple selection toggles files and keeps the order they were chosen in, across folders.
//
// The panel lives in the active scene: a scene change closes it as cancelled. One panel is open
// at a time; a second open while one shows fails at once (a double tap on "Load" must not stack
// dialogs). Escape cancels.
//
// Object names, for tests and scripts: the root "FilePicker"; "Title", "Folder", "Up", "Status",
// "Confirm" (labelled with the request's confirm label) and "Cancel"; one row per entry under
// "List/Viewport/Content", named after the entry ("notes", "cat.png"), with "Label" and, when
// chosen in multiple mode, "Order" showing its place in the choice.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/platform/FilePicker.h"

namespace engine {

class Button;
class ScrollRect;
class Text;

struct FilePickerPanelOptions {
    int sortingOrder = 30000;
    // Shown when the request names no start folder and no panel has confirmed yet; "" the
    // user's home folder.
    std::string defaultFolder;
    // Rows built for one folder at most; the rest are left out with a note.
    std::size_t maxEntries = 400;
};

class FilePickerPanelView;

class FilePickerPanel : public FilePicker {
public:
    FilePickerPanel();
    explicit FilePickerPanel(FilePickerPanelOptions options);

    FilePickOperationPtr open(const FilePickerRequest& request, FilePickOperation::Done done = {}) override;

    bool isOpen() const;
    // The folder a request without a start folder opens: where the last confirmed choice was made.
    const std::string& lastFolder() const { return *lastFolder_; }

private:
    FilePickerPanelOptions options_;
    Ref<FilePickerPanelView> shown_;
    std::shared_ptr<std::string> lastFolder_;
};

// The panel's behaviour on its root object. Its actions are what the rows and buttons run.
class FilePickerPanelView : public Behaviour {
public:
    struct Entry {
        std::string name;
        std::string path;  // full path
        bool folder = false;
    };

    void setUp(FilePickOperationPtr operation, const std::string& folder, const FilePickerPanelOptions& options,
               std::shared_ptr<std::string> lastFolder);

    const std::string& folder() const { return folder_; }
    const std::vector<Entry>& entries() const { return entries_; }
    // Full paths in the order they were chosen.
    const std::vector<std::string>& chosen() const { return chosen_; }
    bool closed() const { return closed_; }

    // Lists a folder; false (the old folder stays, a note says why) when it cannot be read.
    bool openFolder(const std::string& path);
    void goUp();
    // Chooses a file, or lets it go when it is chosen already.
    void toggle(const std::string& path);
    // Closes with the chosen paths; nothing happens while none is chosen.
    void confirm();
    void cancel();

    void update() override;
    void onDestroy() override;

private:
    void build();
    void rebuildRows();
    void refreshChoice();
    void close(FilePickerResult result);
    bool matches(const std::string& fileName) const;

    FilePickOperationPtr op_;
    FilePickerPanelOptions options_;
    std::shared_ptr<std::string> lastFolder_;
    std::vector<std::string> extensions_;  // lower case, with the dot
    std::string folder_;
    std::vector<Entry> entries_;
    std::vector<std::string> chosen_;
    std::string note_;  // why a folder is not shown, or that rows were left out
    bool closed_ = false;
    Ref<Text> folderText_, statusText_;
    Ref<Button> confirm_;
    Ref<GameObject> content_;
    Ref<ScrollRect> scroll_;
};

}  // namespace engine
