#pragma once
// One node of the category tree, with its children to any depth up to kMaxDepth levels.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/Mappable.h"

namespace lvt {

class CategoryEntity : public Mappable {
  public:
    // Nodes at this level keep no children, so that a hostile reply cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;

    std::optional<std::string> catId;
    std::optional<std::string> catLevel;
    std::optional<std::string> catTitle;
    std::optional<std::vector<std::shared_ptr<CategoryEntity>>> children;

    void mapping(const Json& object) override { mapNode(object, 1); }

  private:
    void mapNode(const Json& object, int depth);
};

}  // namespace lvt
