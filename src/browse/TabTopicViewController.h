#pragma once
// The topics page, second page of the main pager: the service's topics, one row each with its picture
// and label. The main pager hands it the topic list; it sends no request. A tap opens the topic's
// playlists; pulling the table down asks the main pager to reload.

#include <memory>
#include <vector>

#include "browse/RefreshingPage.h"
#include "service/model/TopicEntity.h"
#include "shell/TabTopicViewControllerBase.h"
#include "uikit/UITableView.h"

namespace lvt {

class TabTopicViewController : public RefreshingPage,
                               public TabTopicViewControllerBase,
                               public UIKit::UITableViewDataSource,
                               public UIKit::UITableViewDelegate {
  public:
    TabTopicViewController(const std::shared_ptr<BaseViewController>& parent,
                           std::shared_ptr<TabEntity> tabEntity);

    void viewDidLoad() override;

    // Takes the list of topics; other kinds of data are ignored.
    using OnloadDataFinishProtocol::onloadDataFinish;
    void onloadDataFinish(const std::vector<std::shared_ptr<TopicEntity>>& topics) override;

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

    // The page's table and topics, for its tests.
    std::shared_ptr<UIKit::UITableView> topicTable() const { return tableViewTopic.lock(); }
    const std::vector<std::shared_ptr<TopicEntity>>& topics() const { return topicEntityArray; }

    static void registerInterfaceFile();

  protected:
    std::shared_ptr<UIKit::UIScrollView> pulledView() const override { return tableViewTopic.lock(); }

  private:
    std::vector<std::shared_ptr<TopicEntity>> topicEntityArray;
    std::weak_ptr<UIKit::UITableView> tableViewTopic;
};

}  // namespace lvt
