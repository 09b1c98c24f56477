#pragma once
// The cells a table or collection view keeps for reuse, by reuse identifier, and how new ones are made:
// an interface file (its first object must be a cell of the right class) or a factory registered under
// the identifier. Registering again replaces the registration; pooled cells stay.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "uikit/UINib.h"

namespace UIKit {

template <class Cell>
class UIReusableViewPool {
  public:
    using Factory = std::function<std::shared_ptr<Cell>()>;

    void registerNib(const UINib& nib, const std::string& identifier) {
        std::string name = nib.name();
        factories_[identifier] = [name] { return UINib::load<Cell>(name); };
    }
    void registerFactory(Factory factory, const std::string& identifier) {
        factories_[identifier] = std::move(factory);
    }
    bool isRegistered(const std::string& identifier) const { return factories_.count(identifier) > 0; }

    // A pooled cell (after prepareForReuse), else a new one made by the registration, else null.
    std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        auto& pool = pools_[identifier];
        if (!pool.empty()) {
            auto cell = pool.back();
            pool.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto it = factories_.find(identifier);
        if (it == factories_.end() || !it->second)
            return nullptr;
        auto cell = it->second();
        if (cell)
            cell->setReuseIdentifier(identifier);
        return cell;
    }

    // Keeps a cell that left the screen; cells without an identifier are dropped.
    void enqueue(const std::shared_ptr<Cell>& cell) {
        if (!cell || cell->reuseIdentifier().empty())
            return;
        cell->removeFromSuperview();
        pools_[cell->reuseIdentifier()].push_back(cell);
    }

    std::size_t pooledCount(const std::string& identifier) const {
        auto it = pools_.find(identifier);
        return it == pools_.end() ? 0 : it->second.size();
    }

  private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> pools_;
};

}  // namespace UIKit
