#pragma once
// The engine's JSON model: nlohmann's ordered_json, so objects keep their members in the order they
// were added (request bodies are compared member by member by the server's logs and tests).
// The helpers here are total: bad text or a value of the wrong kind gives none, never an exception.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// Parses text; on bad text logs an error line naming `what` (a file name, "reply") and gives none.
std::optional<Json> parseJson(std::string_view text, std::string_view what = "JSON text");
// As parseJson, but only an object is accepted.
std::optional<Json> parseJsonObject(std::string_view text, std::string_view what = "JSON text");

// Compact or indented text; invalid UTF-8 in strings is replaced rather than thrown on.
std::string jsonDump(const Json& value, int indent = -1);

// The text of a value: a string without its quotes, or a number's decimal form (an integer, or a
// real with an integral value, without ".0"). Any other kind gives none.
std::optional<std::string> jsonText(const Json& value);
// The whole number of a value: an integer, a real with an integral value, or a text of digits with
// an optional sign ("12", "-3"). Out of range or anything else gives none.
std::optional<long long> jsonInt(const Json& value);

// A member's value, or none when `object` is not an object or has no such member.
const Json* jsonMember(const Json& object, std::string_view key);
Json* jsonMember(Json& object, std::string_view key);

class JsonDocument;

// A lasting reference to one place in a shared document: a row of an editor keeps the entry it
// shows for its whole life and changes it in place. It holds the node's path and the document,
// so it never dangles; the document moves the path when an array changes in front of the node
// (see JsonDocument) and empties the ref when the node itself is erased.
class JsonRef {
public:
    JsonRef() = default;

    Json* get() const;  // null once the node is gone
    explicit operator bool() const { return get() != nullptr; }
    Json& operator*() const { return *get(); }
    Json* operator->() const { return get(); }
    Json::json_pointer pointer() const;
    const std::shared_ptr<JsonDocument>& document() const { return document_; }

private:
    friend class JsonDocument;
    struct State {
        std::vector<std::string> path;  // reference tokens from the root
        bool alive = true;
    };
    std::shared_ptr<JsonDocument> document_;
    std::shared_ptr<State> state_;
};

// A loaded document shared by the refs into it. Change values in place through root() or a ref
// freely; insert into and erase from arrays through the document, so that refs to later
// elements follow their nodes.
class JsonDocument : public std::enable_shared_from_this<JsonDocument> {
public:
    static std::shared_ptr<JsonDocument> make(Json root = Json::object());

    Json& root() { return root_; }
    const Json& root() const { return root_; }

    // A ref to the node at `at` (empty when there is none), or to a node found by address.
    JsonRef ref(const Json::json_pointer& at);
    JsonRef ref(const Json& node);

    // Insert into the array at `array` (index past the end appends); gives a ref to the new
    // element, empty when `array` is not an array.
    JsonRef insert(const Json::json_pointer& array, std::size_t index, Json value);
    JsonRef append(const Json::json_pointer& array, Json value);
    // Removes the node from its array or object; refs to it and into it read as empty.
    bool erase(const Json::json_pointer& at);
    bool erase(const JsonRef& ref);

private:
    JsonDocument() = default;
    JsonRef makeRef(std::vector<std::string> path);
    void forEachRef(const std::function<void(JsonRef::State&)>& fn);

    Json root_;
    std::vector<std::weak_ptr<JsonRef::State>> refs_;
};

}  // namespace engine
