#pragma once
// A fault of the stub as written on its command line, so that a person or a script can try the app and
// the tools against it:
//
//   MODE[=VALUE][+MODE[=VALUE]]...[@PATTERN]
//
// PATTERN is a pattern of the raw request target ("*" for any run of characters, the default "*").
// Several modes joined by "+" make one fault (a slow service that ignores ranges:
// "trickle=1500+norange"). Modes:
//   delay=SECONDS     wait before the reply (a time-out for a client with a shorter one)
//   status=CODE       another status, the route's body
//   html500           status 500 with an HTML error page
//   garbage           half the body, then bytes that are not JSON
//   cut=BYTES         send this many bytes of the body, then close the connection
//   drop              close the connection without any reply
//   trickle=BYTES     send the body at this many bytes a second
//   oversize=BYTES    a JSON-looking body of this many bytes
//   norange           the whole body with the route's status and headers, whatever "Range" asks
//
//   service-stub --catalogue DIR --fault delay=40@/api/home --fault cut=4096@/media/*

#include <optional>
#include <string>

#include "service-stub/ServiceStub.h"

namespace lvt::stub {

struct FaultOption {
    std::string pattern = "*";
    Fault fault;

    // None when the text is not a fault as above (an unknown mode, a value missing or not a number).
    static std::optional<FaultOption> parse(const std::string& text);
    // The list of modes, for a usage message.
    static const char* usage();
};

}  // namespace lvt::stub
