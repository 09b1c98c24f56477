#pragma once
// What every file of the library's kind holds at its start, and how its numbers are written: its header of
// a hundred bytes, beginning with its magic text and naming the size of its pages, and numbers of 2 or 4
// bytes written most significant byte first (in the file, its write-ahead log and its tree pages alike).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lvt {

class DatabaseFileFormat {
  public:
    static constexpr std::size_t kHeaderSize = 100;
    // The page size the library is made with (SQLite's own).
    static constexpr std::uint32_t kLibraryPageSize = 4096;
    // Every valid page size, the library's own first.
    static constexpr std::uint32_t kPageSizes[] = {4096, 1024, 2048, 8192, 16384, 32768, 65536, 512};

    // The number of `width` bytes (at most 4) at `bytes`, most significant first.
    static std::uint32_t bigEndian(const unsigned char* bytes, int width = 4);
    static void putBigEndian(unsigned char* bytes, std::uint32_t value, int width = 4);

    // A power of two from 512 to 65536.
    static bool validPageSize(std::uint32_t size);
    // The page size a header names (its bytes 16 and 17, 1 standing for 65536); not a valid one when it is
    // damaged.
    static std::uint32_t namedPageSize(const unsigned char* header);

    // Whether `bytes` begin with the magic text of the library's kind of file.
    static bool hasMagic(std::span<const unsigned char> bytes);
    // A header over the first bytes of `image`, for a file of UTF-8 text in pages of `pageSize` bytes
    // without a free list, read without a log, its size the image's.
    static void writeHeader(std::vector<unsigned char>& image, std::uint32_t pageSize);
    // The header of `image` made that of a file read without a log (the file formats of a rollback
    // journal), `pages` pages long, the count valid for its change counter.
    static void readWithoutLog(std::vector<unsigned char>& image, std::uint32_t pages);
};

}  // namespace lvt
