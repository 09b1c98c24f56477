/*
 * Turns the outcome of a transfer into the error a caller sees, in two separate steps. A libcurl
 * result code is first mapped to an NSURLError code, with the offline flag deciding between an
 * unreachable host and a missing connection. That code is then wrapped in an NSError with a fixed
 * English description. A full disk has no code of its own: it shares the code of other failed
 * writes and is told apart by its description alone, so the function that makes that error and the
 * one that recognises it must use the same text.
 */
#include "network/URLError.h"

#include <curl/curl.h>

#include <map>

namespace Foundation {

// Keeps any code it is given, even one without an entry; only the text falls back to the
// unknown-error wording. Zero gets an error too, so a caller must rule out success first.
NSError makeURLError(long code) {
    static const std::map<long, const char*> descriptions = {
        {NSURLErrorUnknown, "An unknown error occurred."},
        {NSURLErrorCancelled, "cancelled"},
        {NSURLErrorBadURL, "unsupported URL"},
        {NSURLErrorTimedOut, "The request timed out."},
        {NSURLErrorUnsupportedURL, "unsupported URL"},
        {NSURLErrorCannotFindHost, "A server with the specified hostname could not be found."},
        {NSURLErrorCannotConnectToHost, "Could not connect to the server."},
        {NSURLErrorNetworkConnectionLost, "The network connection was lost."},
        {NSURLErrorHTTPTooManyRedirects, "too many HTTP redirects"},
        {NSURLErrorNotConnectedToInternet, "The Internet connection appears to be offline."},
        {NSURLErrorBadServerResponse, "The server returned a bad response."},
        {NSURLErrorCannotDecodeContentData, "The data could not be decoded."},
        {NSURLErrorDataLengthExceedsMaximum, "The resource exceeds the maximum size."},
        {NSURLErrorAppTransportSecurityRequiresSecureConnection,
         "The resource could not be loaded because a secure connection is required."},
        {NSURLErrorSecureConnectionFailed,
         "An SSL error has occurred and a secure connection to the server cannot be made."},
        {NSURLErrorServerCertificateHasBadDate, "The certificate for this server is invalid."},
        {NSURLErrorServerCertificateUntrusted, "The certificate for this server is invalid."},
        {NSURLErrorClientCertificateRequired, "The server requires a client certificate."},
        {NSURLErrorCannotCreateFile, "The file could not be created."},
        {NSURLErrorCannotOpenFile, "The file could not be opened."},
        {NSURLErrorCannotWriteToFile, "The file could not be written."},
    };
    // Looked up with find because the map is const: operator[] would need to insert missing codes.
    auto it = descriptions.find(code);
    return NSError{NSURLErrorDomain, code,
                   it != descriptions.end() ? it->second : "An unknown error occurred."};
}

namespace {
// Must stay different from the table's text for NSURLErrorCannotWriteToFile, or every failed write
// would pass for a full disk.
constexpr const char* kDiskFullDescription =
    "The file could not be written: there is no space left on the disk.";
}  // namespace

NSError makeDiskFullError() {
    return NSError{NSURLErrorDomain, NSURLErrorCannotWriteToFile, kDiskFullDescription};
}

// All three parts must match. An error from makeURLError(NSURLErrorCannotWriteToFile) has the same
// domain and code but the general text, so it gives false. Rewording or translating the
// description on the way here also makes it false.
bool isDiskFullError(const NSError& error) {
    return error.domain == NSURLErrorDomain && error.code == NSURLErrorCannotWriteToFile &&
           error.localizedDescription == kDiskFullDescription;
}

// Returns 0 for CURLE_OK, which means no error. CURLE_WRITE_ERROR gives only the general write
// code, as the cause of the failed write is not known here.
long urlErrorCodeForTransferResult(int result, bool offline) {
    // Built once, on the first call, and only read afterwards. If two names stand for the same
    // libcurl number, the first entry wins and the later one is silently ignored.
    static const std::map<int, long> table = {
        {CURLE_OK, 0},
        {CURLE_UNSUPPORTED_PROTOCOL, NSURLErrorUnsupportedURL},
        {CURLE_URL_MALFORMAT, NSURLErrorBadURL},
        {CURLE_COULDNT_RESOLVE_PROXY, NSURLErrorCannotFindHost},
        {CURLE_COULDNT_RESOLVE_HOST, NSURLErrorCannotFindHost},
        {CURLE_COULDNT_CONNECT, NSURLErrorCannotConnectToHost},
        {CURLE_WEIRD_SERVER_REPLY, NSURLErrorBadServerResponse},
        {CURLE_HTTP2, NSURLErrorNetworkConnectionLost},
        {CURLE_PARTIAL_FILE, NSURLErrorNetworkConnectionLost},
        {CURLE_WRITE_ERROR, NSURLErrorCannotWriteToFile},
        {CURLE_OPERATION_TIMEDOUT, NSURLErrorTimedOut},
        {CURLE_RANGE_ERROR, NSURLErrorBadServerResponse},
        {CURLE_SSL_CONNECT_ERROR, NSURLErrorSecureConnectionFailed},
        {CURLE_BAD_DOWNLOAD_RESUME, NSURLErrorBadServerResponse},
        {CURLE_ABORTED_BY_CALLBACK, NSURLErrorCancelled},
        {CURLE_TOO_MANY_REDIRECTS, NSURLErrorHTTPTooManyRedirects},
        {CURLE_GOT_NOTHING, NSURLErrorNetworkConnectionLost},
        {CURLE_SSL_ENGINE_NOTFOUND, NSURLErrorSecureConnectionFailed},
        {CURLE_SEND_ERROR, NSURLErrorNetworkConnectionLost},
        {CURLE_RECV_ERROR, NSURLErrorNetworkConnectionLost},
        {CURLE_SSL_CERTPROBLEM, NSURLErrorClientCertificateRequired},
        {CURLE_SSL_CIPHER, NSURLErrorSecureConnectionFailed},
        {CURLE_PEER_FAILED_VERIFICATION, NSURLErrorServerCertificateUntrusted},
        {CURLE_BAD_CONTENT_ENCODING, NSURLErrorCannotDecodeContentData},
        {CURLE_FILESIZE_EXCEEDED, NSURLErrorDataLengthExceedsMaximum},
        {CURLE_SSL_CACERT_BADFILE, NSURLErrorSecureConnectionFailed},
        {CURLE_SSL_SHUTDOWN_FAILED, NSURLErrorNetworkConnectionLost},
        {CURLE_SSL_CRL_BADFILE, NSURLErrorServerCertificateUntrusted},
        {CURLE_SSL_ISSUER_ERROR, NSURLErrorServerCertificateUntrusted},
        {CURLE_SSL_PINNEDPUBKEYNOTMATCH, NSURLErrorServerCertificateUntrusted},
        {CURLE_SSL_INVALIDCERTSTATUS, NSURLErrorServerCertificateUntrusted},
        {CURLE_HTTP2_STREAM, NSURLErrorNetworkConnectionLost},
        {CURLE_HTTP3, NSURLErrorNetworkConnectionLost},
        {CURLE_QUIC_CONNECT_ERROR, NSURLErrorCannotConnectToHost},
    };
    const bool unreachable = result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY ||
                             result == CURLE_COULDNT_CONNECT;
    // Checked before the table, which has its own entries for these three results.
    // CURLE_COULDNT_CONNECT becomes NSURLErrorNotConnectedToInternet when offline and
    // NSURLErrorCannotConnectToHost otherwise; a timeout stays NSURLErrorTimedOut even when
    // offline.
    if (unreachable && offline)
        return NSURLErrorNotConnectedToInternet;
    auto it = table.find(result);
    return it != table.end() ? it->second : NSURLErrorUnknown;
}

}  // namespace Foundation
