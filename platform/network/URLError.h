#pragma once
// Errors of URL loading: the URL error domain, its codes, and the table from the transfer library's
// result codes onto them.

#include <string>

#include "foundation/NSError.h"

namespace Foundation {

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";

enum NSURLErrorCode : long {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorNotConnectedToInternet = -1009,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorCannotDecodeContentData = -1016,
    NSURLErrorAppTransportSecurityRequiresSecureConnection = -1022,
    NSURLErrorDataLengthExceedsMaximum = -1103,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateHasBadDate = -1201,
    NSURLErrorServerCertificateUntrusted = -1202,
    NSURLErrorClientCertificateRequired = -1206,
    NSURLErrorCannotCreateFile = -3000,
    NSURLErrorCannotOpenFile = -3001,
    NSURLErrorCannotWriteToFile = -3003,
};

// An error of the URL domain with the platform's description of `code`.
NSError makeURLError(long code);

// A download whose file could not be written because the disk is full (or the file may grow no larger):
// "cannot write to file" (-3003) with its own description, which `isDiskFullError` recognises.
NSError makeDiskFullError();
bool isDiskFullError(const NSError& error);

// The URL error code for a result code of the transfer library (its numeric value). Failures to
// resolve or to connect read as "not connected" while the machine is offline. 0 (success) gives 0.
long urlErrorCodeForTransferResult(int result, bool offline);

}  // namespace Foundation
