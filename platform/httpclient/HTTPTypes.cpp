/*
 * Maps each request method to its HTTP name; the final return gives GET for values outside the
 * enum.
 */
#include "httpclient/HTTPTypes.h"

namespace HTTPClient {

std::string methodName(HTTPMethod method) {
    switch (method) {
        case HTTPMethod::get:
            return "GET";
        case HTTPMethod::post:
            return "POST";
        case HTTPMethod::put:
            return "PUT";
        case HTTPMethod::patch:
            return "PATCH";
        // Named del because delete is a C++ keyword.
        case HTTPMethod::del:
            return "DELETE";
        case HTTPMethod::head:
            return "HEAD";
    }
    return "GET";
}

}  // namespace HTTPClient
