#pragma once
// The local stand-in of the service: an HTTP server on 127.0.0.1 that answers from a catalogue folder.
//
// The catalogue's routes.json maps requests to files:
//   {
//     "routes": [
//       {"method": "GET", "path": "/api/home", "file": "api/home.json"},
//       {"method": "POST", "path": "/api/user/playlist/cap-nhat/*", "query": {"sid": "*"}, "file": "..."},
//       {"method": "POST", "path": "/api/auth/login", "form": {"email": "a", "password": "b"}, "file":
//       "..."},
//       {"method": "GET", "target": "/api/listen_info_music?sid=s&music_id=1type=music", "file": "...",
//        "status": 200, "contentType": "application/json; charset=utf-8"},
//       {"method": "GET", "path": "/api/search", "search": "api/search_index.json"}
//     ],
//     "mounts": [{"prefix": "/images/", "dir": "static/images"}, {"prefix": "/media/", "dir": "..."}],
//     "rewrite": [{"from": "https://media.example.vn/", "to": "{base}media-host/"}]
//   }
// Routes are tried in order (routes added by tests first). "target" matches the raw request target
// exactly; "path" matches the raw path (before "?"), where "*" stands for any run of characters; every
// "query" key must be present with a decoded value that matches its pattern, and so must every "form" key
// in the request's body read as a URL-encoded form. Method "*" takes any. A route answers with a file, a
// "body" of its own, or what a "search" finds in a search index (see SearchReplies.h), read when the stub
// starts: a route naming a file for a search still answers with that file. A route with an "account"
// member answers from, or changes, what the stub keeps for the signed-in account (likes and playlists, see
// AccountLists.h); its file or body is its reply's shape and the account's starting state. Paths of files are
// relative to the catalogue folder. Mounts serve files below a prefix, with byte ranges; names with
// ".." are refused. Everything else is 404. A song or video (a reply with status 200 of an "audio/" or
// "video/" type, or to a path with such an extension) carries an "ETag" of its bytes and, when it is a file,
// its "Last-Modified" date, and honours "If-Range": a range whose validator no longer names the file is
// answered whole, 200.
//
// Every request is logged (method, raw target, path, decoded query, headers, body). Faults can be set
// per route pattern: a delay, another status, a malformed body, a body cut mid-way, a dropped
// connection, a slow trickle, "Range" ignored, no validators, headers added. A reply still held back or being
// sent when the stub stops never arrives whole: the client sees the service gone, never an empty success.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lvt::stub {

struct LoggedRequest {
    std::string method;
    std::string target;                                      // raw, as sent
    std::string path;                                        // raw path part of the target
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::optional<std::string> queryValue(const std::string& key) const;
    std::optional<std::string> header(const std::string& name) const;
};

struct Route {
    std::string method = "GET";
    std::string target;  // exact raw target, or empty
    std::string path;    // pattern of the raw path, or empty
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<std::pair<std::string, std::string>> form;  // fields of a URL-encoded body, as patterns
    // The reply: a file of the catalogue, the body itself, or the results of a search in the catalogue's
    // search index of that name (see SearchReplies).
    std::string file;
    std::optional<std::string> body;
    std::string search;
    int status = 200;
    std::string contentType;                                   // by the file's extension when empty
    std::vector<std::pair<std::string, std::string>> headers;  // added to the reply
    // How it takes part in what the stub keeps for each account (see AccountLists.h), or empty.
    std::string account;

    // A route answering `body` itself for `method` and the raw path pattern `path`.
    static Route withBody(std::string method, std::string path, std::string body, int status = 200,
                          std::string contentType = {}) {
        Route r;
        r.method = std::move(method);
        r.path = std::move(path);
        r.body = std::move(body);
        r.status = status;
        r.contentType = std::move(contentType);
        return r;
    }
};

struct Fault {
    double delaySeconds = 0;                   // before the reply
    std::optional<int> status;                 // instead of the route's
    bool malformedBody = false;                // the body is not valid JSON
    std::optional<std::size_t> cutAfterBytes;  // send this many bytes of the body, then close
    bool dropConnection = false;               // close without any reply
    std::size_t trickleBytesPerSecond = 0;
    std::optional<std::string> body;  // instead of the route's, served as `bodyContentType`
    std::string bodyContentType = "text/html; charset=utf-8";
    std::size_t oversizeBytes = 0;  // a JSON-looking body of this many bytes instead, made as it is sent
    // The whole body with the route's status whatever "Range" asks, as a service that serves no ranges
    // does (with it, a route's own status and "Content-Range" go out untouched).
    bool ignoresRange = false;
    // A song or video without the "ETag" and "Last-Modified" a media host sends (and so without any
    // regard for "If-Range").
    bool withoutValidators = false;
    std::vector<std::pair<std::string, std::string>> headers;  // added to the reply
    int times = -1;                                            // how many requests it hits (-1: all)

    static Fault delay(double seconds) {
        Fault f;
        f.delaySeconds = seconds;
        return f;
    }
    static Fault withStatus(int status) {
        Fault f;
        f.status = status;
        return f;
    }
    static Fault malformed() {
        Fault f;
        f.malformedBody = true;
        return f;
    }
    static Fault cutAfter(std::size_t bytes) {
        Fault f;
        f.cutAfterBytes = bytes;
        return f;
    }
    static Fault drop() {
        Fault f;
        f.dropConnection = true;
        return f;
    }
    static Fault trickle(std::size_t bytesPerSecond) {
        Fault f;
        f.trickleBytesPerSecond = bytesPerSecond;
        return f;
    }
    static Fault replaced(int status, std::string body) {
        Fault f;
        f.status = status;
        f.body = std::move(body);
        return f;
    }
    static Fault oversize(std::size_t bytes) {
        Fault f;
        f.oversizeBytes = bytes;
        return f;
    }
    Fault& only(int count) {
        times = count;
        return *this;
    }
    Fault& ignoringRange() {
        ignoresRange = true;
        return *this;
    }
    Fault& withoutMediaValidators() {
        withoutValidators = true;
        return *this;
    }
    Fault& withHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

class ServiceStub {
  public:
    struct Options {
        std::filesystem::path catalogue;
        int port = 0;  // 0: any free port
        // With both set, the stub speaks HTTPS with this certificate.
        std::filesystem::path certificate;
        std::filesystem::path privateKey;
        bool printRequests = false;  // method, path and status to the log, category "stub" (never the query)
        // Every request kept, with its headers and body, for requests(): what a test reads. A stub that
        // serves for hours (the app's own, the stub program) keeps none, so that its memory stays flat;
        // requestCount() and peakConcurrentRequests() still count.
        bool keepRequests = true;
    };

    // Reads `text` as a catalogue's route table (its routes.json) as start() does: the reason it is
    // refused, or none. A rewrite rule must name what it replaces (an empty "from" is refused). With
    // `reply`, that text reply is rewritten by the table's rules as the stub would send it.
    static std::optional<std::string> checkRouteTable(const std::string& text, std::string* reply = nullptr);

    explicit ServiceStub(Options options);
    ~ServiceStub();
    ServiceStub(const ServiceStub&) = delete;
    ServiceStub& operator=(const ServiceStub&) = delete;

    // Reads the catalogue, binds 127.0.0.1 and serves on a thread of its own. False when the catalogue
    // cannot be read or the port cannot be bound; failure() then says which and why.
    bool start();
    const std::string& failure() const;
    void stop();

    int port() const;
    // "http://127.0.0.1:<port>/" (https with a certificate).
    std::string baseUrl() const;
    // baseUrl() + "api/".
    std::string apiBaseUrl() const;

    // Routes added here win over the catalogue's.
    void addRoute(Route route);
    // The fault hits requests whose method matches (empty: any) and whose raw target matches `pattern`
    // as a path pattern (with "*").
    void setFault(const std::string& method, const std::string& pattern, Fault fault);
    void clearFaults();
    // Replies waiting now (held by a delay, or between a trickle's pieces) go on at once (a test holds a
    // reply for long and lets it go when it has seen the waiting state).
    void releaseHeldReplies();

    // The requests kept (none without `keepRequests`), oldest first.
    std::vector<LoggedRequest> requests() const;
    // Every request since the start or the last clearRequests(), kept or not.
    std::size_t requestCount() const;
    // The most requests that were being answered at the same time (until the reply was handed over).
    std::size_t peakConcurrentRequests() const;
    void clearRequests();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "*" in `pattern` stands for any run of characters.
bool matchesPattern(const std::string& pattern, const std::string& text);
// The pairs of a raw query text, decoded ("+" is a blank), in order. A pair without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> decodeQuery(const std::string& query);

}  // namespace lvt::stub
