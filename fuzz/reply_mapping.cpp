// Reply texts of the service, as the network gives them, mapped onto every reply class and record.
// A mapping never fails and never crashes; songs also give their derived texts.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "service/JsonMapper.h"
#include "service/UpgradeService.h"
#include "service/model/AdsData.h"
#include "service/model/AdsEntity.h"
#include "service/model/ArtistMusicList.h"
#include "service/model/ArtistProfile.h"
#include "service/model/ArtistProfileData.h"
#include "service/model/ArtistProfileEntity.h"
#include "service/model/BXHCategoryEntity.h"
#include "service/model/BXHListCategoryEntity.h"
#include "service/model/CategoryAlbumEntity.h"
#include "service/model/CategoryData.h"
#include "service/model/CategoryDataEntity.h"
#include "service/model/CategoryDownloadEntity.h"
#include "service/model/CategoryEntity.h"
#include "service/model/CategoryHotEntity.h"
#include "service/model/CategoryNewEntity.h"
#include "service/model/CategoryTabData.h"
#include "service/model/DataResultEntity.h"
#include "service/model/FileUrl.h"
#include "service/model/HomeAlbumEntity.h"
#include "service/model/HomeAlbumListEntity.h"
#include "service/model/HomeCategoryEntity.h"
#include "service/model/HomeEntity.h"
#include "service/model/HomeEntityData.h"
#include "service/model/HomeNewDownLoadEntity.h"
#include "service/model/HomeNewUploadEntity.h"
#include "service/model/HomeNewVideoEntity.h"
#include "service/model/KaraokeInfo.h"
#include "service/model/LikedData.h"
#include "service/model/ListCategoryData.h"
#include "service/model/ListCategoryEntity.h"
#include "service/model/ListPlayListDataEntity.h"
#include "service/model/ListPlayListEntity.h"
#include "service/model/ListTopicEntity.h"
#include "service/model/ListUserPlayList.h"
#include "service/model/LoginEntity.h"
#include "service/model/PlayListDetailData.h"
#include "service/model/PlaylistDetailEntity.h"
#include "service/model/PlaylistEntity.h"
#include "service/model/SearchDataEntity.h"
#include "service/model/SearchDataTab.h"
#include "service/model/SearchEntity.h"
#include "service/model/SongEntity.h"
#include "service/model/SongHistoryEntity.h"
#include "service/model/SongLikeData.h"
#include "service/model/SongLikeEntity.h"
#include "service/model/SongLikeEntityData.h"
#include "service/model/SongListenEntity.h"
#include "service/model/SongListenEntityData.h"
#include "service/model/SongListenRelateEntity.h"
#include "service/model/TopEntity.h"
#include "service/model/TopEntityData.h"
#include "service/model/TopEntityDataData.h"
#include "service/model/TopicEntity.h"
#include "service/model/UserEntity.h"
#include "service/model/UserPlaylistDetail.h"
#include "service/model/UserPlaylistEntity.h"

using namespace lvt;

namespace {

// The comma fold maps the one value onto each listed type from left to right and drops every
// result, so what a mapping returns is not checked here. The types are given by hand at the call:
// a new reply class is not covered until its name joins that list.
template <class... T>
void mapOntoEach(const Json& value) {
    (JsonMapper::mapObject<T>(value), ...);
}

}  // namespace

// libFuzzer calls this again and again in one process, and nothing is reset between inputs. The
// upgrade answer is read against the fixed version "1.0.0", so the input's bytes alone decide what
// each call is given and a saved input replays the same way.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Parsing happens once. Every mapping below then reads the same value through a const
    // reference, so a later one does not depend on what an earlier one did with it.
    const std::optional<Json> value = JsonMapper::parse(fuzz::text(data, size));
    // Text that does not parse is an ordinary outcome and no finding, and there is nothing to map
    // from it.
    if (!value)
        return 0;
    // Each class gets the value whatever its shape, so a reply that suits one of them reaches all
    // the others as well, with fields they do not know, fields they miss and values of another
    // kind.
    mapOntoEach<AdsData, AdsEntity, ArtistMusicList, ArtistProfile, ArtistProfileData, ArtistProfileEntity,
                BXHCategoryEntity, BXHListCategoryEntity, CategoryAlbumEntity, CategoryData,
                CategoryDataEntity, CategoryDownloadEntity, CategoryEntity, CategoryHotEntity,
                CategoryNewEntity, CategoryTabData, DataResultEntity, FileUrl, HomeAlbumEntity,
                HomeAlbumListEntity, HomeCategoryEntity, HomeEntity, HomeEntityData, HomeNewDownLoadEntity,
                HomeNewUploadEntity, HomeNewVideoEntity, KaraokeInfo, LikedData, ListCategoryData,
                ListCategoryEntity, ListPlayListDataEntity, ListPlayListEntity, ListTopicEntity,
                ListUserPlayList, LoginEntity, PlayListDetailData, PlaylistDetailEntity, PlaylistEntity,
                SearchDataEntity, SearchDataTab, SearchEntity, SongEntity, SongHistoryEntity, SongLikeData,
                SongLikeEntity, SongLikeEntityData, SongListenEntity, SongListenEntityData,
                SongListenRelateEntity, TopEntity, TopEntityData, TopEntityDataData, TopicEntity, UserEntity,
                UserPlaylistDetail, UserPlaylistEntity>(*value);
    // The list above already maps the value as one SongEntity, but throws that object away. Here
    // the value is read as an array of songs, and the objects are kept so that their methods can
    // be called.
    if (auto songs = JsonMapper::mapArray<SongEntity>(*value)) {
        // An empty array simply skips the loop. The casts to void mark the results as unused on
        // purpose: only the work of deriving them from the mapped fields matters.
        for (const auto& song : *songs) {
            (void)song->keyId();
            (void)song->kindText();
            (void)song->fileUrl();
        }
    }
    (void)UpgradeService::answersFrom(*value, "1.0.0");
    // libFuzzer expects 0 for a normal run; -1 would keep the input out of the corpus.
    return 0;
}
