// The URL builders' edge cases that the catalogue test does not reach.

#include <gtest/gtest.h>

#include "app/AppConfiguration.h"
#include "foundation/BuildSettings.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"

namespace lvt {
namespace {

class ConstantsJsonTest : public ::testing::Test {
  protected:
    // Runs before each test, so the builders start from a known base. The expected URLs continue
    // directly after its trailing slash.
    void SetUp() override { Foundation::BuildSettings::shared().set("api_base_url", "https://h.test/api/"); }
};

// A blank page type drops the page number but leaves the "&" after rows=50, while "music" with
// page 2 appends page_music=2. In the playlist path, "ì" becomes its UTF-8 bytes %C3%AC and the
// "?" and "=" stay as they are.
TEST_F(ConstantsJsonTest, Builders) {
    // Read at run time rather than written into the expected URLs, because the code is a setting
    // that can change.
    const std::string code = lvt::AppConfiguration::accessCode();
    struct Case {
        std::string built;
        std::string expected;
    } cases[] = {
        // No current user: the empty session id, still followed by the "s".
        {ConstantsJson::listenInfoUrl("123", "music"),
         "https://h.test/api/listen_info_music?sid=s&music_id=123type=music"},
        {ConstantsJson::searchPageUrl("x", " \n", 2),
         "https://h.test/api/search?q=x&code=" + code + "&rows=50&"},
        {ConstantsJson::searchPageUrl("x", "music", 2),
         "https://h.test/api/search?q=x&code=" + code + "&rows=50&page_music=2"},
        {ConstantsJson::searchUrl(""), "https://h.test/api/search?q=&code=" + code + "&rows=3"},
        {ConstantsJson::categoryTabUrl("12", "2", "hot"),
         "https://h.test/api/tab_category?page=1&cat_id=12&cat_level=2&tab=hot"},
        {ConstantsJson::topicPlaylistSongsUrl("/nghe-playlist/7001?x=Tình"),
         "https://h.test/api/nghe-playlist/7001?x=T%C3%ACnh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.built, c.expected);
    }
}

TEST_F(ConstantsJsonTest, AccessCodeIsASetting) {
    EXPECT_EQ(lvt::AppConfiguration::accessCode().size(), 11u);
    Foundation::BuildSettings::shared().set("access_code", "other-code1");
    EXPECT_EQ(ConstantsJson::logoutUrl("s", "1"),
              "https://h.test/api/login.php?logout=true&sid=s&user_id=1&code=other-code1");
    // The settings' description must not contain the access code, which is why the search has to
    // find nothing.
    EXPECT_EQ(Foundation::BuildSettings::shared().describe().find("other-code1"), std::string::npos);
}

}  // namespace
}  // namespace lvt
