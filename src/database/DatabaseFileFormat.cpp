/*
 * Reads and builds the hundred-byte SQLite header in a memory buffer, without touching the disk. A
 * fresh header is laid down first and then finished by the same step that turns an existing one
 * into that of a file read without a log. The number helpers and the header writer check no
 * lengths, so their callers must pass buffers long enough.
 */
#include "database/DatabaseFileFormat.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace lvt {

namespace {

// The closing zero belongs to the magic: `sizeof` gives 16, and all 16 bytes are compared and
// written.
constexpr char kMagicText[] = "SQLite format 3";

}  // namespace

std::uint32_t DatabaseFileFormat::bigEndian(const unsigned char* bytes, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | bytes[i];
    return value;
}

void DatabaseFileFormat::putBigEndian(unsigned char* bytes, std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

bool DatabaseFileFormat::validPageSize(std::uint32_t size) {
    // Clearing the lowest set bit leaves 0 only for a power of two: 4096 & 4095 is 0, but 4608 &
    // 4607 is 4096.
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

std::uint32_t DatabaseFileFormat::namedPageSize(const unsigned char* header) {
    const std::uint32_t field = bigEndian(header + 16, 2);
    return field == 1 ? 65536 : field;
}

bool DatabaseFileFormat::hasMagic(std::span<const unsigned char> bytes) {
    return bytes.size() >= sizeof kMagicText &&
           std::equal(
               std::begin(kMagicText), std::end(kMagicText), bytes.begin(),
               [](char a, unsigned char b) { return a == static_cast<char>(b); });
}

void DatabaseFileFormat::writeHeader(std::vector<unsigned char>& image, std::uint32_t pageSize) {
    std::fill(image.begin(), image.begin() + kHeaderSize, 0);
    std::copy(std::begin(kMagicText), std::end(kMagicText), image.begin());
    putBigEndian(&image[16], pageSize == 65536 ? 1 : pageSize, 2);
    image[21] = 64;  // the payload fractions every file has
    image[22] = 32;
    image[23] = 32;
    putBigEndian(&image[24], 1);  // the change counter
    putBigEndian(&image[40], 1);  // schema cookie
    putBigEndian(&image[44], 4);  // schema format
    putBigEndian(&image[56], 1);  // UTF-8
    putBigEndian(&image[96], SQLITE_VERSION_NUMBER);
    // Must follow the change counter, which this call copies. An image of 8192 bytes in pages of
    // 4096 counts 2 pages.
    readWithoutLog(image, static_cast<std::uint32_t>(image.size() / pageSize));
}

void DatabaseFileFormat::readWithoutLog(std::vector<unsigned char>& image, std::uint32_t pages) {
    if (image.size() < kHeaderSize)
        return;
    image[18] = 1;
    image[19] = 1;
    putBigEndian(&image[28], pages);
    // SQLite trusts the page count at 28 only while bytes 92 to 95 equal the change counter at 24.
    std::copy(image.begin() + 24, image.begin() + 28, image.begin() + 92);
}

}  // namespace lvt
