/*
 * Drives expat over the stored bytes and turns its C callbacks into delegate calls. A Callbacks
 * object on the stack of parse() travels through expat as user data and gathers text until another
 * event closes the run. Two flags end a parse early: aborted_, set through abortParsing(), and
 * refused, set when an entity declaration is not acceptable. Both lead to XML_StopParser, and
 * parse() afterwards decides which error to report.
 */
#include "foundation/XMLParser.h"

#include <expat.h>

#include <string_view>

namespace Foundation {

// Lives only as long as one parse() call. The strong delegate pointer keeps the delegate alive
// through the parse; when it is null the document is still checked for well-formedness.
struct XMLParser::Callbacks {
    XMLParser& owner;
    std::shared_ptr<XMLParserDelegate> delegate;
    std::string text;
    std::string cdata;
    bool inCDATA = false;
    bool refused = false;

    XML_Parser expat() const { return static_cast<XML_Parser>(owner.expat_); }

    // Must run before any other event is reported, or text would reach the delegate after the
    // element that follows it. The buffer is emptied before the delegate is called, and clear() is
    // needed because a moved-from string has no guaranteed content.
    void flushText() {
        if (text.empty())
            return;
        const std::string chunk = std::move(text);
        text.clear();
        if (delegate && !owner.aborted_)
            delegate->foundCharacters(owner, chunk);
    }
    // Stops expat after a delegate call asked for it.
    void honourAbort() const {
        if (owner.aborted_)
            XML_StopParser(expat(), XML_FALSE);
    }

    static Callbacks& of(void* user) { return *static_cast<Callbacks*>(user); }

    static void onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
        auto& c = of(user);
        c.flushText();
        std::map<std::string, std::string> list;
        // Expat passes names and values alternately in one array that ends with a null pointer.
        for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
            list.emplace(attributes[i], attributes[i + 1]);
        // The flush above may itself have led the delegate to abort, so the flag is tested again
        // here.
        if (c.delegate && !c.owner.aborted_)
            c.delegate->didStartElement(c.owner, name, list);
        c.honourAbort();
    }
    static void onEnd(void* user, const XML_Char* name) {
        auto& c = of(user);
        c.flushText();
        if (c.delegate && !c.owner.aborted_)
            c.delegate->didEndElement(c.owner, name);
        c.honourAbort();
    }
    static void onCharacters(void* user, const XML_Char* s, int length) {
        // Expat may split one run over several calls, for example at a line break or an entity, so
        // pieces are only appended here and reported later.
        auto& c = of(user);
        (c.inCDATA ? c.cdata : c.text).append(s, static_cast<std::size_t>(length));
    }
    static void onCDATAStart(void* user) {
        auto& c = of(user);
        c.flushText();
        c.inCDATA = true;
        c.cdata.clear();
    }
    static void onCDATAEnd(void* user) {
        auto& c = of(user);
        c.inCDATA = false;
        // An empty section is reported as well, with empty bytes, unlike empty character data.
        const std::string bytes = std::move(c.cdata);
        c.cdata.clear();
        if (c.delegate && !c.owner.aborted_)
            c.delegate->foundCDATA(c.owner, bytes);
        c.honourAbort();
    }
    // External, parameter and nested entities are refused where they are declared.
    static void onEntityDeclaration(void* user, const XML_Char*, int isParameterEntity, const XML_Char* value,
                                    int valueLength, const XML_Char*, const XML_Char* systemId,
                                    const XML_Char* publicId, const XML_Char* notationName) {
        auto& c = of(user);
        bool refuse = isParameterEntity != 0 || systemId != nullptr || publicId != nullptr ||
                      notationName != nullptr || value == nullptr;
        if (!refuse) {
            // The value is not null-terminated, so its length must be used. A declaration with the
            // value "text" passes, while one with "&b;" is refused because it refers to another
            // entity; this keeps entities from multiplying through each other.
            const std::string_view text(value, static_cast<std::size_t>(valueLength));
            refuse = text.find_first_of("&%") != std::string_view::npos;
        }
        if (refuse) {
            c.refused = true;
            XML_StopParser(c.expat(), XML_FALSE);
        }
    }
    static int onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                const XML_Char*) {
        // This value is zero, which tells expat that the handler failed and makes the parse end
        // with an error.
        return XML_STATUS_ERROR;
    }
};

XMLParser::XMLParser(std::string data) : data_(std::move(data)) {}

XMLParser::~XMLParser() = default;

// The expat handle is set only while parse() runs, so the answer is 0 before and after it.
long XMLParser::lineNumber() const {
    return expat_ != nullptr ? static_cast<long>(XML_GetCurrentLineNumber(static_cast<XML_Parser>(expat_)))
                             : 0;
}

// Only raises the flag; expat is stopped by the handler that made the delegate call, once that
// call returns.
void XMLParser::abortParsing() {
    aborted_ = true;
}

bool XMLParser::parse() {
    if (result_)
        return *result_;
    XML_Parser expat = XML_ParserCreate(nullptr);
    if (expat == nullptr) {
        error_ = NSError{XMLParserErrorDomain, XML_ERROR_NO_MEMORY, "out of memory"};
        result_ = false;
        return false;
    }
    expat_ = expat;
    Callbacks callbacks{*this, delegate_.lock(), {}, {}, false, false};
    XML_SetUserData(expat, &callbacks);
    XML_SetParamEntityParsing(expat, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetElementHandler(expat, &Callbacks::onStart, &Callbacks::onEnd);
    XML_SetCharacterDataHandler(expat, &Callbacks::onCharacters);
    XML_SetCdataSectionHandler(expat, &Callbacks::onCDATAStart, &Callbacks::onCDATAEnd);
    XML_SetEntityDeclHandler(expat, &Callbacks::onEntityDeclaration);
    XML_SetExternalEntityRefHandler(expat, &Callbacks::onExternalEntity);

    // Fed in slices so that a length beyond int never reaches expat.
    constexpr std::size_t slice = 1 << 20;
    XML_Status status = XML_STATUS_OK;
    std::size_t at = 0;
    // The body runs at least once, so empty data still reaches expat as a final slice and fails as
    // a document without elements. A document of 2.5 MiB takes three calls, of 1, 1 and 0.5 MiB,
    // and only the third is marked as last.
    do {
        const std::size_t n = std::min(slice, data_.size() - at);
        const bool last = at + n == data_.size();
        status = XML_Parse(expat, data_.data() + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
        at += n;
    } while (status == XML_STATUS_OK && at < data_.size());
    if (status == XML_STATUS_OK)
        callbacks.flushText();

    // The order matters: a refusal or an abort also leaves expat in an error state, so testing the
    // status first would hide the real reason behind expat's general "aborted" code.
    if (callbacks.refused) {
        error_ = NSError{XMLParserErrorDomain, XMLParserEntityRefusedError,
                         "The document declares an entity that is not read."};
    } else if (aborted_) {
        error_ = NSError{XMLParserErrorDomain, XMLParserDelegateAbortedParseError, "The parse was aborted."};
    } else if (status != XML_STATUS_OK) {
        const XML_Error code = XML_GetErrorCode(expat);
        const XML_LChar* text = XML_ErrorString(code);
        error_ = NSError{XMLParserErrorDomain, static_cast<long>(code),
                         text != nullptr ? text : "not well formed"};
    }
    result_ = !error_;
    // Cleared before the parser is freed so that lineNumber() cannot use a dead handle.
    expat_ = nullptr;
    XML_ParserFree(expat);
    return *result_;
}

}  // namespace Foundation
