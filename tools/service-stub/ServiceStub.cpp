#include "service-stub/ServiceStub.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "foundation/Log.h"
#include "service-stub/AccountLists.h"
#include "service-stub/SearchReplies.h"

namespace lvt::stub {

namespace {

// Connections waiting to be taken: a burst of them (a screen's requests at once, a list of downloads) is
// taken, not left to the client's retry a second later.
constexpr int kListenQueue = 128;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecode(const std::string& text, bool plusIsBlank) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (plusIsBlank && text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A media host's validators of a song or video: a strong ETag of its bytes and, for a file, the time it
// was last written as an HTTP date (none for a body given in a route).
struct MediaValidators {
    std::string etag;
    std::string lastModified;

    MediaValidators(const std::string& body, const std::optional<std::filesystem::path>& file) {
        std::uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : body)
            hash = (hash ^ c) * 1099511628211ull;
        char text[40];
        std::snprintf(text, sizeof text, "\"%016llx-%zx\"", static_cast<unsigned long long>(hash),
                      body.size());
        etag = text;
        struct stat info {};
        if (file && ::stat(file->c_str(), &info) == 0) {
            std::tm utc{};
            gmtime_r(&info.st_mtime, &utc);
            char date[64];
            std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &utc);
            lastModified = date;
        }
    }
    // Whether "If-Range" names this file as it is now.
    bool match(const std::string& ifRange) const {
        return ifRange == etag || (!lastModified.empty() && ifRange == lastModified);
    }
};

bool isMedia(const std::string& contentType) {
    return contentType.starts_with("audio/") || contentType.starts_with("video/");
}

std::string contentTypeFor(const std::filesystem::path& path) {
    const std::string ext = lower(path.extension().string());
    if (ext == ".json")
        return "application/json; charset=utf-8";
    if (ext == ".html" || ext == ".htm" || ext == ".php")
        return "text/html; charset=utf-8";
    if (ext == ".xml")
        return "application/xml; charset=utf-8";
    if (ext == ".txt")
        return "text/plain; charset=utf-8";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".gif")
        return "image/gif";
    if (ext == ".mp3")
        return "audio/mpeg";
    if (ext == ".m4a")
        return "audio/mp4";
    if (ext == ".mp4")
        return "video/mp4";
    return "application/octet-stream";
}

// Shuts the connection of a request down at once, so that the client gets no reply at all.
void dropConnection(int localPort, int remotePort) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr)
        return;
    while (dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2)
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
            continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        if (local.ss_family != AF_INET || peer.ss_family != AF_INET)
            continue;
        const auto* l = reinterpret_cast<const sockaddr_in*>(&local);
        const auto* p = reinterpret_cast<const sockaddr_in*>(&peer);
        if (ntohs(l->sin_port) == localPort && ntohs(p->sin_port) == remotePort) {
            ::shutdown(fd, SHUT_RDWR);
            break;
        }
    }
    ::closedir(fds);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::optional<std::string> valueOf(const Pairs& pairs, const std::string& key) {
    for (const auto& [k, v] : pairs)
        if (k == key)
            return v;
    return std::nullopt;
}

struct Mount {
    std::string prefix;
    std::filesystem::path dir;
};

struct FaultRule {
    std::string method;
    std::string pattern;
    Fault fault;
};

}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& text) {
    // Iterative glob with backtracking to the last "*".
    std::size_t p = 0, t = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::pair<std::string, std::string>> decodeQuery(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start <= query.size()) {
        const auto end = std::min(query.find('&', start), query.size());
        const std::string item = query.substr(start, end - start);
        if (!item.empty()) {
            const auto eq = item.find('=');
            if (eq == std::string::npos) {
                pairs.emplace_back(percentDecode(item, true), "");
            } else {
                pairs.emplace_back(percentDecode(item.substr(0, eq), true),
                                   percentDecode(item.substr(eq + 1), true));
            }
        }
        start = end + 1;
    }
    return pairs;
}

std::optional<std::string> LoggedRequest::queryValue(const std::string& key) const {
    return valueOf(query, key);
}

std::optional<std::string> LoggedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (lower(k) == lower(name))
            return v;
    return std::nullopt;
}

struct ServiceStub::Impl {
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    std::string baseUrl;
    std::string failure;  // why start() failed last

    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopRequested = false;
    std::uint64_t releases = 0;  // how many times held replies were let go
    // Shared, so that a request takes its route without copying its body while it holds the lock.
    std::vector<std::shared_ptr<const Route>> addedRoutes;
    std::vector<std::shared_ptr<const Route>> catalogueRoutes;
    std::vector<Mount> mounts;
    std::vector<std::pair<std::string, std::string>> rewrites;  // in text replies of routes: from, to
    // The search indexes that routes name, by their file's name in the catalogue.
    std::map<std::string, std::shared_ptr<const SearchReplies>> searches;
    std::vector<FaultRule> faults;
    std::vector<LoggedRequest> log;
    std::size_t logged = 0;  // requests since the start or the last clear, kept in `log` or not
    std::size_t inFlight = 0;
    std::size_t peakInFlight = 0;
    int listeningSocket = -1;
    // What the stub keeps for each account: its lists start as the replies of the routes that name them,
    // and a liked or added song is found in the search indexes.
    AccountLists accounts{
        [this](AccountLists::Use use) { return startingReply(use); },
        [this](const std::string& kind, const std::string& id) { return indexedSong(kind, id); }};

    std::optional<std::string> startingReply(AccountLists::Use use) const {
        const std::string name = AccountLists::nameOf(use);
        std::shared_ptr<const Route> route;
        {
            std::lock_guard lock(mutex);
            for (const auto* list : {&addedRoutes, &catalogueRoutes})
                for (const auto& candidate : *list)
                    if (!route && candidate->account == name)
                        route = candidate;
        }
        if (!route || (!route->body && route->file.empty()))
            return std::nullopt;
        auto text = route->body ? route->body : readFile(options.catalogue / route->file);
        if (text)
            rewrite(*text);
        return text;
    }

    std::optional<std::string> indexedSong(const std::string& kind, const std::string& id) const {
        std::lock_guard lock(mutex);
        for (const auto& [name, search] : searches)
            if (auto item = search->item(kind, id))
                return item;
        return std::nullopt;
    }

    // False, with the reason in `failure`, when the catalogue cannot be read.
    bool loadCatalogue() {
        if (options.catalogue.empty())
            return true;
        const auto file = options.catalogue / "routes.json";
        std::error_code error;
        if (!std::filesystem::is_directory(options.catalogue, error)) {
            failure = "the catalogue folder " + options.catalogue.string() + " does not exist";
            return false;
        }
        auto text = readFile(file);
        if (!text) {
            failure = "the catalogue's route table " + file.string() + " cannot be read";
            return false;
        }
        if (!readRouteTable(*text, file.string()))
            return false;
        for (const auto& route : catalogueRoutes) {
            if (auto why = route->search.empty() ? std::nullopt : loadSearch(route->search)) {
                failure = *why;
                return false;
            }
        }
        return true;
    }

    // Reads the catalogue's search index `name` once: why it cannot be read, or none.
    std::optional<std::string> loadSearch(const std::string& name) {
        {
            std::lock_guard lock(mutex);
            if (searches.contains(name))
                return std::nullopt;
        }
        const auto file = options.catalogue / name;
        const auto text = readFile(file);
        if (!text)
            return "the catalogue's search index " + file.string() + " cannot be read";
        std::string reason;
        auto replies = SearchReplies::read(*text, reason);
        if (!replies)
            return "the catalogue's search index " + file.string() + " is not one: " + reason;
        std::lock_guard lock(mutex);
        searches.emplace(name, std::make_shared<const SearchReplies>(std::move(*replies)));
        return std::nullopt;
    }

    std::shared_ptr<const SearchReplies> searchOf(const std::string& name) const {
        std::lock_guard lock(mutex);
        const auto it = searches.find(name);
        return it == searches.end() ? nullptr : it->second;
    }

    // False, with the reason in `failure`, when `text` is not a table of routes (`name` says whose).
    bool readRouteTable(const std::string& text, const std::string& name) {
        auto json = nlohmann::json::parse(text, nullptr, false);
        failure = "the catalogue's route table " + name + " is not a table of routes";
        if (!json.is_object())
            return false;
        try {
            const auto routes = json.value("routes", nlohmann::json::array());
            for (const auto& r : routes) {
                Route route;
                route.method = r.value("method", "GET");
                route.target = r.value("target", "");
                route.path = r.value("path", "");
                for (const auto& [key, pairs] :
                     {std::pair<const char*, Pairs*>{"query", &route.query}, {"form", &route.form}}) {
                    const auto patterns = r.value(key, nlohmann::json::object());
                    for (const auto& [name, value] : patterns.items())
                        pairs->emplace_back(name, value.get<std::string>());
                }
                route.file = r.value("file", "");
                route.search = r.value("search", "");
                if (r.contains("body"))
                    route.body = r.at("body").get<std::string>();
                route.status = r.value("status", 200);
                route.contentType = r.value("contentType", "");
                route.account = r.value("account", "");
                if (!route.account.empty() && !AccountLists::useNamed(route.account)) {
                    failure = "the catalogue's route table " + name + " names an unknown account list \"" +
                              route.account + "\"";
                    return false;
                }
                const auto headers = r.value("headers", nlohmann::json::object());
                for (const auto& [name, value] : headers.items())
                    route.headers.emplace_back(name, value.get<std::string>());
                catalogueRoutes.push_back(std::make_shared<const Route>(std::move(route)));
            }
            const auto rewriteList = json.value("rewrite", nlohmann::json::array());
            for (const auto& r : rewriteList) {
                auto from = r.at("from").get<std::string>();
                if (from.empty()) {
                    // It would match everywhere, for ever.
                    failure =
                        "the catalogue's route table " + name + " has a rewrite rule whose \"from\" is empty";
                    return false;
                }
                rewrites.emplace_back(std::move(from), r.at("to").get<std::string>());
            }
            const auto mountList = json.value("mounts", nlohmann::json::array());
            for (const auto& m : mountList) {
                mounts.push_back(Mount{m.at("prefix").get<std::string>(),
                                       options.catalogue / m.at("dir").get<std::string>()});
            }
        } catch (const nlohmann::json::exception&) {
            return false;
        }
        failure.clear();
        return true;
    }

    // Addresses of the real service in a text reply point at the stub instead ("{base}": its base URL).
    void rewrite(std::string& body) const {
        for (const auto& [from, toPattern] : rewrites) {
            std::string to = toPattern;
            if (auto at = to.find("{base}"); at != std::string::npos)
                to.replace(at, 6, baseUrl);
            for (auto at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size()))
                body.replace(at, from.size(), to);
        }
    }

    // Every pattern's key is among the pairs, with a value that matches it.
    static bool allMatch(const Pairs& patterns, const Pairs& pairs) {
        return std::all_of(
            patterns.begin(), patterns.end(),
            [&](const auto& pattern) {
                const auto value = valueOf(pairs, pattern.first);
                return value && matchesPattern(pattern.second, *value);
            });
    }

    static bool routeMatches(const Route& route, const LoggedRequest& request) {
        if (!route.method.empty() && route.method != "*" && route.method != request.method &&
            !(route.method == "GET" && request.method == "HEAD"))
            return false;
        if (!route.target.empty())
            return route.target == request.target;
        if (route.path.empty() || !matchesPattern(route.path, request.path))
            return false;
        return allMatch(route.query, request.query) &&
               (route.form.empty() || allMatch(route.form, decodeQuery(request.body)));
    }

    std::shared_ptr<const Route> findRoute(const LoggedRequest& request) const {
        std::lock_guard lock(mutex);
        for (const auto* list : {&addedRoutes, &catalogueRoutes}) {
            for (const auto& route : *list)
                if (routeMatches(*route, request))
                    return route;
        }
        return nullptr;
    }

    // Called with the mutex held.
    std::optional<Fault> takeFault(const LoggedRequest& request) {
        for (auto& rule : faults) {
            if (!rule.method.empty() && rule.method != request.method)
                continue;
            if (!matchesPattern(rule.pattern, request.target))
                continue;
            if (rule.fault.times == 0)
                continue;
            if (rule.fault.times > 0)
                --rule.fault.times;
            return rule.fault;
        }
        return std::nullopt;
    }

    // A file below a mount; names that climb out of it are refused.
    std::optional<std::filesystem::path> mountedFile(const std::string& rawPath) const {
        for (const auto& mount : mounts) {
            if (!rawPath.starts_with(mount.prefix))
                continue;
            const std::filesystem::path relative(percentDecode(rawPath.substr(mount.prefix.size()), false));
            if (relative.empty() || relative.is_absolute())
                return std::nullopt;
            for (const auto& part : relative)
                if (part == "..")
                    return std::nullopt;
            const auto file = mount.dir / relative;
            std::error_code ec;
            if (std::filesystem::is_regular_file(file, ec))
                return file;
            return std::nullopt;
        }
        return std::nullopt;
    }

    // Waits in real time, or less when the stub stops or held replies have been let go since the request
    // came (`releasedWhenLogged`). Returns false when it stopped.
    bool pause(double seconds, std::uint64_t releasedWhenLogged) {
        std::unique_lock lock(mutex);
        stopping.wait_for(lock, std::chrono::duration<double>(seconds),
                          [&] { return stopRequested || releases != releasedWhenLogged; });
        return !stopRequested;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        LoggedRequest request;
        request.method = req.method;
        request.target = req.target;
        const auto question = req.target.find('?');
        request.path = req.target.substr(0, question);
        if (question != std::string::npos)
            request.query = decodeQuery(req.target.substr(question + 1));
        for (const auto& [name, value] : req.headers)
            if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
                name != "LOCAL_PORT")
                request.headers.emplace_back(name, value);
        request.body = req.body;
        // A test that has seen the request in the log may set the next fault or let held replies go: the
        // fault this request meets and the releases it waits for are fixed in the same step as its logging.
        std::optional<Fault> fault;
        std::uint64_t releasedWhenLogged = 0;
        {
            std::lock_guard lock(mutex);
            if (options.keepRequests)
                log.push_back(request);
            ++logged;
            peakInFlight = std::max(peakInFlight, ++inFlight);
            fault = takeFault(request);
            releasedWhenLogged = releases;
        }
        struct Leaving {
            Impl* impl;
            ~Leaving() {
                std::lock_guard lock(impl->mutex);
                --impl->inFlight;
            }
        } leaving{this};

        std::string body;
        std::string contentType;
        int status = 200;
        std::string what;
        std::optional<AccountLists::Use> accountUse;
        std::optional<std::filesystem::path> servedFile;
        if (auto route = findRoute(request)) {
            for (const auto& [name, value] : route->headers)
                res.set_header(name, value);
            what = route->target.empty() ? route->path : "target";
            status = route->status;
            if (route->body) {
                body = *route->body;
                contentType =
                    route->contentType.empty() ? "application/json; charset=utf-8" : route->contentType;
            } else if (!route->search.empty()) {
                if (auto search = searchOf(route->search)) {
                    body = search->reply(request.query);
                    contentType =
                        route->contentType.empty() ? "application/json; charset=utf-8" : route->contentType;
                    rewrite(body);
                } else {
                    status = 500;
                    body = "unreadable search index";
                    contentType = "text/plain";
                }
            } else if (auto bytes = readFile(options.catalogue / route->file)) {
                body = std::move(*bytes);
                contentType = route->contentType.empty() ? contentTypeFor(route->file) : route->contentType;
                servedFile = options.catalogue / route->file;
                const bool text = contentType.starts_with("text/") ||
                                  contentType.starts_with("application/json") ||
                                  contentType.starts_with("application/xml");
                if (text)
                    rewrite(body);
            } else {
                status = 500;
                body = "missing catalogue file";
                contentType = "text/plain";
            }
            if (status == 200)
                accountUse = AccountLists::useNamed(route->account);
        } else if (auto file = mountedFile(request.path)) {
            what = "file";
            body = readFile(*file).value_or("");
            contentType = contentTypeFor(*file);
            servedFile = *file;
        } else {
            what = "none";
            status = 404;
            body = "Not Found";
            contentType = "text/plain";
        }

        // A reply still held back when the stub stops never comes: the service is gone, not answering.
        const bool stoppedWhileHeld =
            fault && fault->delaySeconds > 0 && !pause(fault->delaySeconds, releasedWhenLogged);
        if (stoppedWhileHeld || (fault && fault->dropConnection)) {
            dropConnection(req.local_port, req.remote_port);
            res.status = 500;
            return;
        }
        // What the stub keeps for the account takes in only a request answered as its route answers it
        // (held back or sent slowly at most).
        if (accountUse && (!fault || (!fault->status && !fault->malformedBody && !fault->body &&
                                      fault->oversizeBytes == 0 && !fault->cutAfterBytes))) {
            body = accounts.answer(*accountUse, request, body);
            rewrite(body);
        }
        if (fault && fault->status)
            status = *fault->status;
        if (fault && fault->malformedBody)
            body = body.substr(0, body.size() / 2) + "\x01<not json";
        if (fault && fault->body) {
            body = *fault->body;
            contentType = fault->bodyContentType;
        }
        if (fault && fault->oversizeBytes > 0) {
            res.status = status;
            res.set_content_provider(
                fault->oversizeBytes, "application/json; charset=utf-8",
                [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    static const std::string filler = "[" + std::string(64 * 1024 - 1, ' ');
                    const std::size_t count = std::min(length, filler.size() - (offset == 0 ? 0 : 1));
                    return sink.write(filler.data() + (offset == 0 ? 0 : 1), count);
                });
            return;
        }
        if (options.printRequests)
            Foundation::Log::info("stub", request.method + " " + what + " " + std::to_string(status));

        if (fault)
            for (const auto& [name, value] : fault->headers)
                res.set_header(name, value);
        // A song or a video (by its type or its path's extension) goes out as a media host sends it: with its
        // validators, and as a part only while it is still the file that "If-Range" names (else whole, 200).
        const bool media = isMedia(contentType) || isMedia(contentTypeFor(request.path));
        if (status == 200 && media && !(fault && fault->withoutValidators)) {
            const MediaValidators validators(body, servedFile);
            res.set_header("ETag", validators.etag);
            if (!validators.lastModified.empty())
                res.set_header("Last-Modified", validators.lastModified);
            if (const auto ifRange = req.get_header_value("If-Range");
                !ifRange.empty() && !validators.match(ifRange))
                const_cast<httplib::Request&>(req).ranges.clear();  // the server's own, made for this call
        }
        if (fault && fault->ignoresRange) {
            // The server applies the ranges it read from the request to the reply after this handler: a
            // service that serves no ranges has none. The request is the server's own, made for this call.
            const_cast<httplib::Request&>(req).ranges.clear();
            res.status = status;
        }
        if (fault && (fault->cutAfterBytes || fault->trickleBytesPerSecond > 0)) {
            // The server answers a range as it does any reply: 206 with the part asked for, unless the
            // status is another than 200.
            if (status != 200)
                res.status = status;
            const auto limit = std::min(fault->cutAfterBytes.value_or(body.size()), body.size());
            const std::size_t chunk = fault->trickleBytesPerSecond > 0
                                          ? std::max<std::size_t>(1, fault->trickleBytesPerSecond / 10)
                                          : body.size();
            const double interval = fault->trickleBytesPerSecond > 0
                                        ? static_cast<double>(chunk) / fault->trickleBytesPerSecond
                                        : 0;
            auto data = std::make_shared<std::string>(std::move(body));
            res.set_content_provider(
                data->size(), contentType,
                [this, data, limit, chunk, interval, releasedWhenLogged](
                    std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    const std::size_t end = std::min({offset + length, limit, offset + chunk});
                    if (offset < end && !sink.write(data->data() + offset, end - offset))
                        return false;
                    if (end >= limit && limit < data->size())
                        return false;  // cut here: the connection closes
                    return interval <= 0 || pause(interval, releasedWhenLogged);
                });
            return;
        }
        if (status != 200)
            res.status = status;  // else the server picks 200, or 206 for a range
        res.set_content(std::move(body), contentType);
    }
};

ServiceStub::ServiceStub(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

std::optional<std::string> ServiceStub::checkRouteTable(const std::string& text, std::string* reply) {
    Impl impl;
    impl.baseUrl = "http://127.0.0.1:1/";
    if (!impl.readRouteTable(text, "given"))
        return impl.failure;
    if (reply)
        impl.rewrite(*reply);
    return std::nullopt;
}

ServiceStub::~ServiceStub() {
    stop();
}

const std::string& ServiceStub::failure() const {
    return impl_->failure;
}

bool ServiceStub::start() {
    if (impl_->server)
        return true;
    if (!impl_->loadCatalogue())
        return false;
    std::unique_ptr<httplib::Server> server;
    if (!impl_->options.certificate.empty() && !impl_->options.privateKey.empty()) {
        server = std::make_unique<httplib::SSLServer>(impl_->options.certificate.c_str(),
                                                      impl_->options.privateKey.c_str());
    } else {
        server = std::make_unique<httplib::Server>();
    }
    if (!server->is_valid()) {
        impl_->failure = "the certificate or key cannot be read";
        return false;
    }
    server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    // The server library listens with a queue of its own, far shorter: the socket is noted when it is
    // made and its queue widened once it listens.
    impl_->listeningSocket = -1;
    server->set_socket_options([impl = impl_.get()](int socket) {
        httplib::default_socket_options(socket);
        impl->listeningSocket = socket;
    });
    // One request per connection: the client never waits on an idle connection when the stub stops.
    server->set_keep_alive_max_count(1);
    auto handler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
        impl->handle(req, res);
    };
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    server->Patch(".*", handler);
    server->Delete(".*", handler);
    server->Options(".*", handler);
    if (impl_->options.port == 0) {
        impl_->port = server->bind_to_any_port("127.0.0.1");
        if (impl_->port <= 0) {
            impl_->failure = "no port is free on 127.0.0.1";
            return false;
        }
    } else {
        if (!server->bind_to_port("127.0.0.1", impl_->options.port)) {
            impl_->failure = "port " + std::to_string(impl_->options.port) + " on 127.0.0.1 is taken";
            return false;
        }
        impl_->port = impl_->options.port;
    }
    if (impl_->listeningSocket >= 0)
        ::listen(impl_->listeningSocket, kListenQueue);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopRequested = false;
    }
    impl_->baseUrl = baseUrl();
    impl_->server = std::move(server);
    impl_->thread = std::thread([server = impl_->server.get()] { server->listen_after_bind(); });
    // A stop before the accept loop runs would be lost: wait until it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!impl_->server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return impl_->server->is_running();
}

void ServiceStub::stop() {
    if (!impl_->server)
        return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopRequested = true;
    }
    impl_->stopping.notify_all();
    impl_->server->stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
    impl_->server.reset();
}

int ServiceStub::port() const {
    return impl_->port;
}

std::string ServiceStub::baseUrl() const {
    const bool tls = !impl_->options.certificate.empty();
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

std::string ServiceStub::apiBaseUrl() const {
    return baseUrl() + "api/";
}

void ServiceStub::addRoute(Route route) {
    // An index that cannot be read leaves the route answering that it is unreadable.
    if (!route.search.empty())
        impl_->loadSearch(route.search);
    std::lock_guard lock(impl_->mutex);
    impl_->addedRoutes.insert(impl_->addedRoutes.begin(), std::make_shared<const Route>(std::move(route)));
}

void ServiceStub::setFault(const std::string& method, const std::string& pattern, Fault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.insert(impl_->faults.begin(), FaultRule{method, pattern, fault});
}

void ServiceStub::releaseHeldReplies() {
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->releases;
    }
    impl_->stopping.notify_all();
}

void ServiceStub::clearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

std::vector<LoggedRequest> ServiceStub::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

std::size_t ServiceStub::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->logged;
}

std::size_t ServiceStub::peakConcurrentRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->peakInFlight;
}

void ServiceStub::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
    impl_->logged = 0;
}

}  // namespace lvt::stub
