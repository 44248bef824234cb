/*
 * Completes file dialogs: an operation stores its first result and then calls the callback, while
 * the scripted picker feeds it queued results a frame later.
 */
#include "engine/platform/FilePicker.h"

#include "engine/platform/NextFrame.h"

namespace engine {

void FilePickOperation::finish(FilePickerResult result) {
    if (finished_) return;
    // A single-file dialog never answers more than one path, whatever its backend returned.
    if (!request_.multiple && result.paths.size() > 1) result.paths.resize(1);
    if (!result.success) result.paths.clear();
    result_ = std::move(result);
    finished_ = true;
    // finished_ is already set here, so a callback that calls finish again changes nothing.
    if (auto done = std::move(done_)) done(result_);
}

FilePickOperationPtr ScriptedFilePicker::open(const FilePickerRequest& request, FilePickOperation::Done done) {
    auto op = std::make_shared<FilePickOperation>(request, std::move(done));
    opened_.push_back(op);
    if (!queued_.empty()) {
        auto result = std::move(queued_.front());
        queued_.erase(queued_.begin());
        // Waiting a frame lets the caller hold the operation before its callback runs.
        platform::runNextFrame([op, result = std::move(result)] { op->finish(result); });
    }
    return op;
}

}  // namespace engine
