#pragma once
// A pager page that receives its screen's data: the loaded value (each page takes what it shows), two
// notices no screen sends yet, and the end of a refresh.

#include <any>
#include <string>

namespace lvt {

class OnloadDataFinishProtocol {
  public:
    virtual ~OnloadDataFinishProtocol() = default;
    virtual void onloadDataFinish(const std::any& data) = 0;
    virtual void onloadDataFinishText(const std::string&) {}
    virtual void onloadDataChanged() {}
    virtual void endRefreshing() = 0;
};

}  // namespace lvt
