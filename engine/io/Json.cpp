/*
 * Parses, prints and converts JSON values, and gives out refs that keep pointing at the same node
 * while a document is edited. A ref stores a path of tokens instead of a raw pointer, and each
 * access walks that path from the root. The document keeps weak pointers to the refs' states, so
 * insert and erase can renumber or kill them. Array edits must therefore go through the document's
 * own methods, or paths go stale.
 */
#include "engine/io/Json.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>

#include "engine/core/Log.h"

namespace engine {

namespace {

// JSON Pointer uses '/' as separator and '~' as escape, so a key "a/b~c" becomes "a~1b~0c".
std::string escapeToken(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

Json::json_pointer toPointer(const std::vector<std::string>& path) {
    std::string text;
    for (const auto& t : path) {
        text += '/';
        text += escapeToken(t);
    }
    return Json::json_pointer(text);
}

// The pointer gives up its tokens from the back, so they are collected in reverse and turned round
// at the end: "/list/0" yields "0", "list", then {"list", "0"}.
std::vector<std::string> toTokens(const Json::json_pointer& p) {
    std::vector<std::string> out;
    Json::json_pointer cur = p;
    while (!cur.empty()) {
        out.push_back(cur.back());
        cur.pop_back();
    }
    return {out.rbegin(), out.rend()};
}

std::optional<std::size_t> parseIndex(const std::string& token) {
    std::size_t i = 0;
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), i);
    // The whole token must be a number: "", "-1" and "12x" are refused.
    if (token.empty() || ec != std::errc() || ptr != token.data() + token.size()) return std::nullopt;
    return i;
}

// Objects take a token as a key, arrays as an index. A missing key, an index past the end or a
// scalar with tokens left gives null; an empty path gives the root.
Json* resolve(Json& root, const std::vector<std::string>& path) {
    Json* node = &root;
    for (const auto& token : path) {
        if (node->is_object()) {
            auto it = node->find(token);
            if (it == node->end()) return nullptr;
            node = &*it;
        } else if (node->is_array()) {
            auto i = parseIndex(token);
            if (!i || *i >= node->size()) return nullptr;
            node = &(*node)[*i];
        } else {
            return nullptr;
        }
    }
    return node;
}

bool findPath(const Json& node, const Json* target, std::vector<std::string>& path) {
    // Compares addresses, not values, so an equal copy of a node is not found. On success path
    // holds the way to the target; on failure each push has been undone.
    if (&node == target) return true;
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            path.push_back(it.key());
            if (findPath(*it, target, path)) return true;
            path.pop_back();
        }
    } else if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i) {
            path.push_back(std::to_string(i));
            if (findPath(node[i], target, path)) return true;
            path.pop_back();
        }
    }
    return false;
}

// A path counts as its own prefix, which erase relies on to kill refs to the removed node itself.
bool startsWith(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

std::optional<Json> parseJson(std::string_view text, std::string_view what) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        engine::error("Cannot read " + std::string(what) + " as JSON: " + e.what());
        return std::nullopt;
    }
}

std::optional<Json> parseJsonObject(std::string_view text, std::string_view what) {
    auto j = parseJson(text, what);
    if (j && !j->is_object()) {
        engine::error("Cannot read " + std::string(what) + " as JSON: not an object");
        return std::nullopt;
    }
    return j;
}

std::string jsonDump(const Json& value, int indent) {
    // Invalid UTF-8 is written as the replacement character; the default handler would throw.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> jsonText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    // Unsigned must be tested first, because is_number_integer is also true for unsigned values
    // and a large one would come out negative.
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        std::string s = value.dump();
        // Whole floats lose their tail, so 3.0 reads "3" while 2.5 stays "2.5".
        if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
        return s;
    }
    return std::nullopt;
}

std::optional<long long> jsonInt(const Json& value) {
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Inside the range where every double is exact and converts without overflow.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
        return static_cast<long long>(d);
    }
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        std::size_t start = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
        // Catches both the empty string and a lone sign, so s[0] below exists.
        if (start == s.size()) return std::nullopt;
        for (std::size_t i = start; i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
        long long out = 0;
        // from_chars accepts a leading '-' but not '+', so a plus is skipped: "+42" gives 42. Too
        // many digits come back as an error in ec.
        const char* first = s.data() + (s[0] == '+' ? 1 : 0);
        auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), out);
        if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

// Null means "no such member or not an object"; a member whose value is JSON null still gives a
// pointer.
const Json* jsonMember(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

Json* jsonMember(Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Resolved afresh on each call, since an edit may move nodes in memory. Don't hold the returned
// pointer across a change to the document.
Json* JsonRef::get() const {
    if (!document_ || !state_ || !state_->alive) return nullptr;
    return resolve(document_->root(), state_->path);
}

Json::json_pointer JsonRef::pointer() const { return state_ ? toPointer(state_->path) : Json::json_pointer(); }

std::shared_ptr<JsonDocument> JsonDocument::make(Json root) {
    // The document has to be owned by a shared_ptr, because makeRef calls shared_from_this.
    std::shared_ptr<JsonDocument> doc(new JsonDocument());
    doc->root_ = std::move(root);
    return doc;
}

JsonRef JsonDocument::makeRef(std::vector<std::string> path) {
    JsonRef r;
    r.document_ = shared_from_this();
    r.state_ = std::make_shared<JsonRef::State>();
    r.state_->path = std::move(path);
    // States whose refs are gone are dropped here, so the list doesn't grow with each ref ever
    // made.
    std::erase_if(refs_, [](const auto& w) { return w.expired(); });
    refs_.push_back(r.state_);
    return r;
}

void JsonDocument::forEachRef(const std::function<void(JsonRef::State&)>& fn) {
    for (auto& w : refs_)
        if (auto s = w.lock(); s && s->alive) fn(*s);
}

JsonRef JsonDocument::ref(const Json::json_pointer& at) {
    auto path = toTokens(at);
    if (!resolve(root_, path)) return {};
    return makeRef(std::move(path));
}

JsonRef JsonDocument::ref(const Json& node) {
    std::vector<std::string> path;
    if (!findPath(root_, &node, path)) return {};
    return makeRef(std::move(path));
}

JsonRef JsonDocument::insert(const Json::json_pointer& array, std::size_t index, Json value) {
    auto base = toTokens(array);
    Json* arr = resolve(root_, base);
    if (!arr || !arr->is_array()) return {};
    // An index past the end means append, which is how append can pass the largest size_t.
    index = std::min(index, arr->size());
    arr->insert(arr->begin() + std::ptrdiff_t(index), std::move(value));
    // Refs at or after the new element move one place on.
    forEachRef([&](JsonRef::State& s) {
        // Refs to the array itself or outside it are unaffected. After an insert at 1,
        // "/list/2/name" becomes "/list/3/name" and "/list/0" stays.
        if (s.path.size() <= base.size() || !startsWith(s.path, base)) return;
        auto i = parseIndex(s.path[base.size()]);
        if (i && *i >= index) s.path[base.size()] = std::to_string(*i + 1);
    });
    // The new element's ref is made after the shift; registered earlier, it would have been moved
    // along with the others.
    auto path = base;
    path.push_back(std::to_string(index));
    return makeRef(std::move(path));
}

JsonRef JsonDocument::append(const Json::json_pointer& array, Json value) {
    return insert(array, std::numeric_limits<std::size_t>::max(), std::move(value));
}

bool JsonDocument::erase(const Json::json_pointer& at) {
    auto path = toTokens(at);
    // The root has no parent to be removed from, so it can't be erased.
    if (path.empty() || !resolve(root_, path)) return false;
    std::vector<std::string> base(path.begin(), path.end() - 1);
    Json* parent = resolve(root_, base);
    const std::string& last = path.back();
    // Removing an object's member renames no sibling, so only refs at or below it die.
    if (parent->is_object()) {
        parent->erase(last);
        forEachRef([&](JsonRef::State& s) {
            if (startsWith(s.path, path)) s.alive = false;
        });
        return true;
    }
    std::size_t index = *parseIndex(last);  // it resolved, so it is an index
    parent->erase(parent->begin() + std::ptrdiff_t(index));
    // Erasing element 1 kills "/list/1" and whatever lies below it, and turns "/list/2/name" into
    // "/list/1/name".
    forEachRef([&](JsonRef::State& s) {
        if (s.path.size() <= base.size() || !startsWith(s.path, base)) return;
        auto i = parseIndex(s.path[base.size()]);
        if (!i) return;
        if (*i == index)
            s.alive = false;
        else if (*i > index)
            s.path[base.size()] = std::to_string(*i - 1);
    });
    return true;
}

bool JsonDocument::erase(const JsonRef& ref) {
    // A ref from another document is refused, since its path might happen to resolve here and
    // remove an unrelated node.
    if (!ref || ref.document_.get() != this) return false;
    return erase(ref.pointer());
}

}  // namespace engine
