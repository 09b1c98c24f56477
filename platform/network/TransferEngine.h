#pragma once
// The worker behind every session: one thread running all transfers with the transfer library's multi
// interface. Commands come from the main thread; every event of a transfer is handed to its `deliver`
// function on the main thread, in order; a body read into memory is at most a megabyte ahead of the main
// thread, which a transfer waits for before it reads on. Internal to the network library.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Foundation {

struct TransferSpec {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double idleTimeout = 60;   // seconds without progress
    double totalTimeout = 0;   // seconds for the whole transfer; 0: none
    std::string downloadPath;  // empty: the body comes as data events
    std::int64_t resumeOffset = 0;
    std::string ifRange;  // validator of the partial file
    // Length of the whole file as its first reply told it (-1: not told): a part of a file of another
    // length is not the rest of this one.
    std::int64_t resumeLength = -1;
    // Redirects followed at most; one more fails the transfer. A "Host" field goes with the first request
    // only, never to where it is redirected.
    int maxRedirects = 16;
    // Longest body accepted (-1: any); a longer one fails the transfer. A reply without a body (to a HEAD,
    // a 204, a 304) comes whatever length its headers tell.
    std::int64_t maxBytes = -1;
};

struct TransferEvent {
    enum class Type { response, bytes, complete, stoppedForResume };
    Type type = Type::response;
    // response
    int status = 0;
    std::string effectiveUrl;
    std::vector<std::pair<std::string, std::string>> headers;
    std::int64_t offset = 0;     // download: where writing began (0 when the server sent all)
    std::int64_t expected = -1;  // download: total size of the file; data: body length (0: none follows)
    std::string validator;       // ETag, else Last-Modified
    // bytes
    std::string data;          // data tasks
    std::int64_t written = 0;  // download: bytes of this write
    std::int64_t total = 0;    // download: bytes in the file
    // complete
    int result = 0;
    bool timedOut = false;
    bool offline = false;
    bool insecureRedirect = false;  // a redirect from https to http was refused
    int fileError = 0;              // download: errno of the write that failed, which ended the transfer
    std::int64_t sent = 0;
};

class TransferEngine {
  public:
    using Deliver = std::function<void(TransferEvent)>;

    static TransferEngine& shared();

    // Starts a transfer; returns its id.
    std::uint64_t start(TransferSpec spec, Deliver deliver);
    // Drops a transfer; nothing more is delivered for it. With `discardFile`, a download's file goes too
    // once the transfer is dropped: the task removes it as it ends, but a transfer that has not yet seen
    // the drop may open it after that.
    void cancel(std::uint64_t id, bool discardFile = false);
    // Stops a download keeping its file; delivers stoppedForResume (total = bytes in the file) even
    // when the transfer had already ended.
    void stopForResume(std::uint64_t id, Deliver deliver);
    void setPaused(std::uint64_t id, bool paused);
    // Transfers started whose reply has not begun: neither a response nor an end yet, nor cancelled. At
    // 0, every request sent so far has reached its server or failed (a test waits for it before reading
    // what a local server has received).
    static std::size_t unansweredCount();
    // Transfers started that have not ended: at 0, the end of every transfer started so far is on the
    // main queue or was delivered (a test waits for it before it looks at what the replies did).
    static std::size_t openCount();
    // For tests: certificates (a PEM file) trusted instead of the system's for transfers started from now
    // on; empty: the system's again (also after the process reset).
    void setTrustedCertificatesForTesting(std::string pemFile);

  private:
    TransferEngine();
    struct Worker;
    Worker* worker_;
};

}  // namespace Foundation
