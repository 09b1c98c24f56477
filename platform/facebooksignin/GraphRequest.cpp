/*
 * Answers requests from a process-wide table keyed by graph path, without using the request's
 * parameters. Setters fill the table, start() picks the answer at once and delivers it later on
 * the main run loop, and the process reset empties the table.
 */
#include "facebooksignin/GraphRequest.h"

#include <variant>

#include "facebooksignin/ApplicationDelegate.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"

namespace FacebookSignIn {

namespace {
using Answer = std::variant<nlohmann::json, Foundation::NSError>;

// One entry per path holds either a result or an error, so setting one replaces the other.
std::map<std::string, Answer>& answers() {
    static std::map<std::string, Answer> table = [] {
        Foundation::ProcessReset::add("facebooksignin.GraphRequest", [] { answers().clear(); });
        return std::map<std::string, Answer>();
    }();
    return table;
}
}  // namespace

void GraphRequest::start(Handler handler) const {
    Foundation::Log::debug(kLogCategory, "GraphRequest.start " + graphPath_);
    Answer answer = Foundation::NSError{kErrorDomain, kNoSessionErrorCode, "No signed-in Facebook session."};
    if (auto it = answers().find(graphPath_); it != answers().end())
        answer = it->second;
    // Handler and answer are captured by value: the request may be gone by then, and later changes
    // to the table do not affect it.
    Foundation::RunLoop::main().async([handler = std::move(handler), answer = std::move(answer)] {
        if (!handler)
            return;
        if (const auto* result = std::get_if<nlohmann::json>(&answer))
            handler(*result, std::nullopt);
        else
            handler(std::nullopt, std::get<Foundation::NSError>(answer));
    });
}

void GraphRequest::setResult(const std::string& graphPath, nlohmann::json result) {
    answers()[graphPath] = std::move(result);
}

void GraphRequest::setError(const std::string& graphPath, Foundation::NSError error) {
    answers()[graphPath] = std::move(error);
}

}  // namespace FacebookSignIn
