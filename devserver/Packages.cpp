/*
 * Works out what each package archive holds and writes it as a zip file. entries() alone decides
 * the contents, and both sourceHash() and build() go through it, so the hash covers the same list
 * that ends up in the archive. Most entries name a file on disk that is read later, while the
 * generated config.json travels as bytes. An empty list means that there is nothing to build, and
 * build() refuses it.
 */
#include "devserver/Packages.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <regex>
#include <set>

#include "devserver/Crypto.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace devserver {

namespace {

// A child without a cover adds nothing. For child 42 and prefix "eBooks/" the entry is
// eBooks/1_42.png, whatever the source file is called.
void addCover(const Catalog& catalog, std::vector<PackageEntry>& out, const Node& child, const std::string& prefix) {
    if (!child.cover.empty())
        out.push_back({prefix + "1_" + std::to_string(child.id) + ".png", catalog.sourcePath(child.cover), {}});
}

// The paths are bare names. entries() stores the files under word/<id>/ with the same
// pictureName() and soundName(), so the two must change together.
Json wordEntry(const Word& w) {
    return Json{{"id", w.id},
                {"word", w.word},
                {"file_list", Json::array({Json{{"type", 1}, {"path", w.pictureName()}},
                                           Json{{"type", 3}, {"path", w.soundName()}}})}};
}

}  // namespace

std::string Packages::fileName(std::int64_t id, int version) {
    return std::to_string(id) + "_v" + std::to_string(version) + ".zip";
}

// Games follow the order of the lesson's children. A word used by two games is listed in both,
// although entries() stores its files once.
Json Packages::lessonConfig(const Node& lesson, int version) const {
    Json games = Json::array();
    for (auto childId : lesson.children) {
        const Node* a = catalog_.node(childId);
        if (!a) continue;
        Json words = Json::array();
        for (auto w : a->words)
            if (const Word* word = catalog_.word(w)) words.push_back(wordEntry(*word));
        Json resources = Json::array();
        for (const auto& r : a->resources) resources.push_back(Json{{"key", r.key}, {"path", r.path}});
        games.push_back(Json{{"id", a->id},
                             {"game_type", a->type},
                             {"word_list", words},
                             {"resources", resources},
                             {"custom_config", a->customConfig}});
    }
    // The authoring tool writes the id and version as texts of digits; so do we.
    return Json{{"id", std::to_string(lesson.id)}, {"version", std::to_string(version)}, {"game_list", games}};
}

std::vector<PackageEntry> Packages::entries(std::int64_t id, int version) const {
    std::vector<PackageEntry> out;
    if (id == catalog_.globalPackage().id) {
        for (const auto& [from, to] : catalog_.globalFolders()) {
            std::string folder = catalog_.sourcePath(from);
            for (const auto& name : engine::files::listFiles(folder))
                out.push_back({to + "/" + name, engine::files::join(folder, name), {}});
        }
    } else if (id == catalog_.storybookCovers().id) {
        // Only free books put their cover into this shared package.
        for (auto b : catalog_.storybooks())
            if (const Node* book = catalog_.node(b); book && book->free) addCover(catalog_, out, *book, "eBooks/");
    } else if (const Node* n = catalog_.node(id); n && n->hasPackage) {
        switch (n->section) {
            case Section::Level:
                for (auto c : n->children) addCover(catalog_, out, *catalog_.node(c), "");
                break;
            case Section::Unit:
            case Section::SchoolLesson: {
                out.push_back({"config.json", {}, lessonConfig(*n, version).dump(2)});
                // A set, so a word shared by several children is stored once. Its ascending order
                // also keeps the entry list, and with it the source hash, independent of the order
                // in which the children name their words.
                std::set<std::int64_t> words;
                for (auto c : n->children) {
                    const Node& a = *catalog_.node(c);
                    addCover(catalog_, out, a, "");
                    for (const auto& r : a.resources)
                        out.push_back({"res/" + std::to_string(a.id) + "/" + r.path, catalog_.sourcePath(r.from), {}});
                    words.insert(a.words.begin(), a.words.end());
                }
                for (auto w : words) {
                    const Word& word = *catalog_.word(w);
                    std::string folder = "word/" + std::to_string(w) + "/";
                    out.push_back({folder + word.pictureName(), catalog_.sourcePath(word.picture), {}});
                    out.push_back({folder + word.soundName(), catalog_.sourcePath(word.sound), {}});
                }
                break;
            }
            default:
                if (n->type == EREADER) {
                    // Takes names such as 1_12.png and 1_12.ogg and leaves other files in the
                    // folder out of the package.
                    static const std::regex page(R"(1_[0-9]+\.(png|ogg))");
                    std::string folder = catalog_.sourcePath(n->pages);
                    for (const auto& name : engine::files::listFiles(folder))
                        if (std::regex_match(name, page)) out.push_back({name, engine::files::join(folder, name), {}});
                } else if (n->type == EWORKSHEET) {
                    // Archive names count from 1 while the vectors count from 0: the first page is
                    // 2_1.png and the first sticker sheet 3_1.png.
                    for (std::size_t k = 0; k < n->worksheetPages.size(); ++k)
                        out.push_back({"2_" + std::to_string(k + 1) + ".png", catalog_.sourcePath(n->worksheetPages[k]), {}});
                    for (std::size_t k = 0; k < n->stickerSheets.size(); ++k)
                        out.push_back({"3_" + std::to_string(k + 1) + ".png", catalog_.sourcePath(n->stickerSheets[k]), {}});
                }
                break;
        }
    }
    // One missing source empties the whole list, so build() fails instead of writing an archive
    // with a gap. Entries with an empty source carry their own bytes and pass.
    for (const auto& e : out)
        if (!e.source.empty() && !engine::files::isFile(e.source)) {
            engine::error("devserver: package " + std::to_string(id) + " is missing its source " + e.source);
            return {};
        }
    return out;
}

std::string Packages::sourceHash(std::int64_t id) const {
    std::string all;
    // The version is fixed at 0 because config.json contains it; with the real version, each bump
    // would change the hash of unchanged sources.
    for (const auto& e : entries(id, 0)) {
        all += e.name;
        // The NUL and the newline mark where a name and an entry end. Names are hashed too, so
        // renaming an entry counts as a change.
        all.push_back('\0');
        if (e.source.empty()) {
            all += sha256Hex(e.bytes);
        } else {
            auto bytes = engine::files::readText(e.source);
            all += bytes ? sha256Hex(*bytes) : std::string("missing");
        }
        all.push_back('\n');
    }
    return sha256Hex(all);
}

bool Packages::build(std::int64_t id, int version, const std::string& path) const {
    auto list = entries(id, version);
    if (list.empty()) {
        engine::error("devserver: package " + std::to_string(id) + " has nothing to hold");
        return false;
    }
    // The archive is written beside its final name and renamed, so a reader never sees half a file.
    std::string tmp = path + ".part";
    engine::files::removeFile(tmp);
    int err = 0;
    zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
        engine::error("devserver: cannot create archive " + tmp);
        return false;
    }
    // libzip reads the buffers when it closes the archive, so they live until then.
    std::vector<std::string> held;
    // Reserving room for the whole list keeps the vector from reallocating. That would move the
    // strings, and a short string commonly keeps its characters inside itself, so libzip would be
    // left with a stale pointer.
    held.reserve(list.size());
    // One constant time for each entry, so a rebuild doesn't differ merely by when it ran. The day
    // is set because tm_mday counts from 1, while the zeroed month already means January.
    std::tm fixed{};
    fixed.tm_year = 124;
    fixed.tm_mday = 1;
    const std::time_t stamp = std::mktime(&fixed);
    bool ok = true;
    for (const auto& e : list) {
        if (e.source.empty()) {
            held.push_back(e.bytes);
        } else {
            auto bytes = engine::files::readText(e.source);
            if (!bytes) {
                ok = false;
                break;
            }
            held.push_back(std::move(*bytes));
        }
        // The last argument, 0, tells libzip not to free the buffer, which belongs to held.
        zip_source_t* src = zip_source_buffer(z, held.back().data(), held.back().size(), 0);
        zip_int64_t index = src ? zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // After a successful add the archive owns the source; after a failed one it is still
            // ours to free.
            if (src) zip_source_free(src);
            ok = false;
            break;
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        zip_file_set_mtime(z, static_cast<zip_uint64_t>(index), stamp, 0);
    }
    if (!ok) {
        // Closes the handle without writing the archive.
        zip_discard(z);
        engine::error("devserver: cannot fill archive for package " + std::to_string(id));
        return false;
    }
    // The archive is written out here. When that fails the handle stays open, so the error text is
    // read first and the handle discarded after it.
    if (zip_close(z) != 0) {
        engine::error(std::string("devserver: cannot write archive: ") + zip_strerror(z));
        zip_discard(z);
        return false;
    }
    return engine::files::renamePath(tmp, path);
}

}  // namespace devserver
