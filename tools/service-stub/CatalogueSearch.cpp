#include "service-stub/CatalogueSearch.h"

#include <algorithm>
#include <array>

#include "foundation/TextFolding.h"

namespace lvt::stub {

namespace {

// Letters and digits once folded; characters beyond ASCII that do not fold (other scripts) belong to
// words too.
bool inWord(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// Each word of a word key, without its blanks.
template <typename Visit>
void forEachWord(std::string_view key, Visit visit) {
    for (std::size_t at = 1; at < key.size();) {
        const std::size_t end = key.find(' ', at);
        visit(key.substr(at, end - at));
        at = end + 1;
    }
}

}  // namespace

void CatalogueSearch::Beginnings::add(std::string_view word) {
    const auto first = static_cast<unsigned char>(word[0]);
    letters |= std::uint64_t{1} << (first & 63);
    if (word.size() > 1)
        pairs |= std::uint64_t{1} << ((first * 31 + static_cast<unsigned char>(word[1])) & 63);
}

std::string CatalogueSearch::wordKey(std::string_view text) {
    const std::string folded = Foundation::foldCaseAndAccents(text);
    std::string key = " ";
    for (const char c : folded)
        if (inWord(static_cast<unsigned char>(c)))
            key.push_back(c);
        else if (key.back() != ' ')
            key.push_back(' ');
    if (key.back() != ' ')
        key.push_back(' ');
    return key;
}

void CatalogueSearch::add(std::string_view title, std::string_view singer) {
    Item item;
    item.title = wordKey(title);
    item.words = item.title + wordKey(singer).substr(1);
    Beginnings beginnings;
    forEachWord(item.words, [&](std::string_view word) { beginnings.add(word); });
    items_.push_back(std::move(item));
    beginnings_.push_back(beginnings);
}

std::vector<std::size_t> CatalogueSearch::find(std::string_view query) const {
    const std::string key = wordKey(query);
    if (key.size() < 2)
        return {};
    // Each word with the blank before it, so that it is found only where a word begins.
    std::vector<std::string_view> words;
    Beginnings beginnings;
    forEachWord(key, [&](std::string_view word) {
        words.push_back(std::string_view(key).substr(word.data() - key.data() - 1, word.size() + 1));
        beginnings.add(word);
    });
    // The query's words in order, the last one perhaps still being typed.
    const std::string_view phrase = std::string_view(key).substr(0, key.size() - 1);

    std::array<std::vector<std::size_t>, 3> ranks;  // whole title, words in order, the rest
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!beginnings_[i].holds(beginnings))
            continue;
        const Item& item = items_[i];
        const bool matches = std::all_of(words.begin(), words.end(), [&](std::string_view word) {
            return item.words.find(word) != std::string::npos;
        });
        if (!matches)
            continue;
        if (item.title == key)
            ranks[0].push_back(i);
        else if (item.title.find(phrase) != std::string::npos)
            ranks[1].push_back(i);
        else
            ranks[2].push_back(i);
    }
    std::vector<std::size_t> found = std::move(ranks[0]);
    for (std::size_t r = 1; r < ranks.size(); ++r)
        found.insert(found.end(), ranks[r].begin(), ranks[r].end());
    return found;
}

}  // namespace lvt::stub
