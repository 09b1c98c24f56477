/*
 * Checks the XML parser by the events it sends to a delegate. parse() connects a RecordingDelegate
 * to a parser for one document and returns the success flag, the events and the error together, so
 * that a table row can compare the whole event list. The tables cover the order and joining of
 * text, the events kept before a failure and the refusal of certain entity declarations. Two more
 * tests stop the parser from inside a callback, and parse twice or without a living delegate.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XMLParser.h"
#include "support/TestSupport.h"

using namespace Foundation;

namespace {

// Writes every event as one line: "<name a=1>", "</name>", "text:…", "cdata:…".
class RecordingDelegate : public XMLParserDelegate {
  public:
    std::vector<std::string> events;
    // Empty means no abort, since an element name has at least one character.
    std::string abortAtElement;

    void didStartElement(XMLParser& parser, const std::string& name,
                         const std::map<std::string, std::string>& attributes) override {
        std::string line = "<" + name;
        // A std::map iterates by key, so attributes are written in key order, whatever their order
        // in the document.
        for (const auto& [key, value] : attributes)
            line += " " + key + "=" + value;
        events.push_back(line + ">");
        // The start event is recorded before the abort, so the element that causes it is still the
        // last entry in the list.
        if (name == abortAtElement)
            parser.abortParsing();
    }
    void didEndElement(XMLParser&, const std::string& name) override { events.push_back("</" + name + ">"); }
    void foundCharacters(XMLParser&, const std::string& text) override { events.push_back("text:" + text); }
    void foundCDATA(XMLParser&, const std::string& bytes) override { events.push_back("cdata:" + bytes); }
};

struct Parsed {
    bool ok = false;
    std::vector<std::string> events;
    std::optional<NSError> error;
};

Parsed parse(const std::string& document, const std::string& abortAt = {}) {
    // This shared_ptr holds the delegate through the parse and until its events are copied out,
    // whatever the parser itself keeps.
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->abortAtElement = abortAt;
    XMLParser parser(document);
    parser.setDelegate(delegate);
    Parsed result;
    result.ok = parser.parse();
    result.events = delegate->events;
    result.error = parser.parserError();
    return result;
}

using Events = std::vector<std::string>;

TEST(XMLParser, ReportsElementsTextAndCDATAInOrder) {
    // Text is compared run by run: an entity and the character reference for a space join their
    // neighbours in one event, and CR LF arrives as a single newline, as XML demands. CDATA keeps
    // its outer spaces and its bare ampersand and is reported as a separate kind of event.
    struct Case {
        const char* name;
        std::string document;
        Events events;
    } cases[] = {
        {"attributes and text",
         "<a x=\"1\">hi<b/>there</a>",
         {"<a x=1>", "text:hi", "<b>", "</b>", "text:there", "</a>"}},
        {"entities join the text around them", "<a>x &amp; y&#x20;z</a>", {"<a>", "text:x & y z", "</a>"}},
        {"one CDATA block per section, untouched",
         "<a><![CDATA[ https://x.test/?a=1&b=2 ]]></a>",
         {"<a>", "cdata: https://x.test/?a=1&b=2 ", "</a>"}},
        {"line breaks stay in one text run",
         "<a>one\ntwo\r\nthree</a>",
         {"<a>", "text:one\ntwo\nthree", "</a>"}},
        {"text after an end tag",
         "<r><u>t</u>\n  <v/></r>",
         {"<r>", "<u>", "text:t", "</u>", "text:\n  ", "<v>", "</v>", "</r>"}},
        {"an internal entity is expanded",
         "<!DOCTYPE a [<!ENTITY n \"name\">]><a>&n;</a>",
         {"<a>", "text:name", "</a>"}},
        {"non-ASCII text in UTF-8", "<a>Sơn Tùng</a>", {"<a>", "text:Sơn Tùng", "</a>"}},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.document);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
    }
}

TEST(XMLParser, FailsOnDocumentsThatAreNotWellFormedAfterReportingWhatCameBefore) {
    // Each row lists the events that must have arrived before the error is met. With the
    // mismatched tag, both start events count but no end event does; with two roots, the first
    // root is complete.
    struct Case {
        const char* name;
        std::string document;
        Events before;
    } cases[] = {
        {"empty", "", {}},
        {"white space only", "  \n", {}},
        {"unclosed", "<a><b>x</b>", {"<a>", "<b>", "text:x", "</b>"}},
        {"mismatched tag", "<a><b></a>", {"<a>", "<b>"}},
        {"undeclared entity", "<a>&nope;</a>", {"<a>"}},
        {"two roots", "<a/><b/>", {"<a>", "</a>"}},
        {"invalid UTF-8", "<a>\xff</a>", {"<a>"}},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.document);
        EXPECT_FALSE(r.ok) << c.name;
        ASSERT_TRUE(r.error.has_value()) << c.name;
        EXPECT_EQ(r.error->domain, XMLParserErrorDomain) << c.name;
        EXPECT_EQ(r.events, c.before) << c.name;
    }
}

TEST(XMLParser, RefusesExternalParameterAndNestedEntitiesAndReadsNothing) {
    // The file exists and has known content, so a parser that followed the entity would have
    // something to show in its events.
    const auto secret = lvt::testing::testDataFolder() / "secret.txt";
    std::ofstream(secret) << "TOP-SECRET";
    const std::string fileURL = "file://" + secret.string();
    // In the nested case l2 holds ten l1 and each l1 ten l0, so a single reference would grow to
    // 100 copies of a three-letter word. The unparsed entity is refused by its declaration alone,
    // since the body does not use it.
    struct Case {
        const char* name;
        std::string document;
    } cases[] = {
        {"external entity naming a local file",
         "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + fileURL + "\">]><a>&x;</a>"},
        {"external entity with a public id",
         "<!DOCTYPE a [<!ENTITY x PUBLIC \"-//x//y\" \"" + fileURL + "\">]><a>&x;</a>"},
        {"parameter entity", "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + fileURL + "\"> %p;]><a/>"},
        {"nested-entity bomb",
         "<!DOCTYPE a [<!ENTITY l0 \"lol\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
         "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">]><a>&l2;</a>"},
        {"unparsed entity", "<!DOCTYPE a [<!ENTITY u SYSTEM \"x.png\" NDATA png>]><a/>"},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.document);
        EXPECT_FALSE(r.ok) << c.name;
        ASSERT_TRUE(r.error.has_value()) << c.name;
        EXPECT_EQ(r.error->code, XMLParserEntityRefusedError) << c.name;
        // The refusal comes before even the root's start event, unlike the undeclared entity in
        // the test above, which fails after it.
        EXPECT_TRUE(r.events.empty()) << c.name;
        // The loop has entries only when the check above has failed; it then tells whether the
        // file's content was among them.
        for (const auto& e : r.events)
            EXPECT_EQ(e.find("TOP-SECRET"), std::string::npos) << c.name;
    }
}

TEST(XMLParser, AbortFromTheDelegateStopsAtOnce) {
    const auto r = parse("<a><stop/><after/></a>", "stop");
    EXPECT_FALSE(r.ok);
    // Neither the end of the aborting element nor its next sibling is reported.
    EXPECT_EQ(r.events, (Events{"<a>", "<stop>"}));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, XMLParserDelegateAbortedParseError);
}

TEST(XMLParser, ParsesOnceAndWorksWithoutADelegate) {
    XMLParser parser("<a>x</a>");
    EXPECT_TRUE(parser.parse());
    EXPECT_TRUE(parser.parse());
    EXPECT_FALSE(parser.parserError().has_value());

    auto delegate = std::make_shared<RecordingDelegate>();
    XMLParser gone("<a/>");
    gone.setDelegate(delegate);
    // The test gives up its own reference before parse(), so the parser has to cope if the
    // delegate it was given no longer exists.
    delegate.reset();
    EXPECT_TRUE(gone.parse());
}

}  // namespace
