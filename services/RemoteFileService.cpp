/*
 * Runs HTTP transfers as coroutines and reports each outcome through a callback: nullopt or false
 * for failure, bytes or true for success. downloadAndSaveFile builds on downloadFileByte and
 * passes the bytes to FileService, while downloadAndSaveFiles starts its own requests side by side
 * and saves them once all are done. Only downloadFileByte sets www, the request getProgress reads.
 */
#include "services/RemoteFileService.h"

#include "engine/core/Log.h"
#include "services/FileService.h"

using engine::net::HttpClient;
using engine::net::HttpOutcome;

// Cuts at whichever of "?" and "#" comes first: "pages/a.png?sig=1" becomes "pages/a.png".
std::string RemoteFileService::addressForLog(const std::string& url) {
    auto q = url.find_first_of("?#");
    return q == std::string::npos ? url : url.substr(0, q);
}

float RemoteFileService::getProgress() const { return www ? www->progress() : 0.0f; }

engine::Routine RemoteFileService::downloadFileByte(std::string url, BytesResult a_result) {
    auto request = HttpClient::shared().get(url);
    // A second download replaces this handle, so progress then follows the newer one; the local
    // request keeps the first one going to its own callback.
    www = request;
    co_await engine::waitFor(request);
    const auto& r = request->result();
    if (r.ok()) {
        if (a_result) a_result(request->takeBody());
        co_return;
    }
    if (a_result) a_result(std::nullopt);
    engine::log("Error: " + r.error + "@" + addressForLog(url));
}

engine::Routine RemoteFileService::downloadAndSaveFile(std::string url, std::string save_path, BytesResult a_result) {
    std::optional<Bytes> got;
    // The lambda fills got in this frame, which outlives the awaited download, so the result can
    // be read right after.
    co_await downloadFileByte(url, [&](std::optional<Bytes> b) { got = std::move(b); });
    if (!got) {
        if (a_result) a_result(std::nullopt);
        co_return;
    }
    auto* files = FileService::Instance();
    bool saved = files && files->saveFile(save_path, *got);
    // A download that could not be saved is reported as nullopt, the same as one that failed.
    if (a_result) a_result(saved ? std::move(got) : std::nullopt);
}

engine::Routine RemoteFileService::downloadAndSaveFiles(std::vector<std::string> urls,
                                                        std::vector<std::string> save_paths, FlagResult a_result) {
    // Address i is saved to path i, so unequal lists are refused before any request starts.
    if (urls.size() != save_paths.size()) {
        engine::error("downloadAndSaveFiles: " + std::to_string(urls.size()) + " addresses for " +
                      std::to_string(save_paths.size()) + " paths");
        if (a_result) a_result(false);
        co_return;
    }
    std::vector<engine::net::HttpRequestPtr> requests;
    for (auto& u : urls) requests.push_back(HttpClient::shared().get(u));
    co_await engine::until([&] {
        for (auto& r : requests)
            if (!r->isDone()) return false;
        return true;
    });
    // Files are saved in list order and the first failure ends the routine. If the second of three
    // fails, the first stays on disk and the third is not saved, even if it arrived. Empty lists
    // pass straight through and report true.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (!requests[i]->result().ok()) {
            engine::log("failed to download" + addressForLog(urls[i]));
            if (a_result) a_result(false);
            co_return;
        }
        auto* files = FileService::Instance();
        if (!files || !files->saveFile(save_paths[i], requests[i]->result().body)) {
            engine::log("failed to save" + save_paths[i]);
            if (a_result) a_result(false);
            co_return;
        }
    }
    if (a_result) a_result(true);
}

engine::Routine RemoteFileService::uploadFile(Bytes data, std::string url, FlagResult a_result) {
    // The upload address expects the bare word, not a media type.
    auto request = HttpClient::shared().put(url, std::move(data), "png");
    co_await engine::waitFor(request);
    const auto& r = request->result();
    if (!r.ok()) {
        engine::log(r.error);
        if (a_result) a_result(false);
        co_return;
    }
    if (a_result) a_result(true);
}
