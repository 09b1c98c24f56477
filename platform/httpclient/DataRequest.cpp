/*
 * Runs one data task and turns its reply into text or an error. start creates the task; its
 * callback checks the transfer error, then the status if validated, then the decoding, and the
 * first failure decides the result. Each path ends in finish, which hands the result to the
 * waiting handlers.
 */
#include "httpclient/DataRequest.h"

#include "foundation/RunLoop.h"
#include "network/URLError.h"

namespace HTTPClient {

namespace {
bool isUTF8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The sequence is cut off: a 3-byte lead at index 0 needs a size of at least 3.
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Smallest code for each count of extra bytes. It rejects overlong forms: C0 80 decodes to
        // 0, below 0x80. Surrogates and codes above 0x10FFFF fail too.
        const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string latin1ToUTF8(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Latin-1 bytes equal their code points, so two UTF-8 bytes are enough: E9 becomes C3
            // A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
}  // namespace

std::optional<std::string> DataRequest::decodeText(const std::string& body,
                                                   const std::optional<std::string>& charset) {
    // Names are compared exactly, so they must come in lower case. With another charset name the
    // body is still accepted only if it is valid UTF-8.
    if (charset && (*charset == "iso-8859-1" || *charset == "latin1" || *charset == "iso_8859-1"))
        return latin1ToUTF8(body);
    if (!isUTF8(body))
        return std::nullopt;
    return body;
}

void DataRequest::start(const std::shared_ptr<Foundation::URLSession>& session,
                        std::optional<Foundation::URLRequest> request) {
    if (!request) {
        // No handler can have been added yet; the result is kept for those added later.
        finish(Result<std::string>::failure(Foundation::makeURLError(Foundation::NSURLErrorBadURL)));
        return;
    }
    // The callback shares ownership, so the request outlives a caller that drops it. This needs a
    // shared_ptr to own the request already.
    task_ = session->dataTask(*request, [self = shared_from_this()](auto data, auto response, auto error) {
        // Stored before the checks, so a failed request also exposes its response.
        self->response_ = response;
        if (error)
            return self->finish(Result<std::string>::failure(*error));
        // A missing response counts as status 0 and so fails validation.
        if (const int status = response ? response->statusCode() : 0;
            self->validated_ && (status < 200 || status > 299))
            return self->finish(Result<std::string>::failure(Foundation::NSError{
                HTTPClientErrorDomain, responseValidationFailed, "HTTP status " + std::to_string(status)}));
        auto text = decodeText(data.value_or(""), response ? response->textEncodingName() : std::nullopt);
        if (!text)
            return self->finish(Result<std::string>::failure(
                Foundation::NSError{HTTPClientErrorDomain, responseSerializationFailed,
                                    "The reply is not text in its character set."}));
        self->finish(Result<std::string>::success(std::move(*text)));
    });
    task_->resume();
}

DataRequest& DataRequest::responseString(StringHandler handler) {
    handlers_.add(std::move(handler));
    return *this;
}

DataRequest& DataRequest::validate() {
    validated_ = true;
    return *this;
}

void DataRequest::cancel() {
    // There is no task when the URL was bad.
    if (task_)
        task_->cancel();
}

}  // namespace HTTPClient
