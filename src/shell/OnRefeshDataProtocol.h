#pragma once
// A screen asked by its pages to load its data again (pull to refresh).

namespace lvt {

class OnRefeshDataProtocol {
  public:
    virtual ~OnRefeshDataProtocol() = default;
    virtual void onRefeshData() = 0;
};

}  // namespace lvt
