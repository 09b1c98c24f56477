#pragma once
// The screen that owns a removable row: it receives the answer of the row's remove confirmation with the
// row's song and index path, and removes the song only when the answer is true.

#include <memory>

#include "service/model/SongEntity.h"
#include "tasks/Task.h"
#include "uikit/IndexPath.h"

namespace lvt {

class OnEventClickCellProtocol {
  public:
    virtual ~OnEventClickCellProtocol() = default;
    virtual void deleteSong(const Tasks::Task<bool>& answer, const std::shared_ptr<SongEntity>& song,
                            const UIKit::IndexPath& indexPath) = 0;
};

}  // namespace lvt
