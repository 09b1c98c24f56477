/*
 * Finds the PostScript name inside raw font bytes and wraps it in a font object. The search goes
 * from the header to the table directory, then through the name table's records to the string one
 * of them points at. Counts and offsets come from the bytes themselves, so each span is checked
 * before it is read. When the search finds no name, creating a font from a provider gives null.
 */
#include "coregraphics/CGFont.h"

#include <cstdint>

namespace CoreGraphics {

namespace {

// Big-endian reads at byte offsets. The reads check no bounds, so a caller must first cover the
// span with ok().
struct Reader {
    const std::string& b;
    // Comparing n with the bytes left, once `at` is known to fit, avoids a sum at + n that could
    // wrap round.
    bool ok(std::size_t at, std::size_t n) const { return at <= b.size() && n <= b.size() - at; }
    std::uint32_t u16(std::size_t at) const {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]) << 8 |
                                          static_cast<unsigned char>(b[at + 1]));
    }
    std::uint32_t u32(std::size_t at) const { return u16(at) << 16 | u16(at + 2); }
};

}  // namespace

std::optional<std::string> readPostScriptName(const std::string& bytes) {
    Reader r{bytes};
    if (!r.ok(0, 12))
        return std::nullopt;
    std::uint32_t version = r.u32(0);
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */)
        return std::nullopt;
    std::uint32_t tables = r.u16(4);
    if (!r.ok(12, static_cast<std::size_t>(tables) * 16))
        return std::nullopt;
    for (std::uint32_t t = 0; t < tables; ++t) {
        // The directory follows the 12-byte header with 16 bytes per table, so entry 2 starts at
        // 12 + 32 = 44.
        std::size_t entry = 12 + static_cast<std::size_t>(t) * 16;
        if (bytes.compare(entry, 4, "name") != 0)
            continue;
        std::size_t offset = r.u32(entry + 8), length = r.u32(entry + 12);
        if (!r.ok(offset, length) || length < 6)
            return std::nullopt;
        std::uint32_t count = r.u16(offset + 2);
        std::size_t strings = offset + r.u16(offset + 4);
        if (!r.ok(offset + 6, static_cast<std::size_t>(count) * 12))
            return std::nullopt;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::size_t rec = offset + 6 + static_cast<std::size_t>(i) * 12;
            std::uint32_t platform = r.u16(rec), nameId = r.u16(rec + 6);
            std::size_t len = r.u16(rec + 8), at = strings + r.u16(rec + 10);
            if (nameId != 6 || !r.ok(at, len) || len == 0)
                continue;
            std::string name;
            if (platform == 3 || platform == 0) {
                // UTF-16BE; PostScript names are ASCII.
                for (std::size_t k = 0; k + 1 < len; k += 2) {
                    std::uint32_t c = r.u16(at + k);
                    // One character outside printable ASCII ends the whole search; later records
                    // are not tried.
                    if (c < 0x21 || c > 0x7E)
                        return std::nullopt;
                    name.push_back(static_cast<char>(c));
                }
            } else if (platform == 1) {
                name = bytes.substr(at, len);
            } else {
                continue;
            }
            // A one-byte UTF-16 string yields no characters, so the search goes on to the next
            // record.
            if (!name.empty())
                return name;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::shared_ptr<CGFont> CGFont::create(const CGDataProvider& provider) {
    auto name = readPostScriptName(provider.data());
    if (!name)
        return nullptr;
    return std::make_shared<CGFont>(*name);
}

std::shared_ptr<CGFont> CGFont::named(std::string postScriptName) {
    if (postScriptName.empty())
        return nullptr;
    return std::make_shared<CGFont>(std::move(postScriptName));
}

}  // namespace CoreGraphics
