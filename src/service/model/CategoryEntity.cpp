/*
 * Builds a category tree from nested JSON by recursion, one node per object.
 */
#include "service/model/CategoryEntity.h"

#include "service/JsonReader.h"

namespace lvt {

// The level starts at 1 in mapping() and grows by one per generation, so a node at level 64 reads
// its own texts but keeps no children.
void CategoryEntity::mapNode(const Json& object, int depth) {
    JsonReader::text(JsonReader::member(object, "cat_id"), catId);
    JsonReader::text(JsonReader::member(object, "cat_level"), catLevel);
    JsonReader::text(JsonReader::member(object, "cat_title"), catTitle);
    const Json* childList = JsonReader::member(object, "children");
    if (depth >= kMaxDepth || !childList || !JsonMapper::isArrayOfObjects(*childList)) {
        // Clears children left by an earlier mapping, so none also stands for a missing or unfit
        // "children" value.
        children.reset();
        return;
    }
    std::vector<std::shared_ptr<CategoryEntity>> nodes;
    nodes.reserve(childList->size());
    for (const Json& child : *childList) {
        auto node = std::make_shared<CategoryEntity>();
        node->mapNode(child, depth + 1);
        nodes.push_back(std::move(node));
    }
    children = std::move(nodes);
}

}  // namespace lvt
