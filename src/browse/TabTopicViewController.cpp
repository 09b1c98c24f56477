/*
 * Shows a list of topics that is handed in whole. viewDidLoad only pads the table;
 * onloadDataFinish stores the list, sets up the rows and reloads. The row count, the cells and the
 * taps all read that stored list, so it has to be replaced before the reload asks for rows.
 */
#include "browse/TabTopicViewController.h"

#include "browse/HomeScreens.h"
#include "browse/PageViews.h"
#include "browse/RowViews.h"
#include "browse/TopicTableViewCell.h"
#include "shell/BaseViewController.h"
#include "shell/InterfaceFiles.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr CGFloat kTableInset = 10;

}  // namespace

TabTopicViewController::TabTopicViewController(const std::shared_ptr<BaseViewController>& parent,
                                               std::shared_ptr<TabEntity> tab)
    : RefreshingPage(parent, std::move(tab)) {
    // Done in the constructor, so it runs before viewDidLoad and before a row is dequeued.
    InterfaceFiles::registerMissing<TabTopicViewController, TopicTableViewCell>();
}

void TabTopicViewController::viewDidLoad() {
    RefreshingPage::viewDidLoad();
    if (auto table = tableViewTopic.lock())
        table->setContentInset({kTableInset, 0, kTableInset, 0});
}

void TabTopicViewController::onloadDataFinish(const std::vector<std::shared_ptr<TopicEntity>>& topics) {
    // Replaces the earlier topics, so an empty list leaves no rows. The list is kept even when
    // there is no table to reload.
    topicEntityArray = topics;
    if (auto table = tableViewTopic.lock()) {
        auto self = selfAs<TabTopicViewController>();
        table->setRowHeight(UITableViewAutomaticDimension);
        // Rows size themselves, so the table uses this estimate of 110 until it has measured them.
        table->setEstimatedRowHeight(TopicTableViewCell::rowHeight);
        table->separatorColor = UIColor::clear();
        serveCells(*table, "TopicTableViewCell", "TopicTableViewCell", self);
        table->reloadData();
    }
}

long TabTopicViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(topicEntityArray.size());
}

std::shared_ptr<UITableViewCell> TabTopicViewController::cellForRowAt(UITableView& table,
                                                                      const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("TopicTableViewCell", indexPath);
    auto row = std::dynamic_pointer_cast<TopicTableViewCell>(cell);
    // The cell is returned even if it has another type or the path has no topic; it is then left
    // unbound.
    if (const auto* topic = itemAt(topicEntityArray, indexPath); row && topic)
        row->bind(*topic);
    return cell;
}

void TabTopicViewController::didSelectRowAt(UITableView&, const IndexPath& indexPath) {
    const auto* topic = itemAt(topicEntityArray, indexPath);
    if (!topic)
        return;
    // The check above covers a path outside the list; this one covers a null entry in it, which
    // passes an empty key.
    HomeScreens::openTopic(*topic ? (*topic)->keyUrl : std::string());
}

void TabTopicViewController::registerInterfaceFile() {
    PageViews::registerTablePage(&TabTopicViewController::tableViewTopic);
}

}  // namespace lvt
