#pragma once
// Choosing files on the machine: a dialog with a title and a confirm label, single or multiple
// selection. Opening one gives an operation a routine can await; the result also goes to an
// optional callback, once, when the dialog closes.
//
// The app's picker is an in-app panel drawn with the engine UI, so it lives with the UI layer; this
// header holds the interface it implements and the test double.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Async.h"

namespace engine {

struct FilePickerRequest {
    bool multiple = false;
    std::string title = "Load";
    std::string confirmLabel = "Select";
    std::string startFolder;  // "" for the picker's own choice
    std::string fileName;     // preset name, "" for none
    std::vector<std::string> extensions;  // ".png"; empty for every file
};

struct FilePickerResult {
    bool success = false;            // false when cancelled or failed
    std::vector<std::string> paths;  // full paths, in the order the user chose them
};

class FilePickOperation : public AsyncOperation {
public:
    using Done = std::function<void(const FilePickerResult&)>;
    explicit FilePickOperation(FilePickerRequest request, Done done = {})
        : request_(std::move(request)), done_(std::move(done)) {}

    bool isDone() const override { return finished_; }
    const FilePickerRequest& request() const { return request_; }
    const FilePickerResult& result() const { return result_; }

    // Closes the dialog with a result; later calls are ignored.
    void finish(FilePickerResult result);

private:
    FilePickerRequest request_;
    Done done_;
    bool finished_ = false;
    FilePickerResult result_;
};

using FilePickOperationPtr = std::shared_ptr<FilePickOperation>;

class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual FilePickOperationPtr open(const FilePickerRequest& request, FilePickOperation::Done done = {}) = 0;
};

// Test double: each open takes the next queued result and finishes with it on the next frame; with
// none queued the dialog stays open until the test closes it through the operation.
class ScriptedFilePicker : public FilePicker {
public:
    FilePickOperationPtr open(const FilePickerRequest& request, FilePickOperation::Done done = {}) override;

    void queueResult(FilePickerResult result) { queued_.push_back(std::move(result)); }
    void queueChoice(std::vector<std::string> paths) { queueResult({true, std::move(paths)}); }
    void queueCancel() { queueResult({false, {}}); }

    const std::vector<FilePickOperationPtr>& opened() const { return opened_; }

private:
    std::vector<FilePickerResult> queued_;
    std::vector<FilePickOperationPtr> opened_;
};

}  // namespace engine
