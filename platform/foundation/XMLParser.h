#pragma once
// An event-driven XML reader over expat. parse() runs synchronously on the bytes given at creation and
// tells the delegate of each element start and end, of character data (a run of text between two other
// events comes as one call) and of each CDATA section (one call per section, its bytes as written).
//
// Documents come from outside, so the reader loads nothing and expands nothing dangerous: external
// entities are never fetched, parameter entities never parsed, and a document whose DOCTYPE declares an
// external, parameter or nested entity fails at that declaration. Expat's limits on entity amplification
// stay as they are.
//
//   XMLParser parser(bytes);
//   parser.setDelegate(reader);   // held weakly
//   bool ok = parser.parse();

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NSError.h"

namespace Foundation {

class XMLParser;

inline constexpr const char* XMLParserErrorDomain = "NSXMLParserErrorDomain";
// The reader's own failure codes (expat's codes are reported as they are, below these).
enum XMLParserErrorCode : long {
    XMLParserEntityRefusedError = 1000,  // an external, parameter or nested entity was declared
    XMLParserDelegateAbortedParseError = 512,
};

class XMLParserDelegate {
  public:
    virtual ~XMLParserDelegate() = default;
    virtual void didStartElement(XMLParser& parser, const std::string& elementName,
                                 const std::map<std::string, std::string>& attributes) {
        (void)parser, (void)elementName, (void)attributes;
    }
    virtual void didEndElement(XMLParser& parser, const std::string& elementName) {
        (void)parser, (void)elementName;
    }
    virtual void foundCharacters(XMLParser& parser, const std::string& text) { (void)parser, (void)text; }
    virtual void foundCDATA(XMLParser& parser, const std::string& bytes) { (void)parser, (void)bytes; }
};

class XMLParser {
  public:
    explicit XMLParser(std::string data);
    ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    void setDelegate(std::weak_ptr<XMLParserDelegate> delegate) { delegate_ = std::move(delegate); }

    // Reads the whole document; true when it is well formed and nothing stopped it. Runs once: a
    // second call answers the first one's result.
    bool parse();
    // Stops a parse in progress (from a delegate call); parse() then answers false.
    void abortParsing();
    // Why the parse failed; none after a success.
    const std::optional<NSError>& parserError() const { return error_; }
    // The line of the event being reported (from 1).
    long lineNumber() const;

  private:
    struct Callbacks;
    std::string data_;
    std::weak_ptr<XMLParserDelegate> delegate_;
    std::optional<NSError> error_;
    std::optional<bool> result_;
    void* expat_ = nullptr;
    bool aborted_ = false;
};

}  // namespace Foundation
