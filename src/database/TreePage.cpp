/*
 * Reads single b-tree pages of an SQLite database file from their raw bytes, and builds new table
 * pages. isOf() checks that the header and the pointer array lie within the page, and the plain
 * readers rely on such a check having been made. isWhole(), children() and leafRows() go on to
 * test the contents and refuse the page on the first contradiction. cellsOneByOne() is for a
 * damaged leaf: it keeps each cell that wholeCellAt() can read and tells which row ids remain
 * unknown. leaf() and interior() write pages from such cells and from child ranges.
 */
#include "database/TreePage.h"

#include <algorithm>

#include "database/DatabaseFileFormat.h"

namespace lvt {

namespace {

std::uint32_t bigEndian(std::span<const unsigned char> bytes, std::size_t at, int width) {
    return DatabaseFileFormat::bigEndian(&bytes[at], width);
}

// A variable-length integer's bytes.
std::vector<unsigned char> varintBytes(std::int64_t signedValue) {
    // Taken as unsigned, so a negative id counts as a very large value and gets the nine-byte
    // form.
    auto value = static_cast<std::uint64_t>(signedValue);
    std::vector<unsigned char> bytes;
    // Above 56 bits the value needs nine bytes: the last one carries a full 8 bits, and the eight
    // before it carry 7 bits each with the high bit set.
    if (value > 0x00FFFFFFFFFFFFFFull) {
        bytes.resize(9);
        bytes[8] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
        for (int i = 7; i >= 0; --i, value >>= 7)
            bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(0x80 | (value & 0x7F));
        return bytes;
    }
    do {
        // Groups of 7 bits are put in front, lowest first. The first one made ends up last and is
        // the one without the high bit: 300 is 2 * 128 + 44 and becomes 0x82 0x2C.
        bytes.insert(bytes.begin(), static_cast<unsigned char>((value & 0x7F) | (bytes.empty() ? 0 : 0x80)));
        value >>= 7;
    } while (value != 0);
    return bytes;
}

}  // namespace

// The first page of the file starts with the file header, so its page header comes after it. Cell
// offsets still count from the start of the page, not from `at_`.
TreePage::TreePage(std::span<const unsigned char> bytes, bool first)
    : bytes_(bytes), at_(first ? DatabaseFileFormat::kHeaderSize : 0) {}

std::size_t TreePage::cells() const {
    return bigEndian(bytes_, at_ + 3, 2);
}

// The pointer array follows the page header, which is four bytes longer on an interior page
// because it also holds the rightmost child.
std::size_t TreePage::cell(std::size_t i) const {
    return bigEndian(bytes_, at_ + (interiorKind() ? 12 : 8) + 2 * i, 2);
}

// The number of cells, given only if the pointers bear it out: each must lie in the cell area and
// no two may be the same. The contents of the cells are not looked at.
std::optional<std::size_t> TreePage::leafCellsTold() const {
    if (!isOf({tableLeaf}))
        return std::nullopt;
    const std::size_t field = bigEndian(bytes_, at_ + 5, 2);
    // The field has two bytes, so a cell area starting at 65536 is written as 0.
    const std::size_t content = field == 0 ? 65536 : field;
    std::vector<std::size_t> pointers;
    for (std::size_t i = 0; i < cells(); ++i) {
        const std::size_t at = cell(i);
        // A cell holds a payload size and a row id, a byte each at least, and a byte of payload.
        if (at < content || at + 3 > bytes_.size())
            return std::nullopt;
        pointers.push_back(at);
    }
    // Sorted so that equal pointers become neighbours.
    std::sort(pointers.begin(), pointers.end());
    if (std::adjacent_find(pointers.begin(), pointers.end()) != pointers.end())
        return std::nullopt;
    return cells();
}

bool TreePage::isOf(std::initializer_list<Kind> kinds) const {
    // Comes first, as the kind and the header fields below are read without a bounds check. Twelve
    // bytes cover the longer header, of either kind.
    if (at_ + 12 > bytes_.size())
        return false;
    if (std::find(kinds.begin(), kinds.end(), kind()) == kinds.end())
        return false;
    const std::size_t header = interiorKind() ? 12 : 8;
    const std::size_t field = bigEndian(bytes_, at_ + 5, 2);
    const std::size_t content = field == 0 ? 65536 : field;
    const std::size_t pointersEnd = at_ + header + 2 * cells();
    // The cell area may not begin before the pointer array ends. A page without cells is let off
    // that last test.
    return pointersEnd <= bytes_.size() && content <= bytes_.size() &&
           (cells() == 0 || content >= pointersEnd);
}

// Proves the page by adding up its bytes: fragments, free blocks and cells must together fill the
// cell area exactly. Header and pointers are read unchecked, so isOf() has to have accepted the
// page.
bool TreePage::isWhole() const {
    const bool table = kind() == tableInterior || kind() == tableLeaf;
    const std::size_t usable = bytes_.size();
    const std::size_t field = bigEndian(bytes_, at_ + 5, 2);
    const std::size_t content = field == 0 ? 65536 : field;
    if (content > usable)
        return false;
    // The header counts the stray bytes that are too few to form a free block.
    std::size_t used = bytes_[at_ + 7];
    // The free blocks, in order of their place, each past the one before.
    for (std::size_t block = bigEndian(bytes_, at_ + 1, 2), blocks = 0; block != 0; ++blocks) {
        // The number of blocks is limited too: each takes at least 4 bytes, so a page cannot hold
        // more than a quarter of its size.
        if (block < content || block + 4 > usable || blocks > usable / 4)
            return false;
        const std::size_t size = bigEndian(bytes_, block + 2, 2);
        const std::size_t next = bigEndian(bytes_, block, 2);
        // The next block has to start at or past this one's end, which also keeps a damaged chain
        // from running in a circle.
        if (size < 4 || block + size > usable || (next != 0 && next < block + size))
            return false;
        used += size;
        block = next;
    }
    // A payload larger than this spills to overflow pages.
    const std::size_t most = table ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    const std::size_t least = (usable - 12) * 32 / 255 - 23;
    for (std::size_t i = 0; i < cells(); ++i) {
        const std::size_t at = cell(i);
        if (at < content || at >= usable)
            return false;
        // An interior cell starts with the four-byte number of its child page. On a table page
        // just the key follows; an index cell goes on with its payload.
        std::size_t size = interiorKind() ? 4 : 0;
        if (kind() == tableInterior) {
            const auto key = varint(bytes_, at + 4);
            if (!key)
                return false;
            size += key->second;
        } else {
            const auto payload = varint(bytes_, at + size);
            if (!payload || payload->first < 0)
                return false;
            size += payload->second;
            if (table) {
                const auto rowId = varint(bytes_, at + size);
                if (!rowId)
                    return false;
                size += rowId->second;
            }
            const auto bytes = static_cast<std::size_t>(payload->first);
            std::size_t local = bytes;
            if (bytes > most) {
                // The part kept is chosen so that the overflow pages are filled: of 5000 bytes on
                // a 4096-byte page, 489 + 4511 % 4092 = 908 stay and 4092 fill one overflow page.
                // If that part would exceed `most`, as with 4062 bytes, just 489 stay. The 4 added
                // are the number of the first overflow page.
                const std::size_t spilled = least + (bytes - least) % (usable - 4);
                local = (spilled <= most ? spilled : least) + 4;
            }
            size += local;
        }
        // A cell occupies at least 4 bytes even when its contents are shorter, as a freed cell
        // must have room for a free block's header.
        used += std::max<std::size_t>(size, 4);
        if (at + size > usable)
            return false;
    }
    return used == usable - content;
}

// Divides the row ids `first` to `last` among the children. With the range 1 to 100 and the keys
// 40 and 70, the children get 1 to 40, 41 to 70, and 71 to 100 for the rightmost one, whose number
// stands in the page header. The rightmost range is empty when the last key equals `last`.
std::optional<std::vector<TreePage::Child>> TreePage::children(std::int64_t first, std::int64_t last) const {
    std::vector<Child> children;
    for (std::size_t i = 0; i < cells(); ++i) {
        const std::size_t at = cell(i);
        const auto key = at + 4 < bytes_.size() ? varint(bytes_, at + 4) : std::nullopt;
        // Keys out of order: the page is damaged, and tells nothing.
        if (!key || key->first < first || key->first > last || key->first == INT64_MAX)
            return std::nullopt;
        children.push_back({bigEndian(bytes_, at, 4), first, key->first});
        first = key->first + 1;
    }
    children.push_back({bigEndian(bytes_, at_ + 8, 4), first, last});
    return children;
}

// Interior cells of tables and indexes both begin with the child's page number, so this serves
// either kind. The pointers are followed unchecked, so they must be known to lie in the page.
std::vector<std::uint32_t> TreePage::childPages() const {
    std::vector<std::uint32_t> pages;
    for (std::size_t i = 0; i < cells(); ++i)
        pages.push_back(bigEndian(bytes_, cell(i), 4));
    pages.push_back(bigEndian(bytes_, at_ + 8, 4));
    return pages;
}

// For each leaf cell whose payload spills: the first page of its overflow chain and the number of
// pages the chain should have. An interior page gives an empty list, and a cell that cannot be
// read is passed over without failing the rest.
std::vector<std::pair<std::uint32_t, std::size_t>> TreePage::overflows() const {
    std::vector<std::pair<std::uint32_t, std::size_t>> chains;
    const bool table = kind() == tableLeaf;
    const std::size_t usable = bytes_.size();
    const std::size_t most = table ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    const std::size_t least = (usable - 12) * 32 / 255 - 23;
    for (std::size_t i = 0; i < cells() && !interiorKind(); ++i) {
        const std::size_t at = cell(i);
        const auto payload = varint(bytes_, at);
        const auto id = payload && table ? varint(bytes_, at + payload->second) : std::nullopt;
        if (!payload || payload->first < 0 || (table && !id))
            continue;
        const auto bytes = static_cast<std::size_t>(payload->first);
        if (bytes <= most)
            continue;
        const std::size_t spilled = least + (bytes - least) % (usable - 4);
        const std::size_t local = spilled <= most ? spilled : least;
        // The chain's first page number follows the part of the payload kept in the cell.
        const std::size_t pointer = at + payload->second + (id ? id->second : 0) + local;
        // The division rounds up: each overflow page gives 4 bytes to the number of the next and
        // the rest to payload. With 5000 bytes, 908 of them kept, on a 4096-byte page this is
        // (4092 + 4091) / 4092 = 1.
        if (pointer + 4 <= usable)
            chains.emplace_back(bigEndian(bytes_, pointer, 4), (bytes - local + usable - 5) / (usable - 4));
    }
    return chains;
}

// Reads the row ids and the record headers of a table leaf, not the values. One row that
// contradicts itself makes the whole answer none, as does a page without rows.
std::optional<TreePage::LeafRows> TreePage::leafRows() const {
    if (cells() == 0)
        return std::nullopt;
    LeafRows rows;
    for (std::size_t i = 0; i < cells(); ++i) {
        const std::size_t at = cell(i);
        const auto payload = varint(bytes_, at);
        const auto id = payload ? varint(bytes_, at + payload->second) : std::nullopt;
        // Ids must rise strictly from cell to cell, so the first and the last one read are also
        // the smallest and the largest.
        if (!id || (i > 0 && id->first <= rows.last))
            return std::nullopt;
        const std::size_t record = at + payload->second + id->second;
        const auto header = varint(bytes_, record);
        // The header's size counts its own bytes too, so it cannot be less than the bytes that
        // tell it, nor more than the payload. It must also lie in this page.
        if (!header || header->first < static_cast<std::int64_t>(header->second) ||
            header->first > payload->first ||
            record + static_cast<std::size_t>(header->first) > bytes_.size())
            return std::nullopt;
        const std::size_t end = record + static_cast<std::size_t>(header->first);
        std::size_t column = 0;
        // The values the header names fill the rest of the payload.
        std::int64_t body = payload->first - header->first;
        for (std::size_t type = record + header->second; type < end; ++column) {
            const auto code = varint(bytes_, type);
            const auto length = code ? valueLength(code->first) : std::nullopt;
            if (!length)
                return std::nullopt;
            // Each type takes its value's length off the body, which must come out at exactly 0. A
            // payload of 6 with a 3-byte header leaves 3: type 1 takes one byte and type 17, a
            // text, takes two.
            body -= static_cast<std::int64_t>(*length);
            type += code->second;
            if (type > end || body < 0)
                return std::nullopt;
            // A column stays marked as null only while each row that has it stores a null there. A
            // row with fewer columns says nothing about the later ones.
            if (column < rows.alwaysNull.size())
                rows.alwaysNull[column] = rows.alwaysNull[column] && code->first == 0;
            else
                rows.alwaysNull.push_back(code->first == 0);
        }
        if (body != 0)
            return std::nullopt;
        rows.columns = std::max(rows.columns, column);
        if (i == 0)
            rows.first = id->first;
        rows.last = id->first;
        rows.ids.push_back(id->first);
    }
    return rows;
}

// Tries to read a table leaf cell at `at`, taking nothing on trust: its id must lie in `first` to
// `last`, it must end by `end`, and its record header must account for the whole payload. This
// lets it be tried at offsets that may hold no cell at all.
std::optional<TreePage::WholeCell> TreePage::wholeCellAt(std::size_t at, std::size_t end, std::int64_t first,
                                                         std::int64_t last, const RecordFit& fit) const {
    const std::size_t usable = bytes_.size();
    if (at < at_ + 8 || at >= end)
        return std::nullopt;
    const auto payload = varint(bytes_, at);
    if (!payload || payload->first < 1)
        return std::nullopt;
    const auto id = varint(bytes_, at + payload->second);
    if (!id || id->first < first || id->first > last)
        return std::nullopt;
    const auto bytes = static_cast<std::size_t>(payload->first);
    const std::size_t most = usable - 35;
    const std::size_t least = (usable - 12) * 32 / 255 - 23;
    std::size_t local = bytes;
    bool spills = false;
    if (bytes > most) {
        const std::size_t spilled = least + (bytes - least) % (usable - 4);
        local = spilled <= most ? spilled : least;
        spills = true;
    }
    const std::size_t record = at + payload->second + id->second;
    const std::size_t size = payload->second + id->second + local + (spills ? 4 : 0);
    // Measured before the record is read, with the overflow page number counted in when the
    // payload spills.
    if (at + size > end)
        return std::nullopt;
    const auto header = varint(bytes_, record);
    // The record header must lie wholly in the part kept on this page, since overflow pages are
    // not read here. This also keeps the subtraction for `body` from going below zero.
    if (!header || header->first < static_cast<std::int64_t>(header->second) ||
        static_cast<std::size_t>(header->first) > local)
        return std::nullopt;
    const std::size_t headerEnd = record + static_cast<std::size_t>(header->first);
    const std::size_t localEnd = record + local;
    std::vector<Value> values;
    std::size_t value = headerEnd;
    std::size_t body = bytes - static_cast<std::size_t>(header->first);
    for (std::size_t type = record + header->second; type < headerEnd;) {
        const auto code = varint(bytes_, type);
        const auto length = code ? valueLength(code->first) : std::nullopt;
        // Tested before the subtraction below, as `body` is unsigned and would wrap round.
        if (!length || *length > body)
            return std::nullopt;
        type += code->second;
        if (type > headerEnd)
            return std::nullopt;
        body -= *length;
        // Both ends are cut at the end of the part kept here. A value that goes on in an overflow
        // page is passed with the bytes at hand, possibly none, and a flag that it is not
        // complete.
        const std::size_t from = std::min(value, localEnd);
        const std::size_t to = std::min(value + *length, localEnd);
        values.push_back({code->first, bytes_.subspan(from, to - from), value + *length <= localEnd});
        value += *length;
    }
    if (body != 0)
        return std::nullopt;
    // The caller's own test of the values: a negative answer refuses the cell, and any other is
    // kept with it. Without a test the cell counts as 1.
    const int fits = fit ? fit(values) : 1;
    if (fits < 0)
        return std::nullopt;
    return WholeCell{at, size, id->first, fits};
}

// Recovers the rows of a damaged table leaf in steps: read the cell behind each pointer, keep the
// longest run with rising ids, turn the bad pointers between them into gaps of ids, and search the
// unclaimed bytes for the cells of those gaps. What is still missing is told as ranges of unknown
// ids. The kind byte is not consulted, so the page is read as a leaf even if that byte is damaged.
TreePage::CellReading TreePage::cellsOneByOne(std::int64_t first, std::int64_t last,
                                              const RecordFit& fit) const {
    CellReading reading;
    const std::size_t usable = bytes_.size();
    if (at_ + 8 > usable)
        return reading;
    // The offset of a leaf is used directly. cell() goes by the kind byte and would read four
    // bytes further on if that told an interior page.
    const std::size_t array = at_ + 8;
    // Limited to the pointers the page has room for, as the count itself may be damaged.
    const std::size_t count = std::min(cells(), (usable - array) / 2);
    struct Slot {
        std::size_t pointer;
        std::optional<WholeCell> cell;
        bool taken = false;
    };
    std::vector<Slot> slots;
    std::size_t lowest = usable;
    std::optional<std::int64_t> highest;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t pointer = bigEndian(bytes_, array + 2 * i, 2);
        auto cell =
            pointer >= array + 2 * (i + 1) ? wholeCellAt(pointer, usable, first, last, fit) : std::nullopt;
        if (cell) {
            lowest = std::min(lowest, cell->at);
            highest = std::max(highest.value_or(INT64_MIN), cell->id);
        }
        slots.push_back({pointer, cell});
    }
    // A count garbled higher reads cells' bytes as pointers: no pointer lies where a cell read whole does.
    while (!slots.empty() && array + 2 * slots.size() > lowest)
        slots.pop_back();
    // Worked out again, because the slots just removed may have given the highest id.
    highest.reset();
    for (const Slot& slot : slots)
        if (slot.cell)
            highest = std::max(highest.value_or(INT64_MIN), slot.cell->id);
    // Past the count its header tells, the pointers that still lead to cells in order (a count garbled
    // lower).
    for (std::size_t i = count; array + 2 * (i + 1) <= lowest; ++i) {
        const std::size_t pointer = bigEndian(bytes_, array + 2 * i, 2);
        const auto cell = wholeCellAt(pointer, usable, first, last, fit);
        if (!cell || (highest && cell->id <= *highest))
            break;
        lowest = std::min(lowest, cell->at);
        highest = cell->id;
        slots.push_back({pointer, cell});
    }
    // The longest run of cells whose ids are in order, in the order of their pointers.
    {
        // `length[i]` is the longest rising run that ends at slot i, and `before[i]` the slot
        // ahead of it in that run. For the ids 5, 90, 6, 7 the lengths are 1, 2, 2, 3, so 5, 6 and
        // 7 are taken and 90 is left out. Without any cell `best` stays SIZE_MAX and nothing is
        // taken.
        std::vector<std::size_t> length(slots.size(), 0);
        std::vector<std::size_t> before(slots.size(), SIZE_MAX);
        std::size_t best = SIZE_MAX;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].cell)
                continue;
            length[i] = 1;
            for (std::size_t j = 0; j < i; ++j)
                if (slots[j].cell && slots[j].cell->id < slots[i].cell->id && length[j] + 1 > length[i]) {
                    length[i] = length[j] + 1;
                    before[i] = j;
                }
            if (best == SIZE_MAX || length[i] > length[best])
                best = i;
        }
        for (std::size_t i = best; i != SIZE_MAX; i = before[i])
            slots[i].taken = true;
    }
    // No two cells share a byte.
    std::vector<std::pair<std::size_t, std::size_t>> held;
    // Of two cells that overlap, the one whose pointer comes first stays; the other's slot counts
    // as garbled from here on.
    for (Slot& slot : slots) {
        if (!slot.taken)
            continue;
        const std::size_t from = slot.cell->at;
        const std::size_t to = from + std::max<std::size_t>(slot.cell->size, 4);
        if (std::any_of(held.begin(), held.end(),
                        [&](const auto& range) { return from < range.second && range.first < to; })) {
            slot.taken = false;
            continue;
        }
        held.emplace_back(from, to);
    }
    // Each run of pointers that lead to no cell read whole, between the cells read whole around it: a gap
    // of ids where that many cells lay. A pointer past the page, or amid a cell read whole, is no
    // cell's: the count of cells cannot be told then. Past the last cell read whole, pointers of 0 are
    // those of a count garbled higher.
    struct Gap {
        std::int64_t first;
        std::int64_t last;
        std::size_t cells = 0;
        std::vector<std::int64_t> found;
    };
    std::vector<Gap> gaps;
    bool countTold = true;
    std::size_t lastTaken = 0;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].taken)
            lastTaken = i + 1;
    const auto amidACell = [&](std::size_t pointer) {
        return std::any_of(held.begin(), held.end(), [&](const auto& range) {
            return range.first <= pointer && pointer < range.second;
        });
    };
    // `previous` is the lowest id the next gap can hold, and `garbled` counts the bad pointers
    // since the last cell taken. Cells 10 and 20 with two bad pointers between them give the gap
    // 11 to 19 with 2 cells.
    std::int64_t previous = first;
    std::size_t garbled = 0;
    // Goes one step past the last slot to close the gap that runs up to `last`.
    for (std::size_t i = 0; i <= slots.size(); ++i) {
        if (i < slots.size() && !slots[i].taken) {
            const std::size_t pointer = slots[i].pointer;
            if (pointer == 0 && i >= lastTaken)
                continue;
            if (pointer < array + 2 * (i + 1) || pointer >= usable || amidACell(pointer))
                countTold = false;
            ++garbled;
            continue;
        }
        const std::int64_t next = i < slots.size() ? slots[i].cell->id - 1 : last;
        // Neighbouring ids leave no room for a gap, whatever lies between their pointers. If no
        // cell was taken at all, the whole range becomes a gap even without a bad pointer.
        if (previous <= next && (garbled > 0 || (i == slots.size() && lastTaken == 0)))
            gaps.push_back({previous, next, garbled, {}});
        garbled = 0;
        if (i < slots.size()) {
            reading.cells.push_back(*slots[i].cell);
            previous = slots[i].cell->id + 1;
        }
    }
    // The part of the cell area no cell read whole holds (past the pointers that lead to cells read
    // whole), searched for the cells of the gaps.
    std::sort(held.begin(), held.end());
    std::size_t from = array + 2 * lastTaken;
    // An empty range at the end of the page, so that the loop also searches the stretch after the
    // last cell.
    held.emplace_back(usable, usable);
    for (const auto& [heldFrom, heldTo] : held) {
        // Tries each offset of a free stretch. A cell counts only if it ends within the stretch,
        // its id belongs to a gap and that id has not been found already; otherwise the search
        // moves on by one byte.
        for (std::size_t at = from; at < heldFrom;) {
            const auto cell = wholeCellAt(at, heldFrom, first, last, fit);
            const auto gap =
                cell ? std::find_if(gaps.begin(), gaps.end(),
                                    [&](const Gap& g) { return g.first <= cell->id && cell->id <= g.last; })
                     : gaps.end();
            if (gap == gaps.end() ||
                std::find(gap->found.begin(), gap->found.end(), cell->id) != gap->found.end()) {
                ++at;
                continue;
            }
            gap->found.push_back(cell->id);
            reading.cells.push_back(*cell);
            at += std::max<std::size_t>(cell->size, 4);
        }
        from = std::max(from, heldTo);
    }
    // The cells found by searching were appended after the others, so the order by id has to be
    // restored.
    std::sort(reading.cells.begin(), reading.cells.end(),
              [](const WholeCell& a, const WholeCell& b) { return a.id < b.id; });
    std::size_t notFound = 0;
    for (Gap& gap : gaps) {
        // Every cell of the gap found (as many as its pointers tell, or every id of it): the ids between
        // them hold none.
        const auto found = static_cast<std::size_t>(gap.found.size());
        // The ends of the 64-bit range are left out because the number of ids in the full range
        // would wrap round to 0 and match a gap in which nothing was found.
        if ((countTold && gap.cells > 0 && found >= gap.cells) ||
            (gap.first != INT64_MIN && gap.last != INT64_MAX &&
             static_cast<std::uint64_t>(gap.last) - static_cast<std::uint64_t>(gap.first) + 1 == found))
            continue;
        notFound += gap.cells > found ? gap.cells - found : 0;
        std::sort(gap.found.begin(), gap.found.end());
        // Lists the stretches between the ids found. The gap 11 to 19 with 2 cells, of which 14
        // was found, leaves 11 to 13 and 15 to 19 unknown, and adds 1 to `notFound`.
        std::int64_t next = gap.first;
        for (const std::int64_t id : gap.found) {
            if (id > next)
                reading.unknown.emplace_back(next, id - 1);
            next = id + 1;
        }
        if (gap.found.empty() || gap.found.back() < gap.last)
            reading.unknown.emplace_back(next, gap.last);
    }
    // The number of rows is told only if the pointers could be counted or no id is left in doubt.
    if (countTold || reading.unknown.empty())
        reading.held = reading.cells.size() + notFound;
    return reading;
}

// Builds a fresh table leaf from cells of the page `from`, whose offsets must refer to that page.
// The pointers are written in the order of `cells`, so these must come sorted by id. None is
// returned when they do not fit.
std::optional<std::vector<unsigned char>> TreePage::leaf(std::span<const unsigned char> from, bool first,
                                                         const std::vector<WholeCell>& cells) {
    const std::size_t usable = from.size();
    const std::size_t at = first ? DatabaseFileFormat::kHeaderSize : 0;
    std::vector<unsigned char> page(usable, 0);
    // On the first page the file header is carried over unchanged; on others this copies nothing.
    std::copy_n(from.begin(), at, page.begin());
    std::size_t content = usable;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The same minimum of 4 bytes that isWhole() counts. The page starts zeroed, so there are
        // no free blocks and no stray bytes to declare.
        const std::size_t size = std::max<std::size_t>(cells[i].size, 4);
        // Cells grow down from the end of the page and must stop short of the complete pointer
        // array, not just the part written so far.
        if (content < size || content - size < at + 8 + 2 * cells.size())
            return std::nullopt;
        content -= size;
        std::copy_n(from.begin() + static_cast<long>(cells[i].at), cells[i].size,
                    page.begin() + static_cast<long>(content));
        DatabaseFileFormat::putBigEndian(&page[at + 8 + 2 * i], static_cast<std::uint32_t>(content), 2);
    }
    page[at] = tableLeaf;
    DatabaseFileFormat::putBigEndian(&page[at + 3], static_cast<std::uint32_t>(cells.size()), 2);
    DatabaseFileFormat::putBigEndian(&page[at + 5],
                                     content == 65536 ? 0 : static_cast<std::uint32_t>(content), 2);
    return page;
}

std::size_t TreePage::childrenPerPage(std::uint32_t pageSize) {
    // Reckoned with the longest key: each cell takes 2 bytes of pointer, 4 of page number and up
    // to 9 of key, after a 12-byte header. The 1 added is the rightmost child, which needs no
    // cell. 4096 bytes give 4084 / 15 + 1 = 273.
    return (pageSize - 12) / (2 + 4 + 9) + 1;
}

// Needs at least one child and no more than childrenPerPage(), as the room is not checked here.
// The page header goes at offset 0, so the result cannot serve as the first page of a file.
std::vector<unsigned char> TreePage::interior(std::uint32_t pageSize, const std::vector<Child>& children) {
    std::vector<unsigned char> page(pageSize, 0);
    page[0] = tableInterior;
    std::size_t content = pageSize;
    const std::size_t cells = children.size() - 1;
    for (std::size_t i = 0; i < cells; ++i) {
        // Each cell's key is the last row id of its child, which is how children() reads it back.
        // The last child has no key and goes into the header.
        const std::vector<unsigned char> key = varintBytes(children[i].last);
        content -= 4 + key.size();
        DatabaseFileFormat::putBigEndian(&page[content], children[i].page);
        std::copy(key.begin(), key.end(), page.begin() + static_cast<long>(content + 4));
        DatabaseFileFormat::putBigEndian(&page[12 + 2 * i], static_cast<std::uint32_t>(content), 2);
    }
    DatabaseFileFormat::putBigEndian(&page[3], static_cast<std::uint32_t>(cells), 2);
    DatabaseFileFormat::putBigEndian(&page[5], content == 65536 ? 0 : static_cast<std::uint32_t>(content), 2);
    DatabaseFileFormat::putBigEndian(&page[8], children.back().page);
    return page;
}

std::optional<std::size_t> TreePage::valueLength(std::int64_t type) {
    // Types 1 to 6 are integers of growing width, 7 is a floating-point number, and 0, 8 and 9
    // stand for NULL, 0 and 1 without any bytes in the body.
    static constexpr std::size_t kFixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type < 0 || type == 10 || type == 11)
        return std::nullopt;
    if (type < 10)
        return kFixed[type];
    // Even types are blobs and odd ones texts; the division drops that difference, so 16 and 17
    // both mean 2 bytes.
    return static_cast<std::size_t>((type - 12) / 2);
}

// Returns the value with the number of bytes it took, so callers can step to the next field. None
// if the bytes end before the integer does.
std::optional<std::pair<std::int64_t, std::size_t>> TreePage::varint(std::span<const unsigned char> bytes,
                                                                     std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (at + i >= bytes.size())
            return std::nullopt;
        const unsigned char byte = bytes[at + i];
        // The ninth byte gives all its 8 bits, which with eight times 7 makes 64, so its high bit
        // is no sign of more to come.
        if (i == 8)
            return std::pair{static_cast<std::int64_t>(value << 8 | byte), std::size_t{9}};
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return std::pair{static_cast<std::int64_t>(value), i + 1};
    }
    return std::nullopt;
}

}  // namespace lvt
