#pragma once
// The app's one way of talking to the web service: posts a JSON object to a server script and hands
// the reply object to a callback, repairing every failure into a reply of the same shape. A reply
// whose code says the access token is invalid or expired opens "TokenExpiredScene" and drops every
// reply after it until the next login request.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/io/Json.h"
#include "services/Singleton.h"

class HttpService : public Singleton<HttpService> {
public:
    using Json = engine::Json;
    using Result = std::function<void(const Json&)>;

    // A routine: the caller starts it (usually awaits it). a_result is called at most once, before
    // the routine ends; only a dropped reply ends it without a call.
    engine::Routine post(Json post_obj, std::string url, Result a_result);

    static std::optional<Json> processNodeTreeArray(const Json& input_array, bool sort_by_time);
    static Json processeReaderNodeArray(const Json& input_array);
    static std::string getErrorMessage(const Json& res);

    // {"code": "-1", "data": {"en": "Failed to connect to server."}}
    static Json failureReply();
    // {"data": null}
    static Json emptyListReply();

    static bool drop_all_request();
    // The token the app holds now; a token failure for a request that carried another one (an old
    // session's late reply) must not log the current user out. Set by the user service.
    static void setCurrentTokenSource(std::function<std::string()> source);
    // The request text for the log: without "access_token", "password", "code" and "key".
    static std::string redactedRequestText(const Json& post_obj);
    // Tests start each run afresh.
    static void resetForTests();
};
