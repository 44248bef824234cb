#pragma once
// Raw bytes to and from addresses the web service hands out: package archives and worksheet
// pages down, worksheet pages up.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"
#include "services/Singleton.h"

class RemoteFileService : public Singleton<RemoteFileService> {
public:
    using Bytes = std::vector<std::uint8_t>;
    using BytesResult = std::function<void(std::optional<Bytes>)>;
    using FlagResult = std::function<void(bool)>;

    engine::Routine downloadFileByte(std::string url, BytesResult a_result);
    engine::Routine downloadAndSaveFile(std::string url, std::string save_path, BytesResult a_result);
    engine::Routine downloadAndSaveFiles(std::vector<std::string> urls, std::vector<std::string> save_paths,
                                         FlagResult a_result);
    engine::Routine uploadFile(Bytes data, std::string url, FlagResult a_result);
    // Progress (0 to 1) of the last single download.
    float getProgress() const;

    // An address for the log: pre-signed addresses carry credentials in their query string.
    static std::string addressForLog(const std::string& url);

private:
    engine::net::HttpRequestPtr www;
};
