/*
 * Parses a search index once into parallel lists for each kind, then answers requests from them
 * without changing anything. Reading stores each item's JSON text and id and hands its title and
 * singer to the kind's CatalogueSearch; a reply looks the words up there, picks one page of the
 * numbers found and joins the stored texts into a body. Looking up a single item by id uses the
 * same stored texts.
 */
#include "service-stub/SearchReplies.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace lvt::stub {

namespace {

using Json = nlohmann::ordered_json;

struct KindName {
    const char* key;    // in the index, the reply and the page's query key ("page_" + key)
    const char* title;  // the member holding an item's title
};
// The position here is also the position in kinds_, so both arrays need the same length. It sets
// the order of the lists in a reply too.
constexpr std::array<KindName, 4> kKinds{{
    {"music", "music_title"},
    {"album", "music_album"},
    {"video", "music_title"},
    {"artist", "artist_nickname"},
}};
constexpr std::size_t kDefaultRows = 50;
// The service's numbers are 32-bit.
constexpr std::size_t kLargest = std::numeric_limits<std::int32_t>::max();

// A member read as text: a number as it is written, anything else as nothing.
std::string textOf(const Json& item, const char* key) {
    const auto it = item.find(key);
    if (it == item.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    // Lets an id written as 12 and one written as "12" compare equal.
    if (it->is_number())
        return it->dump();
    return {};
}

std::optional<std::size_t> count(const std::string& text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<SearchReplies> SearchReplies::read(const std::string& text, std::string& failure) {
    // With exceptions off, text that does not parse gives a discarded value, which is no object
    // and so fails the next check.
    const Json index = Json::parse(text, nullptr, false);
    if (!index.is_object()) {
        failure = "it is not a JSON object";
        return std::nullopt;
    }
    SearchReplies replies;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        const auto list = index.find(kKinds[k].key);
        if (list == index.end())
            continue;
        if (!list->is_array()) {
            failure = std::string("its \"") + kKinds[k].key + "\" is not a list";
            return std::nullopt;
        }
        for (const auto& item : *list) {
            if (!item.is_object()) {
                failure = std::string("an item of its \"") + kKinds[k].key + "\" is not an object";
                return std::nullopt;
            }
            // The search numbers items in the order they are added, so the three lists must grow
            // together: a number it finds is used directly as an index into items.
            replies.kinds_[k].search.add(textOf(item, kKinds[k].title), textOf(item, "music_artist"));
            replies.kinds_[k].items.push_back(item.dump());
            const std::string id = textOf(item, "id");
            replies.kinds_[k].ids.push_back(id.empty() ? textOf(item, "music_id") : id);
        }
    }
    return replies;
}

std::string SearchReplies::reply(const std::vector<std::pair<std::string, std::string>>& query) const {
    std::string words;
    std::size_t rows = kDefaultRows;
    std::optional<std::size_t> pagedKind;
    std::size_t page = 0;
    // The last "q" and the last "rows" win, but the first "page_" key that names a known kind
    // does; an unknown kind leaves the request unpaged.
    for (const auto& [key, value] : query) {
        if (key == "q") {
            words = value;
        } else if (key == "rows") {
            const std::size_t asked = count(value).value_or(0);
            rows = asked > 0 ? asked : kDefaultRows;
        } else if (key.starts_with("page_") && !pagedKind) {
            for (std::size_t k = 0; k < kKinds.size(); ++k) {
                if (key.substr(5) == kKinds[k].key) {
                    pagedKind = k;
                    page = count(value).value_or(0);
                }
            }
        }
    }

    // Made as text: the items are kept as the index wrote them.
    // Bytes of the words that are not UTF-8 come back as U+FFFD.
    std::string reply = R"({"code":200,"message":"","data":{"q":)" +
                        Json(words).dump(-1, ' ', false, Json::error_handler_t::replace);
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        const bool asked = pagedKind == k;
        // "page_music=0" still gets all the kinds; "page_music=2" gets the songs alone.
        if (!asked && page > 0)
            continue;
        const auto found = kinds_[k].search.find(words);
        // With 120 found and 50 rows, page 2 starts at 100 and holds 20 items, while page 3 starts
        // at 120 and is empty. Comparing with the quotient first keeps the product from
        // overflowing on a huge page number.
        const std::size_t pageNumber = asked ? page : 0;
        // The first item of the page, past the end when the page lies beyond what was found.
        const std::size_t first = pageNumber > found.size() / rows ? found.size() : pageNumber * rows;
        reply += std::string(R"(,")") + kKinds[k].key + R"(":{"data":[)";
        for (std::size_t i = first; i < found.size() && i - first < rows; ++i) {
            if (i > first)
                reply += ',';
            reply += kinds_[k].items[found[i]];
        }
        // Only the numbers echoed here are capped; the paging above used them as asked.
        reply += R"(],"rows":)" + std::to_string(std::min<std::size_t>(rows, kLargest)) + R"(,"page":)" +
                 std::to_string(std::min<std::size_t>(pageNumber, kLargest)) + R"(,"row_total":)" +
                 std::to_string(found.size()) + "}";
    }
    return reply + "}}";
}

std::optional<std::string> SearchReplies::item(const std::string& kind, const std::string& id) const {
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        if (kind != kKinds[k].key)
            continue;
        // When several items share an id, the first in the index is given.
        const auto& ids = kinds_[k].ids;
        if (const auto at = std::find(ids.begin(), ids.end(), id); at != ids.end())
            return kinds_[k].items[static_cast<std::size_t>(at - ids.begin())];
    }
    return std::nullopt;
}

}  // namespace lvt::stub
