/*
 * Pins down how URL text is parsed, taken apart, extended and rebuilt, and how a request stores
 * its header fields. Parsing yields a result that must be tested before use, since refused text
 * gives none. The checks compare decoded parts such as the path with the exact text from
 * absoluteString, so a change in percent-encoding shows up on one side or the other. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "foundation/URL.h"

using namespace Foundation;

namespace {

TEST(URLParsing, RefusesWhatTheParserRejects) {
    // Raw spaces, quotes and non-ASCII bytes must arrive percent-encoded, and a percent sign needs
    // two hex digits after it, so both "%2" and "%zz" fail. 99999 is numeric but exceeds the
    // largest port, 65535.
    const char* refused[] = {
        "",
        "http://host/a b",
        "http://host/S\xC6\xA1n",
        "http://host/?q=\"x\"",
        "http://host/<a>",
        "http://host/a|b",
        "http://host/{x}",
        "http://host/a\\b",
        "http://host/a%2",
        "http://host/a%zz",
        "http://host/a#b#c",
        "http://host:port/",
        "http://host:99999/",
        "http://host/[x]",
        "http://[::1/",
        "http://host/\t",
    };
    for (const char* text : refused)
        EXPECT_FALSE(URL::fromString(text)) << text;
}

TEST(URLParsing, KeepsTextAndSplitsParts) {
    // The path is expected decoded while the query keeps its escapes: "/a%20b" gives "/a b", but
    // "q=S%C6%A1n" stays as written. nullopt means the part is absent; a missing path is an empty
    // string instead.
    struct Case {
        const char* text;
        std::optional<std::string> scheme;
        std::optional<std::string> host;
        std::optional<int> port;
        std::string path;
        std::optional<std::string> query;
    } cases[] = {
        {"https://Example.TEST/api/home", "https", "Example.TEST", std::nullopt, "/api/home", std::nullopt},
        // the service's unusual joins reach the parser unchanged
        {"http://127.0.0.1:8080/api/user/profile/5&sid=abc", "http", "127.0.0.1", 8080,
         "/api/user/profile/5&sid=abc", std::nullopt},
        {"http://h/api/listen_info_music?sid=s&music_id=123type=music", "http", "h", std::nullopt,
         "/api/listen_info_music", "sid=s&music_id=123type=music"},
        {"http://h/search?q=S%C6%A1n%20T%C3%B9ng&rows=3", "http", "h", std::nullopt, "/search",
         "q=S%C6%A1n%20T%C3%B9ng&rows=3"},
        {"http://h/a%20b", "http", "h", std::nullopt, "/a b", std::nullopt},
        {"http://[::1]:9/x", "http", "::1", 9, "/x", std::nullopt},
        {"http://h", "http", "h", std::nullopt, "", std::nullopt},
        {"relative/path?x", std::nullopt, std::nullopt, std::nullopt, "relative/path", "x"},
        {"cachingPlayerItemScheme://h/song.mp3", "cachingPlayerItemScheme", "h", std::nullopt, "/song.mp3",
         std::nullopt},
    };
    for (const auto& c : cases) {
        auto url = URL::fromString(c.text);
        // Stops the test at the first refused text, because the checks below dereference the
        // result.
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
    }
}

TEST(URLParsing, FileURLsRoundTripTheirPath) {
    auto url = URL::fileURLWithPath("/tmp/Nhạc của tôi/bài 1.mp3");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.path(), "/tmp/Nhạc của tôi/bài 1.mp3");
    // rfind with position 0 can match only at the start, so this is a prefix test. The escapes are
    // the UTF-8 bytes of precomposed letters; saving this source with decomposed accents would
    // change them.
    EXPECT_EQ(url.absoluteString().rfind("file:///tmp/Nh%E1%BA%A1c%20c%E1%BB%A7a", 0), 0u);
    EXPECT_EQ(url.lastPathComponent(), "bài 1.mp3");
    EXPECT_EQ(url.pathExtension(), "mp3");

    // The true argument marks a directory, which gives the text its trailing slash.
    auto folder = URL::fileURLWithPath("/tmp/docs", true);
    EXPECT_EQ(folder.absoluteString(), "file:///tmp/docs/");
    // A slash inside the appended text still separates components, while the space becomes %20.
    EXPECT_EQ(folder.appendingPathComponent("mp3/a b.m4a").absoluteString(),
              "file:///tmp/docs/mp3/a%20b.m4a");
    EXPECT_FALSE(URL::fromString("HTTP://h/x")->isFileURL());
    EXPECT_TRUE(URL::fromString("FILE:///x")->isFileURL());
}

TEST(URLParsing, AppendingKeepsQueryAndEncodesSpecialCharacters) {
    auto base = URL::fromString("http://h/api?x=1");
    // Escaping ? and # keeps them in the path; otherwise "b" would start a query. The new
    // component goes before the existing "?x=1".
    EXPECT_EQ(base->appendingPathComponent("a?b#c").absoluteString(), "http://h/api/a%3Fb%23c?x=1");
    EXPECT_EQ(URL::fromString("http://h/api/")->appendingPathComponent("home").absoluteString(),
              "http://h/api/home");
}

TEST(URLParsing, SchemeSwapKeepsEverythingElse) {
    auto url = URL::fromString("https://user:pw@h:8443/m/a%20b.mp3?x=1#t");
    auto swapped = url->replacingScheme("cachingPlayerItemScheme");
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->absoluteString(), "cachingPlayerItemScheme://user:pw@h:8443/m/a%20b.mp3?x=1#t");
    EXPECT_EQ(swapped->replacingScheme("https")->absoluteString(), url->absoluteString());
    // A scheme has to begin with a letter.
    EXPECT_FALSE(url->replacingScheme("1bad"));

    auto parts = URLComponents::of(*url);
    parts.scheme = "http";
    parts.port.reset();
    EXPECT_EQ(parts.url()->absoluteString(), "http://user:pw@h/m/a%20b.mp3?x=1#t");
}

TEST(URLRequestFields, HeaderNamesIgnoreCaseAndKeepOrder) {
    URLRequest request(*URL::fromString("http://h/"));
    EXPECT_EQ(request.httpMethod(), "GET");
    EXPECT_EQ(request.timeoutInterval(), 60);
    EXPECT_EQ(request.cachePolicy(), URLRequest::CachePolicy::useProtocolCachePolicy);
    request.setValue("a", "User-Agent");
    request.setValue("r", "Referer");
    // Replaces the value in place: the field keeps its first position and its first spelling,
    // "User-Agent".
    request.setValue("b", "user-agent");
    // Adding joins to the existing value with a comma, giving "r, c", instead of creating a second
    // field.
    request.addValue("c", "Referer");
    EXPECT_EQ(request.value("USER-AGENT"), "b");
    ASSERT_EQ(request.allHTTPHeaderFields().size(), 2u);
    EXPECT_EQ(request.allHTTPHeaderFields()[0].first, "User-Agent");
    EXPECT_EQ(request.allHTTPHeaderFields()[1].second, "r, c");
    // Setting an empty value removes the field.
    request.setValue("", "referer");
    EXPECT_FALSE(request.value("Referer"));
}

}  // namespace
