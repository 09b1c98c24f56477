#pragma once
// The odd replies a real service sends now and then (tools/service-stub/odd-replies): long, empty,
// oddly typed or partly broken replies, served over the sample catalogue once a test asks.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"

namespace lvt::testing {

inline std::filesystem::path oddRepliesFolder() {
    return stubCatalogue().parent_path() / "odd-replies";
}

// Adds the routes of the folder's routes.json to the stub, in their order, before every route it has: their
// files are read from the folder, with the addresses of the real service rewritten as the catalogue's are.
inline void serveOddReplies(stub::ServiceStub& stub) {
    std::ifstream in(oddRepliesFolder() / "routes.json");
    const auto routes = nlohmann::json::parse(in).at("routes");
    // A route added goes first: the last one is added first.
    for (auto r = routes.rbegin(); r != routes.rend(); ++r) {
        stub::Route route;
        route.method = r->value("method", "GET");
        route.path = r->value("path", "");
        const auto query = r->value("query", nlohmann::json::object());
        for (const auto& [key, value] : query.items())
            route.query.emplace_back(key, value.get<std::string>());
        route.file =
            std::filesystem::absolute(oddRepliesFolder() / r->at("file").get<std::string>()).string();
        stub.addRoute(route);
    }
}

}  // namespace lvt::testing
