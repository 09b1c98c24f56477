#pragma once
// Finds the items of a catalogue list (songs, albums, videos or artists) that a listener's words name.
// An item matches when each word of the query begins a word of its title or of its singer's name, case
// and accents folded ("hong nhan" finds "Hồng Nhan", "son tung" the songs of "Sơn Tùng M-TP"). Words are
// the runs of letters and digits; anything else (blanks, "-", ";", ",") parts them. The closest come
// first: the whole title, then the title holding the query's words in order, then the rest, each in the
// order the items were added. The folded words of every item are made once, when it is added, with a
// summary of how they begin: a search reads the text only of the items whose words begin as the query's.
//
//   CatalogueSearch songs;
//   songs.add("Hồng Nhan", "Jack");
//   songs.add("Lạc Trôi", "Sơn Tùng M-TP");
//   songs.find("son tung");  // {1}

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lvt::stub {

class CatalogueSearch {
  public:
    // Adds an item after those added before; items are numbered from 0 in that order.
    void add(std::string_view title, std::string_view singer);
    std::size_t size() const { return items_.size(); }

    // The numbers of the items that match `query`, closest first; none for a query without a word.
    std::vector<std::size_t> find(std::string_view query) const;

    // The folded words of `text`, each followed by one blank and the first preceded by one: " hong nhan ".
    static std::string wordKey(std::string_view text);

  private:
    // The beginnings of a text's words, one bit each (several beginnings may share one): their first
    // letters, and their first two letters.
    struct Beginnings {
        std::uint64_t letters = 0;
        std::uint64_t pairs = 0;
        void add(std::string_view word);
        bool holds(const Beginnings& other) const {
            return (letters & other.letters) == other.letters && (pairs & other.pairs) == other.pairs;
        }
    };
    struct Item {
        std::string title;  // the title's word key
        std::string words;  // the word key of the title and the singer's name
    };
    std::vector<Item> items_;
    std::vector<Beginnings>
        beginnings_;  // of each item's words, apart, so that a search runs through them fast
};

}  // namespace lvt::stub
