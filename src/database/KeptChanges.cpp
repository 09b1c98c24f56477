#include "database/KeptChanges.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <variant>

#include "database/DiskSync.h"
#include "database/LibraryFiles.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLog = "database";
constexpr const char* kChanges = "changes";
constexpr const char* kName = "change";
constexpr const char* kValues = "values";
constexpr const char* kMark = "mark";
// The library's `user_version` holds a mark: a positive 32-bit number.
constexpr std::uint32_t kMaxMark = 0x7fffffff;
// A file larger than this is not one the library kept.
constexpr std::uintmax_t kMaxBytes = 64 * 1024 * 1024;
// How each change begins in the file as it is written (its keys in order, the name first): a text value
// holds its quotes escaped, so this is never found inside one.
constexpr std::string_view kChangeBegins = R"({"change":)";
// How the file begins: how many changes it holds, before them, so that a file cut short still tells it.
constexpr std::string_view kCountBegins = R"({"count":)";

// How many changes the text of a kept file held: the count it begins with where that is whole, else (a
// file of an earlier version, or cut within its count) the changes that begin in it.
std::size_t changesIn(const std::string& text) {
    if (text.starts_with(kCountBegins)) {
        const std::size_t digits = text.find_first_not_of("0123456789", kCountBegins.size());
        if (digits != std::string::npos && digits > kCountBegins.size() &&
            digits - kCountBegins.size() < 10 && text[digits] == ',')
            return std::stoul(text.substr(kCountBegins.size(), digits - kCountBegins.size()));
    }
    std::size_t count = 0;
    for (auto at = text.find(kChangeBegins); at != std::string::npos; at = text.find(kChangeBegins, at + 1))
        ++count;
    return count;
}

std::atomic<std::size_t>& fileWrites() {
    static std::atomic<std::size_t> writes{0};
    return writes;
}

// The first free "<kept file>.unreadable[-n]".
std::optional<fs::path> unreadableName(const fs::path& kept) {
    const Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = kept;
        aside += n == 1 ? ".unreadable" : ".unreadable-" + std::to_string(n);
        if (!files.fileExists(aside))
            return aside;
    }
    return std::nullopt;
}

// The values of one statement, none when the list holds anything but whole numbers and texts.
std::optional<SqlValues> valuesOf(const nlohmann::json& list) {
    if (!list.is_array())
        return std::nullopt;
    SqlValues values;
    for (const auto& value : list)
        if (value.is_number_integer())
            values.emplace_back(value.get<int64_t>());
        else if (value.is_string())
            values.emplace_back(value.get<std::string>());
        else
            return std::nullopt;
    return values;
}

}  // namespace

fs::path KeptChanges::pathFor(const fs::path& library) {
    return LibraryFiles::withSuffix(library, LibraryFiles::kKeptChanges);
}

KeptChanges::KeptChanges(fs::path library) : path_(pathFor(library)) {
    read();
}

void KeptChanges::read() {
    std::error_code ec;
    if (!fs::is_regular_file(path_, ec))
        return;
    const auto size = fs::file_size(path_, ec);
    std::string text;
    if (!ec && size <= kMaxBytes) {
        std::ifstream in(path_, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto file = nlohmann::json::parse(text, nullptr, false);
    const auto changes = file.is_object() ? file.find(kChanges) : file.end();
    if (changes == file.end() || !changes->is_array()) {
        keepAside(text);
        return;
    }
    // The marks taken so far, looked up as each change is read: never the whole list again for each.
    std::unordered_set<std::uint32_t> taken;
    for (const auto& change : *changes) {
        Entry entry;
        const auto mark = change.is_object() ? change.find(kMark) : change.end();
        if (mark != change.end() && mark->is_number_unsigned() && mark->get<std::uint64_t>() <= kMaxMark)
            entry.mark = mark->get<std::uint32_t>();
        while (entry.mark == 0 || taken.count(entry.mark))
            entry.mark = newMark();
        taken.insert(entry.mark);
        const auto name = change.is_object() ? change.find(kName) : change.end();
        if (name != change.end() && name->is_string())
            entry.name = name->get<std::string>();
        const auto values = change.is_object() ? change.find(kValues) : change.end();
        entry.whole = values != change.end() && values->is_array();
        if (entry.whole) {
            for (const auto& statement : *values) {
                auto bound = valuesOf(statement);
                if (!bound) {
                    entry.whole = false;
                    break;
                }
                entry.values.push_back(std::move(*bound));
            }
        }
        if (!entry.whole)
            entry.values.clear();
        entries_.push_back(std::move(entry));
    }
}

void KeptChanges::keepAside(const std::string& text) {
    const std::size_t count = changesIn(text);
    const auto aside = unreadableName(path_);
    if (!aside || !Foundation::FileManager::defaultManager().moveItem(path_, *aside)) {
        Foundation::Log::error(kLog, "The changes kept beside the library cannot be read, nor kept aside");
        return;
    }
    DiskSync::folderOf(path_);
    Foundation::Log::error(kLog, "The changes kept beside the library cannot be read; kept aside as " +
                                     aside->filename().string() +
                                     ", changes in it: " + std::to_string(count));
    unreadable_ = Unreadable{*aside, count};
}

std::uint32_t KeptChanges::newMark() const {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::uint32_t> marks(1, kMaxMark);
    for (;;) {
        const std::uint32_t mark = marks(random);
        if (std::none_of(entries_.begin(), entries_.end(), [mark](const Entry& e) { return e.mark == mark; }))
            return mark;
    }
}

std::pair<std::uint32_t, bool> KeptChanges::keep(std::string name, std::vector<SqlValues> values) {
    const std::uint32_t mark = newMark();
    entries_.push_back({mark, std::move(name), std::move(values), true});
    const bool kept = write();
    if (!kept)
        Foundation::Log::error(
            kLog, "A change waiting its turn could not be kept beside the library: " + entries_.back().name);
    return {mark, kept};
}

void KeptChanges::remove(std::uint32_t mark) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [mark](const Entry& entry) { return entry.mark == mark; });
    if (found == entries_.end())
        return;
    entries_.erase(found);
    changed_ = true;
}

bool KeptChanges::save() {
    return !changed_ || write();
}

std::size_t KeptChanges::fileWritesForTesting() {
    return fileWrites();
}

void KeptChanges::removeWritten(std::uint32_t written) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [written](const Entry& entry) { return entry.mark == written; });
    if (written == 0 || found == entries_.end())
        return;
    Foundation::Log::info(kLog, "Changes kept beside the library were written before the run ended: " +
                                    std::to_string(found - entries_.begin() + 1));
    entries_.erase(entries_.begin(), found + 1);
    write();
}

bool KeptChanges::write() {
    ++fileWrites();
    changed_ = false;
    std::error_code ec;
    if (entries_.empty()) {
        if (fs::remove(path_, ec))
            DiskSync::folderOf(path_);
        return !ec;
    }
    nlohmann::json changes = nlohmann::json::array();
    for (const Entry& entry : entries_) {
        nlohmann::json values = nlohmann::json::array();
        for (const SqlValues& statement : entry.values) {
            nlohmann::json bound = nlohmann::json::array();
            for (const SqlValue& value : statement)
                std::visit([&](const auto& v) { bound.push_back(v); }, value);
            values.push_back(std::move(bound));
        }
        changes.push_back({{kMark, entry.mark}, {kName, entry.name}, {kValues, std::move(values)}});
    }
    // Text that is not UTF-8 is kept with its bad bytes replaced rather than not at all. The count first.
    const std::string text = std::string(kCountBegins) + std::to_string(entries_.size()) + ",\"" + kChanges +
                             "\":" + changes.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                             "}";
    // On the disk before it takes the older file's place, and the new name before the change is answered.
    if (Foundation::FileManager::defaultManager().writeAtomically(path_, text, nullptr, true))
        return true;
    changed_ = true;
    return false;
}

}  // namespace lvt
