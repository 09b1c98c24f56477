/*
 * Remembers favourites and playlists per account while the stub service runs, so that a like or a
 * playlist change shows in the lists it answers later. answer() is the way in: it gets a request
 * with its prepared reply, and either puts the remembered list into the reply or applies the
 * change and hands the reply back as it was. Lists are filled on first use from the starting
 * replies and afterwards live in memory alone. A sign-in has to pass through first for its session
 * to be tied to a user. The lock in answer() covers the whole call, and the helpers take none
 * themselves.
 */
#include "service-stub/AccountLists.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>

namespace lvt::stub {

namespace {

using Json = nlohmann::ordered_json;
using Use = AccountLists::Use;

struct UseName {
    Use use;
    const char* name;
};
// Read in both directions, by useNamed() and nameOf(), so a new Use needs a row here. The size has
// to match the rows: a spare one would hold a null name, which useNamed() would compare with.
constexpr std::array<UseName, 11> kUses{{
    {Use::signIn, "sign-in"},
    {Use::like, "like"},
    {Use::musicFavourites, "music-favourites"},
    {Use::videoFavourites, "video-favourites"},
    {Use::playlists, "playlists"},
    {Use::playlistSongs, "playlist-songs"},
    {Use::playlistPlay, "playlist-play"},
    {Use::playlistCreate, "playlist-create"},
    {Use::playlistAdd, "playlist-add"},
    {Use::playlistEdit, "playlist-edit"},
    {Use::playlistDelete, "playlist-delete"},
}};

// The favourites' kinds: as a like names them, and the member of the page in a favourites reply.
constexpr std::array<const char*, 2> kFavouriteKinds{"music", "video"};
// The position is the `kind` used throughout, 0 for music and 1 for video. It has to agree with
// kFavouriteKinds above and with the array in Account.
constexpr std::array<const char*, 2> kPages{"musicFavourite", "videoFavourite"};

// Bad text does not throw but gives a discarded value, which is neither object nor array, so the
// type checks of the callers turn it away.
Json parse(const std::string& text) {
    return Json::parse(text, nullptr, false);
}

// Writes compact text and replaces broken UTF-8, which would otherwise make dump() throw.
std::string dump(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Makes ids comparable whether they came as the number 12, the text "12" or "song-12": each gives
// "12". Text without digits gives an empty string, which callers take as no id.
std::string digitsOf(const std::string& text) {
    std::string digits;
    // The cast matters because isdigit() is undefined for negative values, and a char of a UTF-8
    // letter can be negative.
    for (const char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    return digits;
}

// A member read as text: a number as it is written, anything else as nothing.
std::string memberText(const Json& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    return it->is_number() ? it->dump() : std::string();
}

// A song's key as the app makes it: the digits of its "id", else of its "music_id".
std::string songKey(const Json& song) {
    const std::string id = digitsOf(memberText(song, "id"));
    return id.empty() ? digitsOf(memberText(song, "music_id")) : id;
}

// A favourite's key: its song's, else its own "music_id".
std::string favouriteKey(const Json& entry, std::size_t kind) {
    // An entry that is no object gets end() as a stand-by, and the next line tests the type again
    // before it follows the iterator.
    const auto song = entry.is_object() ? entry.find(kFavouriteKinds[kind]) : entry.end();
    const std::string key = entry.is_object() && song != entry.end() ? songKey(*song) : std::string();
    return key.empty() ? digitsOf(memberText(entry, "music_id")) : key;
}

// The member `key` of `json` when it is a list.
const Json* listAt(const Json& json, const char* key) {
    if (!json.is_object())
        return nullptr;
    const auto it = json.find(key);
    return it != json.end() && it->is_array() ? &*it : nullptr;
}

// Copies the items, so they outlast the parsed reply that `list` points into. Null gives an empty
// list, which saves the callers a check.
std::vector<Json> itemsOf(const Json* list) {
    return list ? std::vector<Json>(list->begin(), list->end()) : std::vector<Json>{};
}

// The favourites page of a kind in a favourites reply, or none.
Json* pageOf(Json& reply, std::size_t kind) {
    // contains() is asked before each [], because [] on a Json that can be changed would add the
    // missing member.
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_object())
        return nullptr;
    auto& data = reply["data"];
    return data.contains(kPages[kind]) && data[kPages[kind]].is_object() ? &data[kPages[kind]] : nullptr;
}

// The last segment of a path, up to "&" (a query joined by "&" instead of "?").
std::string lastSegment(const std::string& path) {
    // "/playlist/12&sid=abc" gives "12"; a path without a slash is taken whole.
    const auto slash = path.rfind('/');
    const std::string segment = slash == std::string::npos ? path : path.substr(slash + 1);
    return segment.substr(0, segment.find('&'));
}

// Looks in the regular query first and then behind the first "&" of the path, so
// "/playlist/12&sid=abc" also gives "abc". An empty sid still counts as a session; nothing is
// returned when there is none at all.
std::optional<std::string> sessionOf(const LoggedRequest& request) {
    if (auto sid = request.queryValue("sid"))
        return sid;
    const auto joined = request.path.find('&');
    if (joined == std::string::npos)
        return std::nullopt;
    for (const auto& [key, value] : decodeQuery(request.path.substr(joined + 1)))
        if (key == "sid")
            return value;
    return std::nullopt;
}

std::string queryText(const LoggedRequest& request, const char* key) {
    return request.queryValue(key).value_or("");
}

// One more than the largest id among `records` and the last one given.
std::int64_t nextId(std::int64_t& last, const std::vector<Json>& records, const char* key) {
    // With ids "7" and "12" and `last` at 0 the result is 13. Because `last` is kept by the
    // caller, deleting 13 does not free it, and the next id is 14.
    for (const auto& record : records) {
        // Eighteen digits always fit in 64 bits, so stoll() cannot overflow on a very long id.
        const std::string digits = digitsOf(memberText(record, key)).substr(0, 18);
        if (!digits.empty())
            last = std::max<std::int64_t>(last, std::stoll(digits));
    }
    return ++last;
}

}  // namespace

// A playlist as its list reply gave it, plus its songs once something asks for them. playlistOf()
// fills `songs` and `startCount` together.
struct AccountLists::Playlist {
    Json record;
    bool made = false;                       // made here: it starts without songs
    std::optional<std::vector<Json>> songs;  // taken when first needed
    std::size_t startCount = 0;              // songs it started with
    std::optional<std::int64_t> startTotal;  // the count its record started with

    std::string id() const { return digitsOf(memberText(record, "playlist_id")); }
    Json answered() const {
        // Works on a copy, so `record` keeps the count it came with. Until the songs are loaded
        // that count is answered unchanged.
        Json copy = record;
        if (songs) {
            const auto count = static_cast<std::int64_t>(songs->size());
            // The starting songs may be fewer than the record claims, so the change is added to
            // the claim. With a claim of 40, 10 songs at the start and 11 now, the answer is 40 +
            // 11 - 10 = 41. Without a claim the songs themselves are counted.
            const std::int64_t total =
                startTotal ? *startTotal + count - static_cast<std::int64_t>(startCount) : count;
            copy["playlist_music_total"] = std::to_string(std::max<std::int64_t>(0, total));
        }
        return copy;
    }
};

struct AccountLists::Account {
    std::string userId;
    // No value means not read yet, and an empty list means the user has none. Keeping the two
    // apart stops an emptied list from being filled again with the starting entries.
    std::array<std::optional<std::vector<Json>>, 2> favourites;  // music, video
    std::optional<std::vector<Playlist>> playlists;
};

std::optional<AccountLists::Use> AccountLists::useNamed(const std::string& name) {
    for (const auto& use : kUses)
        if (name == use.name)
            return use.use;
    return std::nullopt;
}

std::string AccountLists::nameOf(Use use) {
    for (const auto& named : kUses)
        if (named.use == use)
            return named.name;
    return {};
}

// Both functions are called from inside answer(), while its lock is held.
AccountLists::AccountLists(StartingReply startingReply, SongRecord songRecord)
    : startingReply_(std::move(startingReply)), songRecord_(std::move(songRecord)) {}

// Defined here because Account and Playlist are complete types at this point, which deleting them
// requires.
AccountLists::~AccountLists() = default;

// Finds the account a request belongs to and makes it on first sight. If sid "abc" signed in as
// user 7, requests with that sid and requests with just user_id=7 both reach "user 7". An unknown
// sid gets an account of its own, "session abc", and what was changed there is not carried over by
// a later sign-in.
AccountLists::Account& AccountLists::accountOf(const LoggedRequest& request) {
    std::string key, user;
    if (const auto sid = sessionOf(request)) {
        if (const auto signedIn = users_.find(*sid); signedIn != users_.end()) {
            user = signedIn->second;
            key = "user " + user;
        } else {
            user = digitsOf(queryText(request, "user_id"));
            key = "session " + *sid;
        }
    } else {
        user = digitsOf(queryText(request, "user_id"));
        // Without a user_id parameter the user is taken from the end of the path, so
        // "/favourites/7" means user 7.
        if (user.empty())
            user = digitsOf(lastSegment(request.path));
        key = "user " + user;
    }
    auto& account = accounts_[key];
    // Looking up the key has just made an empty entry if there was none. The account itself is
    // allocated separately, so references to it stay valid when the map grows.
    if (!account) {
        account = std::make_unique<Account>();
        account->userId = user;
    }
    return *account;
}

std::vector<AccountLists::Playlist>& AccountLists::playlistsOf(Account& account) {
    if (!account.playlists) {
        // Made before the starting reply is asked for, so a missing or unreadable reply leaves an
        // empty list and is not tried again.
        account.playlists.emplace();
        const auto text = startingReply_(Use::playlists);
        for (const auto& record : itemsOf(text ? listAt(parse(*text), "data") : nullptr)) {
            if (!record.is_object())
                continue;
            Playlist playlist;
            playlist.record = record;
            // Cut to 18 digits to stay in range for stoll(). A record without a count leaves
            // startTotal unset, and answered() then counts the songs.
            if (const auto total = digitsOf(memberText(record, "playlist_music_total")).substr(0, 18);
                !total.empty())
                playlist.startTotal = static_cast<std::int64_t>(std::stoll(total));
            account.playlists->push_back(std::move(playlist));
        }
    }
    return *account.playlists;
}

// Finds a playlist and makes sure its songs are loaded, so callers may use `songs` without a
// check. It gives null for an empty or unknown id. The pointer leads into the vector and is valid
// until a playlist is added or removed.
AccountLists::Playlist* AccountLists::playlistOf(Account& account, const std::string& id) {
    auto& playlists = playlistsOf(account);
    const auto found = std::find_if(playlists.begin(), playlists.end(), [&](const Playlist& playlist) {
        // A record without an id also reads as empty, so an empty request id would match it if it
        // were not ruled out.
        return !id.empty() && playlist.id() == id;
    });
    if (found == playlists.end())
        return nullptr;
    if (!found->songs) {
        found->songs.emplace();
        // A playlist made here stays empty. The starting reply is not asked for by id, so the
        // others all begin with the same songs. The bare list of playlistPlay is used when there
        // is no playlistSongs reply at all, not when that reply lacks a list.
        if (!found->made) {
            if (const auto text = startingReply_(Use::playlistSongs)) {
                const Json reply = parse(*text);
                const auto data = reply.is_object() ? reply.find("data") : reply.end();
                if (reply.is_object() && data != reply.end())
                    *found->songs = itemsOf(listAt(*data, "list_music_video"));
            } else if (const auto bare = startingReply_(Use::playlistPlay)) {
                const Json list = parse(*bare);
                *found->songs = itemsOf(list.is_array() ? &list : nullptr);
            }
        }
        // Taken once, before any change, as the base for the count in answered().
        found->startCount = found->songs->size();
    }
    return &*found;
}

std::string AccountLists::answer(Use use, const LoggedRequest& request, const std::string& reply) {
    // Held to the end of the call, so a list cannot change while it is being written into a reply.
    std::lock_guard lock(mutex_);
    try {
        switch (use) {
            case Use::signIn:
                signIn(reply);
                return reply;
            case Use::like:
                like(request);
                return reply;
            case Use::musicFavourites:
            case Use::videoFavourites: {
                const std::size_t kind = use == Use::musicFavourites ? 0 : 1;
                Json body = parse(reply);
                Json* page = pageOf(body, kind);
                // A reply without the expected page, such as an error reply, goes out as it is,
                // and no account is made for it.
                if (!page)
                    return reply;
                // The whole list goes out as one page, so "total" and "to" both follow its size;
                // the other members of the page stay as prepared.
                const auto& list = favouritesOf(accountOf(request), kind);
                (*page)["data"] = list;
                (*page)["total"] = list.size();
                (*page)["to"] = list.size();
                return dump(body);
            }
            case Use::playlists: {
                Json body = parse(reply);
                if (!listAt(body, "data"))
                    return reply;
                Json list = Json::array();
                for (const auto& playlist : playlistsOf(accountOf(request)))
                    list.push_back(playlist.answered());
                body["data"] = std::move(list);
                return dump(body);
            }
            case Use::playlistSongs:
            case Use::playlistPlay: {
                const Playlist* playlist =
                    playlistOf(accountOf(request), digitsOf(lastSegment(request.path)));
                if (!playlist)
                    return reply;
                // Play answers with the bare array of songs, so the prepared reply is not used
                // beyond this point.
                if (use == Use::playlistPlay)
                    return dump(Json(*playlist->songs));
                Json body = parse(reply);
                // "data" may be missing or null, since the assignment below then creates the
                // object. If it holds another type, the reply is left alone.
                if (!body.is_object() ||
                    (body.contains("data") && !body["data"].is_object() && !body["data"].is_null()))
                    return reply;
                body["data"]["list_music_video"] = *playlist->songs;
                return dump(body);
            }
            case Use::playlistCreate:
            case Use::playlistAdd:
            case Use::playlistEdit:
            case Use::playlistDelete:
                // The prepared reply goes back whether or not the request changed something.
                changePlaylists(use, request);
                return reply;
        }
    } catch (const nlohmann::json::exception&) {
    }
    // Also reached after a JSON error above, so the client gets the prepared reply instead of the
    // exception.
    return reply;
}

void AccountLists::signIn(const std::string& reply) {
    const Json body = parse(reply);
    if (!body.is_object())
        return;
    const auto data = body.find("data");
    // Two shapes are read: {"data": {"sid": "abc", "id": 7}} and {"sid": "abc", "user_id": 7}.
    // Both record "abc" as user "7". When "data" is an object, the outer members are not
    // consulted.
    const bool nested = data != body.end() && data->is_object();
    const std::string sid = nested ? memberText(*data, "sid") : memberText(body, "sid");
    const std::string user = digitsOf(nested ? memberText(*data, "id") : memberText(body, "user_id"));
    // Both parts are needed, so a refused sign-in leaves the table alone. A sid that signs in
    // again is moved to the new user.
    if (!sid.empty() && !user.empty())
        users_[sid] = user;
}

std::vector<nlohmann::ordered_json>& AccountLists::favouritesOf(Account& account, std::size_t kind) {
    auto& list = account.favourites[kind];
    if (!list) {
        // As with the playlists, the list exists before the reply is asked for, so a missing reply
        // means no favourites and is not asked for again.
        list.emplace();
        if (const auto text = startingReply_(kind == 0 ? Use::musicFavourites : Use::videoFavourites)) {
            Json reply = parse(*text);
            if (const Json* page = pageOf(reply, kind))
                *list = itemsOf(listAt(*page, "data"));
        }
    }
    return *list;
}

nlohmann::ordered_json AccountLists::songOf(const std::string& kind, const std::string& key) const {
    if (const auto text = songRecord_(kind, key)) {
        Json song = parse(*text);
        if (song.is_object())
            return song;
    }
    // Without a usable record the song is reduced to its two ids, which is enough for songKey() to
    // find it again later.
    return Json{{"id", key}, {"music_id", key}};
}

void AccountLists::like(const LoggedRequest& request) {
    const std::string kindText = queryText(request, "type_of");
    const auto kind = std::find(kFavouriteKinds.begin(), kFavouriteKinds.end(), kindText);
    const std::string key = digitsOf(queryText(request, "music_id"));
    if (kind == kFavouriteKinds.end() || key.empty())
        return;
    const auto k = static_cast<std::size_t>(kind - kFavouriteKinds.begin());
    auto& account = accountOf(request);
    auto& list = favouritesOf(account, k);
    const auto sameSong = [&](const Json& entry) { return favouriteKey(entry, k) == key; };
    // Anything but "true" takes the favourite away, a missing "type" included.
    if (queryText(request, "type") != "true") {
        std::erase_if(list, sameSong);
        return;
    }
    // Liking a song twice leaves one entry, with its first id and place.
    if (std::any_of(list.begin(), list.end(), sameSong))
        return;
    // The song is stored under the name of its kind, where favouriteKey() looks for it, and
    // "music_id" carries the key as well in case the song has none.
    list.push_back(Json{{"id", nextId(lastFavouriteId_, list, "id")},
                        {"user_id", account.userId},
                        {"music_id", key},
                        {kindText, songOf(kindText, key)}});
}

void AccountLists::changePlaylists(Use use, const LoggedRequest& request) {
    auto& account = accountOf(request);
    auto& playlists = playlistsOf(account);
    const std::string title = queryText(request, "playlist_title");
    if (use == Use::playlistCreate) {
        // nextId() works on plain records, so they are copied out of the playlists to find the
        // largest id in use.
        std::vector<Json> records;
        for (const auto& playlist : playlists)
            records.push_back(playlist.record);
        Playlist made;
        // Tells playlistOf() not to give this playlist the starting songs.
        made.made = true;
        made.record = Json{{"playlist_id", nextId(lastPlaylistId_, records, "playlist_id")},
                           {"playlist_title", title},
                           {"playlist_desc", ""},
                           {"playlist_cover_url", ""},
                           {"playlist_music_total", "0"}};
        playlists.push_back(std::move(made));
        return;
    }
    const std::string id = digitsOf(queryText(request, "playlist_id"));
    if (use == Use::playlistDelete) {
        // Without the test for an empty id, a request that names no playlist would remove those
        // whose record has no id.
        std::erase_if(playlists,
                      [&](const Playlist& playlist) { return !id.empty() && playlist.id() == id; });
        return;
    }
    // Also loads the songs, so the reference taken below is to a list that exists.
    Playlist* playlist = playlistOf(account, id);
    if (!playlist)
        return;
    auto& songs = *playlist->songs;
    const std::string removed = digitsOf(queryText(request, "remove_music"));
    const std::string added = digitsOf(queryText(request, "music_id"));
    const auto sameSong = [](const std::string& key) {
        // The key is captured by value because the returned function outlives the parameter.
        return [key](const Json& song) { return songKey(song) == key; };
    };
    if (use == Use::playlistAdd) {
        // A song already in the playlist is not added again; a new one goes to the end.
        if (!added.empty() && std::none_of(songs.begin(), songs.end(), sameSong(added)))
            songs.push_back(songOf("music", added));
    } else if (!removed.empty()) {
        // An edit does one thing at a time: if it names a song to remove, a title sent with it is
        // ignored. An edit with neither changes nothing.
        std::erase_if(songs, sameSong(removed));
    } else if (!title.empty()) {
        playlist->record["playlist_title"] = title;
    }
}

}  // namespace lvt::stub
