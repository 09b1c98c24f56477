// Ad documents from ad servers: read by the XML reader event by event, and by the ads client's reading
// of media files and wrapper tags. Never a crash; the reader's events nest as the document does and stop
// where a delegate aborts; the ads client plays only a web address among the document's media files and
// reads a document exactly when the reader finds it well formed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "adsclient/VASTDocument.h"
#include "foundation/XMLParser.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool trimmed(const std::string& text) {
    return text.empty() || (!isBlank(text.front()) && !isBlank(text.back()));
}

// Checks the order of the events and aborts the parse at the `abortAt`th event (never when 0).
class Checker : public Foundation::XMLParserDelegate {
  public:
    explicit Checker(std::size_t abortAt) : abortAt_(abortAt) {}

    void didStartElement(Foundation::XMLParser& parser, const std::string& name,
                         const std::map<std::string, std::string>&) override {
        event(parser);
        if (name.empty())
            lvt::fuzz::broken("element without a name");
        open.push_back(name);
        ++elements;
    }
    void didEndElement(Foundation::XMLParser& parser, const std::string& name) override {
        event(parser);
        if (open.empty() || open.back() != name)
            lvt::fuzz::broken("end of an element that is not the open one");
        open.pop_back();
    }
    void foundCharacters(Foundation::XMLParser& parser, const std::string& text) override {
        event(parser);
        if (text.empty())
            lvt::fuzz::broken("characters without text");
        if (lastWasText_)
            lvt::fuzz::broken("a run of text told in two calls");
        lastWasText_ = true;
    }
    void foundCDATA(Foundation::XMLParser& parser, const std::string&) override { event(parser); }

    std::vector<std::string> open;
    std::size_t elements = 0;
    std::size_t events = 0;

  private:
    void event(Foundation::XMLParser& parser) {
        if (aborted_)
            lvt::fuzz::broken("an event after the delegate aborted the parse");
        lastWasText_ = false;
        if (++events == abortAt_) {
            aborted_ = true;
            parser.abortParsing();
        }
    }

    std::size_t abortAt_;
    bool aborted_ = false;
    bool lastWasText_ = false;
};

// Parses `document`, aborting at the `abortAt`th event; whether it was well formed and read whole.
bool parse(const std::string& document, std::size_t abortAt) {
    auto checker = std::make_shared<Checker>(abortAt);
    Foundation::XMLParser parser(document);
    parser.setDelegate(checker);
    const bool ok = parser.parse();
    if (ok != !parser.parserError().has_value())
        lvt::fuzz::broken("result and error disagree");
    if (parser.parse() != ok)
        lvt::fuzz::broken("a second parse answers differently");
    const bool aborted = abortAt != 0 && checker->events >= abortAt;
    if (aborted && (ok || parser.parserError()->code != Foundation::XMLParserDelegateAbortedParseError))
        lvt::fuzz::broken("an aborted parse does not fail as aborted");
    if (ok && (!checker->open.empty() || checker->elements == 0))
        lvt::fuzz::broken("a well-formed document without a root closed at its end");
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string document(lvt::fuzz::text(data, size));
    const bool wellFormed = parse(document, 0);
    // The last byte picks an event to abort at, so that every point of a document gets its turn.
    if (size > 0)
        parse(document, data[size - 1] % 32 + 1);

    const auto ad = AdsClient::VASTDocument::read(document);
    if (ad.has_value() != wellFormed)
        lvt::fuzz::broken("the ads client reads what the reader refuses, or the other way round");
    if (!ad)
        return 0;
    if (!trimmed(ad->wrapperTagUrl()))
        lvt::fuzz::broken("wrapper tag not trimmed");
    for (const auto& file : ad->mediaFiles())
        if (!trimmed(file.url))
            lvt::fuzz::broken("media file address not trimmed");
    if (const auto media = ad->firstPlayableMediaUrl()) {
        const auto& files = ad->mediaFiles();
        if (!AdsClient::isWebURL(*media) ||
            std::none_of(files.begin(), files.end(), [&](const auto& f) { return f.url == *media; }))
            lvt::fuzz::broken("played media that is not a web address of the document");
    }
    return 0;
}
