#include "network/TransferEngine.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "systemconfiguration/ReachabilityProvider.h"

namespace Foundation {

namespace {

using Clock = std::chrono::steady_clock;

// Transfers started whose reply has not begun (see TransferEngine::unansweredCount).
std::atomic<std::size_t> unanswered{0};
// Transfers started and not yet ended (see TransferEngine::openCount).
std::atomic<std::size_t> open{0};

// The most of a body that may be on its way to the main thread: a transfer reads no further until the main
// thread has taken some, so that a busy main thread gets neither a pile of bytes in memory nor a long wait
// behind them for what comes next (a time-out, the end).
constexpr std::int64_t kQueuedBytesLimit = 1 << 20;

std::string trimmed(std::string_view s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(begin, end - begin + 1));
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(
               a.begin(), a.end(), b.begin(),
               [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string headerValue(const std::vector<std::pair<std::string, std::string>>& headers,
                        std::string_view name) {
    for (const auto& [n, v] : headers)
        if (sameName(n, name))
            return v;
    return {};
}

// A header line must not carry a line break (it would start another header or request).
bool isSafeHeader(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos)
        return false;
    return value.find_first_of("\r\n") == std::string::npos;
}

std::int64_t parseLength(const std::string& text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    try {
        return std::stoll(text);
    } catch (...) {
        return -1;
    }
}

// Whether a body may follow the headers of a reply: none answers a HEAD, none comes with a 204 or a 304,
// whatever length the headers tell (status 0: not known yet).
bool bodyFollows(const std::string& method, int status = 0) {
    return method != "HEAD" && status != 204 && status != 304;
}

// What a reply to a request for the rest of a file (from `offset` on) is to that file.
enum class ResumeReply {
    rest,   // a partial reply (206) of the same file that goes on from `offset` to the end of the whole
    whole,  // another status that says nothing of a range: the file starts again with it
    misfit  // a part that does not go on from `offset`, of another file (another length, another
            // validator), or none at all (416): the file starts again
};

// A "Content-Range" of a partial reply: "bytes FIRST-LAST/LENGTH" (LENGTH -1 for "*").
struct ContentRange {
    std::int64_t first = 0, last = 0, length = -1;
};

std::optional<ContentRange> parseContentRange(std::string_view range) {
    const auto number = [&range](std::int64_t& value) {
        std::size_t digits = 0;
        value = 0;
        while (digits < range.size() && digits < 18 && range[digits] >= '0' && range[digits] <= '9')
            value = value * 10 + (range[digits++] - '0');
        range.remove_prefix(digits);
        return digits > 0;
    };
    const auto skip = [&range](std::string_view text) {
        if (!range.starts_with(text))
            return false;
        range.remove_prefix(text.size());
        return true;
    };
    ContentRange parsed;
    if (!skip("bytes ") || !number(parsed.first) || !skip("-") || !number(parsed.last) || !skip("/") ||
        parsed.last < parsed.first)
        return std::nullopt;
    if (skip("*"))
        return range.empty() ? std::optional(parsed) : std::nullopt;
    if (!number(parsed.length) || !range.empty() || parsed.last >= parsed.length)
        return std::nullopt;
    return parsed;
}

// The file kept so far and what its first reply told of it.
struct KeptFile {
    std::int64_t offset = 0;
    std::int64_t length = -1;  // of the whole file; -1: not told
    std::string validator;     // empty: none told
};

// Whether a partial reply's range is the rest of the kept file: it starts where the file ends and runs to
// the end of a whole of the same length (a length not told then: the whole's length must be told here).
bool isRestOf(const ContentRange& range, const KeptFile& kept) {
    if (range.first != kept.offset)
        return false;
    if (kept.length >= 0)
        return range.length == kept.length && range.last + 1 == kept.length;
    return range.length < 0 || range.last + 1 == range.length;
}

ResumeReply readResumeReply(int status, const std::string& contentRange, const std::string& validator,
                            const KeptFile& kept) {
    if (status == 206) {
        const auto range = parseContentRange(contentRange);
        // A part that names a validator other than the kept file's is another file's, whatever If-Range
        // asked for.
        const bool sameFile = validator.empty() || kept.validator.empty() || validator == kept.validator;
        return range && sameFile && isRestOf(*range, kept) ? ResumeReply::rest : ResumeReply::misfit;
    }
    // A 416 has no part to give from there; a whole reply that tells of a range is no whole file.
    if (status == 416 || !contentRange.empty())
        return ResumeReply::misfit;
    return ResumeReply::whole;
}

// The validator a reply tells of its file: its ETag, else its Last-Modified date.
std::string validatorOf(const std::vector<std::pair<std::string, std::string>>& headers) {
    auto validator = headerValue(headers, "ETag");
    return validator.empty() ? headerValue(headers, "Last-Modified") : validator;
}

// Whether `url` starts with "<scheme>:" (in any case).
bool hasScheme(std::string_view url, std::string_view scheme) {
    if (url.size() <= scheme.size() || url[scheme.size()] != ':')
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    return true;
}

}  // namespace

struct TransferEngine::Worker {
    struct Transfer {
        std::uint64_t id = 0;
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        TransferSpec spec;
        Deliver deliver;
        Clock::time_point lastActivity;
        // When the transfer began (its first request, before any redirect), and how long it was held.
        Clock::time_point started;
        Clock::duration heldFor{};
        Clock::time_point heldSince;
        bool paused = false;
        // The header block being read (a redirect or an interim reply starts another).
        int blockStatus = 0;
        std::vector<std::pair<std::string, std::string>> blockHeaders;
        bool responseSent = false;
        bool resumable = false;
        std::string validator;
        std::FILE* file = nullptr;
        bool writeFailed = false;
        int fileError = 0;  // errno of the failed write
        std::int64_t fileBytes = 0;
        std::int64_t expected = -1;
        // The first redirect is followed here rather than by the library, so that a "Host" field of the
        // request goes to the first address only.
        bool followsFirstRedirect = false;
        bool redirecting = false;
        int redirectStatus = 0;
        std::int64_t bodyBytes = 0;
        bool tooLarge = false;
        // A download's progress crosses to the main thread at most once at a time: while a report is on
        // its way, later writes only move the counts it reads when it runs.
        struct Progress {
            std::atomic<bool> onItsWay{false};
            std::atomic<std::int64_t> total{0};
            std::int64_t reported = 0;  // main thread
        };
        std::shared_ptr<Progress> progress = std::make_shared<Progress>();
        // The body's bytes posted to the main thread and not yet handed over there; past the limit the
        // transfer waits in the library (`waitingForMain`) until the worker lets it go on.
        std::shared_ptr<std::atomic<std::int64_t>> queued = std::make_shared<std::atomic<std::int64_t>>(0);
        bool waitingForMain = false;
        CURLM* multi = nullptr;  // woken when the main thread has taken enough
        // Counted in `unanswered` until its reply begins or it is dropped.
        bool awaitingReply = false;
        // A redirect from https to plain http, refused: the transfer ends there.
        bool insecureRedirect = false;
        // The reply to a request for the rest of a file did not go on from where the file ends: the
        // transfer asks for the whole file again, from its start.
        bool startsAgain = false;
        // Where the range of a partial reply ends in the file (-1: not a partial reply), and whether its
        // body ran past it.
        std::int64_t rangeEnd = -1;
        bool overran = false;

        Transfer() { ++open; }
        Transfer(const Transfer&) = delete;
        Transfer& operator=(const Transfer&) = delete;
        // After its end was posted, or once it was dropped.
        ~Transfer() {
            --open;
            answered();
            if (file != nullptr)
                std::fclose(file);
            if (headerList != nullptr)
                curl_slist_free_all(headerList);
            if (easy != nullptr)
                curl_easy_cleanup(easy);
        }

        void post(TransferEvent event) const {
            RunLoop::main().async(
                [deliver = deliver, event = std::move(event)]() mutable { deliver(std::move(event)); });
        }

        void postBytes(TransferEvent event) const {
            const auto size = static_cast<std::int64_t>(event.data.size());
            *queued += size;
            RunLoop::main().async([deliver = deliver, queued = queued, multi = multi, size,
                                   event = std::move(event)]() mutable {
                deliver(std::move(event));
                if (queued->fetch_sub(size) >= kQueuedBytesLimit && *queued < kQueuedBytesLimit)
                    curl_multi_wakeup(multi);
            });
        }

        void answered() {
            if (std::exchange(awaitingReply, false))
                --unanswered;
        }

        void sendResponse() {
            if (responseSent)
                return;
            responseSent = true;
            answered();
            TransferEvent event;
            event.type = TransferEvent::Type::response;
            long code = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
            event.status = blockStatus != 0 ? blockStatus : static_cast<int>(code);
            char* effective = nullptr;
            curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
            event.effectiveUrl = effective != nullptr ? effective : spec.url;
            event.headers = blockHeaders;
            validator = validatorOf(blockHeaders);
            const std::int64_t length = parseLength(headerValue(blockHeaders, "Content-Length"));
            if (!spec.downloadPath.empty()) {
                openFile(event.status);
                progress->reported = fileBytes;  // no report is on its way yet
                event.offset = fileBytes;
                expected = length >= 0 ? fileBytes + length : -1;
                if (fileBytes > 0) {
                    // The rest of the kept file: its file is the kept one, and it ends where its range does.
                    if (validator.empty())
                        validator = spec.ifRange;
                    const auto range = parseContentRange(headerValue(blockHeaders, "Content-Range"));
                    rangeEnd = range ? range->last + 1 : -1;
                    expected = range && range->length >= 0 ? range->length : rangeEnd;
                }
                event.total = fileBytes;
            } else {
                expected = bodyFollows(spec.method, event.status) ? length : 0;
            }
            event.validator = validator;
            event.expected = expected;
            resumable = event.status == 200 || event.status == 206;
            post(std::move(event));
        }

        // A partial reply to a range request goes on the file kept so far (one that does not go on from
        // its end never gets here); any other reply starts it again.
        void openFile(int status) {
            const bool append = spec.resumeOffset > 0 && status == 206;
            if (append) {
                // Whatever lies past the kept part is not trusted: the reply starts right there.
                std::error_code ec;
                std::filesystem::resize_file(spec.downloadPath,
                                             static_cast<std::uintmax_t>(spec.resumeOffset), ec);
            }
            file = std::fopen(spec.downloadPath.c_str(), append ? "r+b" : "wb");
            if (file == nullptr) {
                writeFailed = true;
                fileError = errno;
                return;
            }
            if (append) {
                std::fseek(file, static_cast<long>(spec.resumeOffset), SEEK_SET);
                fileBytes = spec.resumeOffset;
            }
        }

        static size_t onHeader(char* buffer, size_t size, size_t count, void* user) {
            auto* t = static_cast<Transfer*>(user);
            const std::string_view line(buffer, size * count);
            t->lastActivity = Clock::now();
            if (line.starts_with("HTTP/")) {
                t->blockHeaders.clear();
                const auto space = line.find(' ');
                t->blockStatus = space == std::string_view::npos
                                     ? 0
                                     : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
            } else if (trimmed(line).empty()) {
                const bool interim = t->blockStatus >= 100 && t->blockStatus < 200;
                const std::string location = headerValue(t->blockHeaders, "Location");
                const bool redirect = t->blockStatus >= 300 && t->blockStatus < 400 && !location.empty();
                if (redirect && hasScheme(t->spec.url, "https") && hasScheme(location, "http")) {
                    t->insecureRedirect = true;
                    return 0;  // ends the transfer
                }
                if (redirect && t->followsFirstRedirect) {
                    t->redirecting = true;
                    t->redirectStatus = t->blockStatus;
                } else if (!interim && !redirect) {
                    const KeptFile kept{t->spec.resumeOffset, t->spec.resumeLength, t->spec.ifRange};
                    if (t->spec.resumeOffset > 0 && !t->spec.downloadPath.empty() &&
                        readResumeReply(t->blockStatus, headerValue(t->blockHeaders, "Content-Range"),
                                        validatorOf(t->blockHeaders), kept) == ResumeReply::misfit) {
                        t->startsAgain = true;
                        return 0;  // ends this transfer; another asks for the whole file
                    }
                    t->sendResponse();
                }
            } else {
                const auto colon = line.find(':');
                if (colon != std::string_view::npos) {
                    t->blockHeaders.emplace_back(trimmed(line.substr(0, colon)),
                                                 trimmed(line.substr(colon + 1)));
                }
            }
            return size * count;
        }

        static size_t onBody(char* buffer, size_t size, size_t count, void* user) {
            auto* t = static_cast<Transfer*>(user);
            const size_t n = size * count;
            t->lastActivity = Clock::now();
            if (t->redirecting)
                return n;  // the body of a redirect is not the reply
            if (t->spec.downloadPath.empty() && *t->queued >= kQueuedBytesLimit) {
                t->waitingForMain = true;
                return CURL_WRITEFUNC_PAUSE;  // the library keeps these bytes and gives them again
            }
            t->bodyBytes += static_cast<std::int64_t>(n);
            if (t->spec.maxBytes >= 0 && t->bodyBytes > t->spec.maxBytes) {
                t->tooLarge = true;
                return 0;
            }
            t->sendResponse();
            if (t->spec.downloadPath.empty()) {
                TransferEvent event;
                event.type = TransferEvent::Type::bytes;
                event.data.assign(buffer, n);
                t->postBytes(std::move(event));
                return n;
            }
            // The rest of a kept file is written up to the end of its range, never past it: a body that
            // runs on is no reply to trust, and the transfer fails there.
            std::size_t accepted = n;
            if (t->rangeEnd >= 0 && t->fileBytes + static_cast<std::int64_t>(n) > t->rangeEnd) {
                accepted = static_cast<std::size_t>(std::max<std::int64_t>(0, t->rangeEnd - t->fileBytes));
                t->overran = true;
            }
            if (t->writeFailed || t->file == nullptr ||
                (accepted > 0 && std::fwrite(buffer, 1, accepted, t->file) != accepted)) {
                if (!t->writeFailed)
                    t->fileError = errno;
                t->writeFailed = true;
                return 0;
            }
            t->fileBytes += static_cast<std::int64_t>(accepted);
            t->reportWritten();
            return t->overran ? 0 : n;
        }

        // Tells the main thread how much is in the file, unless a report is already on its way there.
        void reportWritten() {
            progress->total = fileBytes;
            if (progress->onItsWay.exchange(true))
                return;
            RunLoop::main().async([deliver = deliver, progress = progress, expected = expected] {
                progress->onItsWay = false;
                const std::int64_t total = progress->total;
                TransferEvent event;
                event.type = TransferEvent::Type::bytes;
                event.written = total - progress->reported;
                event.total = total;
                event.expected = expected;
                progress->reported = total;
                deliver(std::move(event));
            });
        }
    };

    std::mutex mutex;
    std::deque<std::function<void()>> commands;
    CURLM* multi = nullptr;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
    std::atomic<std::uint64_t> nextId{1};
    std::string trustedCertificates;  // for tests; empty: the system's

    Worker() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        std::thread([this] { run(); }).detach();  // lives as long as the process
    }

    void enqueue(std::function<void()> command) {
        {
            std::lock_guard lock(mutex);
            commands.push_back(std::move(command));
        }
        curl_multi_wakeup(multi);
    }

    void run() {
        for (;;) {
            std::deque<std::function<void()>> ready;
            {
                std::lock_guard lock(mutex);
                ready.swap(commands);
            }
            for (auto& command : ready)
                command();
            goOnReading();
            int running = 0;
            curl_multi_perform(multi, &running);
            collectFinished();
            expireStalled();
            curl_multi_poll(multi, nullptr, 0, transfers.empty() ? 1000 : 20, nullptr);
        }
    }

    // The transfers that waited for the main thread to take their bytes go on once it has taken enough
    // (unless the app holds them).
    void goOnReading() {
        for (auto& [id, t] : transfers) {
            if (t->waitingForMain && !t->paused && *t->queued < kQueuedBytesLimit) {
                t->waitingForMain = false;
                t->lastActivity = Clock::now();
                curl_easy_pause(t->easy, CURLPAUSE_CONT);
            }
        }
    }

    void add(std::unique_ptr<Transfer> t) {
        CURL* easy = curl_easy_init();
        t->easy = easy;
        t->multi = multi;
        const TransferSpec& spec = t->spec;
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(easy, CURLOPT_URL, spec.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // What starts on https stays on https.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                         hasScheme(spec.url, "https") ? "https" : "http,https");
        const bool hasHost = std::any_of(spec.headers.begin(), spec.headers.end(),
                                         [](const auto& field) { return sameName(field.first, "Host"); });
        t->followsFirstRedirect = hasHost && spec.maxRedirects > 0;
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, t->followsFirstRedirect ? 0L : 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, spec.maxRedirects)));
        // The library holds the limit against the length the headers tell even where no body follows; it
        // leaves that length aside on a 204 or a 304 itself.
        if (spec.maxBytes >= 0 && bodyFollows(spec.method))
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(spec.maxBytes));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!trustedCertificates.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, trustedCertificates.c_str());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        const auto idleMs = static_cast<long>(std::max(1.0, spec.idleTimeout * 1000));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, idleMs);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());

        bool hasContentType = false;
        for (const auto& [name, value] : spec.headers) {
            if (!isSafeHeader(name, value))
                continue;
            if (sameName(name, "Content-Type"))
                hasContentType = true;
            t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
        }
        t->headerList = curl_slist_append(t->headerList, "Expect:");
        if (spec.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (spec.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, spec.body.data());
            // No content type unless the request names one.
            if (!hasContentType)
                t->headerList = curl_slist_append(t->headerList, "Content-Type:");
            if (spec.method != "POST")
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, spec.method.c_str());
        }
        if (spec.resumeOffset > 0) {
            const std::string range = std::to_string(spec.resumeOffset) + "-";
            curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());  // copied by the library
            if (!spec.ifRange.empty() && isSafeHeader("If-Range", spec.ifRange))
                t->headerList = curl_slist_append(t->headerList, ("If-Range: " + spec.ifRange).c_str());
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);
        t->lastActivity = Clock::now();
        if (t->started == Clock::time_point{})
            t->started = t->lastActivity;
        curl_multi_add_handle(multi, easy);
        const auto id = t->id;
        transfers.emplace(id, std::move(t));
    }

    std::unique_ptr<Transfer> take(std::uint64_t id) {
        auto it = transfers.find(id);
        if (it == transfers.end())
            return nullptr;
        auto t = std::move(it->second);
        transfers.erase(it);
        curl_multi_remove_handle(multi, t->easy);
        return t;
    }

    // The transfer that takes over from `t` for the same task: its request, its times and its wait for a
    // reply.
    static std::unique_ptr<Transfer> successorOf(Transfer& t) {
        auto next = std::make_unique<Transfer>();
        next->id = t.id;
        next->deliver = t.deliver;
        next->started = t.started;
        next->heldFor = t.heldFor;
        next->spec = t.spec;
        next->awaitingReply = std::exchange(t.awaitingReply, false);
        return next;
    }

    // Starts the request the first redirect points at: without the "Host" field, with one redirect
    // fewer left; 303 (and 301 or 302 after a POST) turns into a GET without a body.
    void followRedirect(std::unique_ptr<Transfer> t) {
        char* location = nullptr;
        curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
        if (location == nullptr)
            return end(std::move(t), CURLE_WEIRD_SERVER_REPLY, false);
        auto next = successorOf(*t);
        next->spec.url = location;
        next->spec.maxRedirects = t->spec.maxRedirects - 1;
        std::erase_if(next->spec.headers, [](const auto& field) { return sameName(field.first, "Host"); });
        const int status = t->redirectStatus;
        if (status == 303 || ((status == 301 || status == 302) && next->spec.method == "POST")) {
            next->spec.method = "GET";
            next->spec.body.clear();
        }
        t.reset();
        add(std::move(next));
    }

    // Asks for the whole file again, from its start, after a reply to a request for its rest that did
    // not go on from where the file ends: the same request without its range, the file written afresh.
    void startAgain(std::unique_ptr<Transfer> t) {
        auto next = successorOf(*t);
        next->spec.resumeOffset = 0;
        next->spec.ifRange.clear();
        next->spec.resumeLength = -1;
        t.reset();
        add(std::move(next));
    }

    void end(std::unique_ptr<Transfer> t, CURLcode result, bool timedOut) {
        TransferEvent event;
        if (t->tooLarge)
            result = CURLE_FILESIZE_EXCEEDED;
        if (t->overran)
            result = CURLE_WEIRD_SERVER_REPLY;
        // A part that ended before its range did leaves the file short: it goes on from there later.
        if (result == CURLE_OK && t->rangeEnd >= 0 && t->fileBytes < t->rangeEnd)
            result = CURLE_PARTIAL_FILE;
        event.insecureRedirect = t->insecureRedirect;
        if (result == CURLE_OK)
            t->sendResponse();
        if (t->file != nullptr) {
            if (std::fclose(t->file) != 0 && !t->writeFailed) {
                t->writeFailed = true;
                t->fileError = errno;
            }
            t->file = nullptr;
        }
        if (t->writeFailed && (result == CURLE_OK || result == CURLE_WRITE_ERROR)) {
            result = CURLE_WRITE_ERROR;
            event.fileError = t->fileError != 0 ? t->fileError : EIO;
        }
        event.type = TransferEvent::Type::complete;
        event.result = timedOut ? CURLE_OPERATION_TIMEDOUT : result;
        event.timedOut = timedOut;
        if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY ||
            result == CURLE_COULDNT_CONNECT) {
            // A simulated outage already failed the request before it started; only the machine's
            // routes explain a failed lookup or connection.
            const auto provider = SystemConfiguration::ReachabilityProvider::current();
            event.offline =
                !provider->isSimulated() && !SystemConfiguration::ReachabilityProvider::currentlyReachable();
        }
        curl_off_t sent = 0;
        curl_easy_getinfo(t->easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        event.sent = static_cast<std::int64_t>(sent);
        event.total = t->fileBytes;
        event.validator = t->validator;
        t->post(std::move(event));
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            const CURLcode result = msg->data.result;
            if (raw == nullptr)
                continue;
            if (auto t = take(raw->id)) {
                if (t->startsAgain)
                    startAgain(std::move(t));
                else if (t->redirecting && result == CURLE_OK)
                    followRedirect(std::move(t));
                else
                    end(std::move(t), result, false);
            }
        }
    }

    // Ends the transfers that waited too long for their next bytes, or ran past their deadline (the time
    // they were held does not count).
    void expireStalled() {
        const auto now = Clock::now();
        std::vector<std::uint64_t> expired;
        for (const auto& [id, t] : transfers) {
            if (t->paused)
                continue;
            // Waiting for the main thread is no wait for the server's bytes; the deadline still holds.
            if (t->waitingForMain)
                t->lastActivity = now;
            const std::chrono::duration<double> idle = now - t->lastActivity;
            const std::chrono::duration<double> running = now - t->started - t->heldFor;
            if (idle.count() > t->spec.idleTimeout ||
                (t->spec.totalTimeout > 0 && running.count() > t->spec.totalTimeout))
                expired.push_back(id);
        }
        for (auto id : expired)
            if (auto t = take(id))
                end(std::move(t), CURLE_OPERATION_TIMEDOUT, true);
    }
};

TransferEngine& TransferEngine::shared() {
    static auto* engine = new TransferEngine();  // lives for the whole process with its thread
    return *engine;
}

TransferEngine::TransferEngine() : worker_(new Worker()) {}

std::uint64_t TransferEngine::start(TransferSpec spec, Deliver deliver) {
    const std::uint64_t id = worker_->nextId++;
    auto t = std::make_unique<Worker::Transfer>();
    t->id = id;
    t->spec = std::move(spec);
    t->deliver = std::move(deliver);
    t->awaitingReply = true;
    ++unanswered;
    auto holder = std::make_shared<std::unique_ptr<Worker::Transfer>>(std::move(t));
    worker_->enqueue([w = worker_, holder] { w->add(std::move(*holder)); });
    return id;
}

std::size_t TransferEngine::unansweredCount() {
    return unanswered.load();
}

std::size_t TransferEngine::openCount() {
    return open.load();
}

void TransferEngine::cancel(std::uint64_t id, bool discardFile) {
    worker_->enqueue([w = worker_, id, discardFile] {
        auto t = w->take(id);
        if (!t || !discardFile || t->file == nullptr)
            return;
        std::fclose(t->file);
        t->file = nullptr;
        std::error_code ec;
        std::filesystem::remove(t->spec.downloadPath, ec);
    });
}

void TransferEngine::stopForResume(std::uint64_t id, Deliver deliver) {
    worker_->enqueue([w = worker_, id, deliver = std::move(deliver)] {
        TransferEvent event;
        event.type = TransferEvent::Type::stoppedForResume;
        if (auto t = w->take(id)) {
            if (t->file != nullptr) {
                std::fclose(t->file);
                t->file = nullptr;
            }
            event.total = t->resumable ? t->fileBytes : 0;
            event.validator = t->validator;
        }
        RunLoop::main().async([deliver, event = std::move(event)]() mutable { deliver(std::move(event)); });
    });
}

void TransferEngine::setTrustedCertificatesForTesting(std::string pemFile) {
    static const bool resetRegistered = [this] {
        ProcessReset::add("Foundation.TransferEngine.trustedCertificates",
                          [this] { setTrustedCertificatesForTesting({}); });
        return true;
    }();
    (void)resetRegistered;
    worker_->enqueue([w = worker_, pemFile = std::move(pemFile)] { w->trustedCertificates = pemFile; });
}

void TransferEngine::setPaused(std::uint64_t id, bool paused) {
    worker_->enqueue([w = worker_, id, paused] {
        auto it = w->transfers.find(id);
        if (it == w->transfers.end())
            return;
        auto& t = *it->second;
        const auto now = Clock::now();
        if (paused && !t.paused)
            t.heldSince = now;
        if (!paused && t.paused)
            t.heldFor += now - t.heldSince;
        t.paused = paused;
        t.lastActivity = now;
        if (!paused)
            t.waitingForMain = false;  // the library gives the kept bytes again, or waits once more
        curl_easy_pause(t.easy, paused ? CURLPAUSE_ALL : CURLPAUSE_CONT);
    });
}

}  // namespace Foundation
