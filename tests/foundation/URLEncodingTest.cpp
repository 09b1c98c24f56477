/*
 * Checks the text helpers of the foundation layer: percent encoding and decoding, UUID text, and
 * settings that an environment variable can override. The encoding tests are tables of input and
 * exact output, so a change to an allowed set shows up as one failing row. The settings test works
 * on a shared object, so it reloads that object once more when the variable is gone.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/AppConfiguration.h"
#include "foundation/BuildSettings.h"
#include "foundation/URLEncoding.h"

using namespace Foundation;

namespace {

TEST(PercentEncoding, QueryAllowedSet) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a b", "a%20b"},
        {"100%", "100%25"},
        {"%20", "%2520"},  // the query set doubles existing escapes
        {"Sơn Tùng", "S%C6%A1n%20T%C3%B9ng"},
        {"q=a&b+c/d?e:f@g", "q=a&b+c/d?e:f@g"},
        {"-._~!$'()*,;", "-._~!$'()*,;"},
        {"#[]\"<>\\^`{|}", "%23%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addingPercentEncoding(c.in, CharacterSet::urlQueryAllowed()), c.out) << c.in;
    }
}

TEST(PercentEncoding, ComponentKeepsOnlyUnreservedCharacters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"x&playlist_id=9", "x%26playlist_id%3D9"},
        {"a/b", "a%2Fb"},
        {"Hà Nội", "H%C3%A0%20N%E1%BB%99i"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a+b %", "a%2Bb%20%25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncodeComponent(c.in), c.out) << c.in;
}

TEST(PercentEncoding, KeepingEscapesEncodesOnlyWhatIsOutsideTheSet) {
    // The complete escape %26 passes through, while the space, the percent before zz and the last
    // percent are encoded, because neither percent starts two hex digits.
    EXPECT_EQ(percentEncodeKeepingEscapes("q=a%26b c%zz%", CharacterSet::urlQueryAllowed()),
              "q=a%26b%20c%25zz%25");
    EXPECT_EQ(removingPercentEncoding("H%C3%A0%20N%E1%BB%99i"), "Hà Nội");
    // A cut-off or non-hex escape fails the whole decoding: nullopt comes back, not the text read
    // so far.
    EXPECT_EQ(removingPercentEncoding("bad%2"), std::nullopt);
    EXPECT_EQ(removingPercentEncoding("bad%zz"), std::nullopt);
}

TEST(UUID, IsUpperCaseVersion4TextAndUnique) {
    // The fixed 4 is the UUID version, and [89AB] is the variant, whose top two bits are 10.
    std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        auto text = UUID::uuidString();
        EXPECT_TRUE(std::regex_match(text, shape)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(BuildSettings, EnvironmentOverridesAndTheAccessCodeIsNeverShown) {
    auto& settings = BuildSettings::shared();
    EXPECT_EQ(lvt::AppConfiguration::accessCode(), "qwz73916405");
    setenv("LVT_API_BASE_URL", "http://127.0.0.1:1/api/", 1);
    settings.reload();
    // The variable counts only while reload() runs, so the checks below still see its value.
    unsetenv("LVT_API_BASE_URL");
    EXPECT_EQ(lvt::AppConfiguration::apiBaseUrl(), "http://127.0.0.1:1/api/");
    EXPECT_TRUE(settings.isOverridden("api_base_url"));
    auto text = settings.describe();
    EXPECT_EQ(text.find("qwz73916405"), std::string::npos);
    EXPECT_NE(text.find("access_code=********"), std::string::npos);
    settings.reload();
}

}  // namespace
