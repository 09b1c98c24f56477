// Interface files registered by class: the file's name, the owner's outlets and view, and cells that are
// their own file's root.

#include <gtest/gtest.h>

#include <memory>

#include "uikit/UILabel.h"
#include "uikit/UINib.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIViewController.h"

using namespace UIKit;

namespace {

class Page : public UIViewController {
  public:
    // Weak because the view tree owns the label; the outlet alone does not keep it alive.
    std::weak_ptr<UILabel> title;
    // What the page's view was while its file was built.
    std::shared_ptr<UIView> viewWhileBuilding;
};

class Other : public UIViewController {};

// Adds nothing to its base; it serves to ask for a file under a name of its own.
class WidePage : public Page {};

class Panel : public UIView {
  public:
    using UIView::UIView;
    std::weak_ptr<UILabel> title;
};

class Row : public UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;
    void awakeFromNib() override { awoken = true; }
    std::shared_ptr<UILabel> name;
    bool awoken = false;
};

// The page's file: a root holding a title, connected to the page when there is one.
void registerPage() {
    // The argument is null when the file is built without a Page as owner, so the tree is made
    // either way and only the outlets depend on it.
    UINib::registerOwned<Page>([](const std::shared_ptr<Page>& page) {
        auto root = make<UIView>(CGRect{0, 0, 320, 200});
        auto title = make<UILabel>(CGRect{8, 8, 200, 20});
        root->addSubview(title);
        if (page) {
            // viewIfLoaded looks without loading; view() is what sets off this build when the page
            // loads itself.
            page->viewWhileBuilding = page->viewIfLoaded();
            page->title = title;
        }
        return root;
    });
}

}  // namespace

TEST(TypedInterfaceFiles, AreNamedAfterTheBareClassName) {
    registerPage();
    UINib::registerCell<Row>([](const std::shared_ptr<Row>&) {});
    EXPECT_EQ(UINib::fileName<Page>(), "Page");
    EXPECT_TRUE(UINib::hasBuilder("Page"));
    EXPECT_TRUE(UINib::hasBuilder("Row"));
}

TEST(TypedInterfaceFiles, TheOwningControllerGetsItsOutletsAndThenTheRootAsItsView) {
    registerPage();
    auto page = make<Page>();
    auto view = page->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), (CGRect{0, 0, 320, 200}));
    auto title = page->title.lock();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->superview(), view);
    // Still null during the build: the root becomes the page's view only after the builder has
    // returned it.
    EXPECT_FALSE(page->viewWhileBuilding);
    EXPECT_EQ(view->owningViewController(), page);
}

TEST(TypedInterfaceFiles, ASubclassReadsTheFileOfItsBaseUnderItsOwnName) {
    // The builder takes a Page but is stored under WidePage's name, so loading a WidePage finds it
    // and passes the page as its base type.
    UINib::registerOwned<Page>(UINib::fileName<WidePage>(), [](const std::shared_ptr<Page>& page) {
        auto root = make<UIView>(CGRect{0, 0, 320, 100});
        auto title = make<UILabel>(CGRect{0, 0, 320, 20});
        root->addSubview(title);
        page->title = title;
        return root;
    });
    // Registering under the other name adds nothing under Page, and the Page file of earlier tests
    // must be gone too.
    EXPECT_FALSE(UINib::hasBuilder("Page"));
    auto page = make<WidePage>();
    EXPECT_EQ(page->view()->frame(), (CGRect{0, 0, 320, 100}));
    EXPECT_TRUE(page->title.lock());
}

TEST(TypedInterfaceFiles, AViewOwnerGetsItsOutletsButKeepsItsPlace) {
    UINib::registerOwned<Panel>([](const std::shared_ptr<Panel>& panel) {
        auto content = make<UIView>(CGRect{0, 0, 100, 40});
        auto title = make<UILabel>(CGRect{0, 0, 100, 40});
        content->addSubview(title);
        if (panel)
            panel->title = title;
        return content;
    });
    auto panel = make<Panel>(CGRect{0, 0, 100, 40});
    auto objects = UINib("Panel").instantiate(panel);
    ASSERT_EQ(objects.size(), 1u);
    auto content = std::dynamic_pointer_cast<UIView>(objects.front());
    ASSERT_TRUE(content);
    // The owner is only connected to: content is a separate object, and the panel is neither
    // replaced by it nor put into a tree.
    EXPECT_NE(content, panel);
    EXPECT_EQ(panel->title.lock()->superview(), content);
    EXPECT_FALSE(panel->superview());
}

TEST(TypedInterfaceFiles, WithoutTheOwnerItNamesTheTreeIsStillBuilt) {
    registerPage();
    auto other = make<Other>();
    // No owner, a controller of another class and a view: none is a Page, so the builder gets null
    // each time.
    const std::shared_ptr<UIResponder> owners[] = {nullptr, other, make<Panel>()};
    for (const auto& owner : owners) {
        auto root = UINib("Page").instantiateView(owner);
        EXPECT_EQ(root->frame(), (CGRect{0, 0, 320, 200}));
        ASSERT_EQ(root->subviews().size(), 1u);
        EXPECT_TRUE(std::dynamic_pointer_cast<UILabel>(root->subviews().front()));
        EXPECT_FALSE(root->owningViewController());
    }
    // Being passed as owner must not load the view of a controller the file does not name.
    EXPECT_FALSE(other->isViewLoaded());
}

TEST(TypedInterfaceFiles, ACellIsTheOneTopLevelObjectWithItsFrameSetBeforeItIsFilled) {
    // The callback sizes the label from the cell's bounds, so the 375 by 60 frame has to be in
    // place before it runs.
    UINib::registerCell<Row>(CGRect{0, 0, 375, 60}, [](const std::shared_ptr<Row>& cell) {
        cell->name = make<UILabel>(cell->bounds());
        cell->contentView()->addSubview(cell->name);
    });
    auto objects = UINib("Row").instantiate(nullptr);
    ASSERT_EQ(objects.size(), 1u);
    auto row = std::dynamic_pointer_cast<Row>(objects.front());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->frame(), (CGRect{0, 0, 375, 60}));
    ASSERT_TRUE(row->name);
    EXPECT_EQ(row->name->frame(), (CGRect{0, 0, 375, 60}));
    EXPECT_TRUE(row->awoken);
}

TEST(TypedInterfaceFiles, ARootMadeByItsOwnFunctionIsTheOneTopLevelObject) {
    // Here the function makes the row itself, so style, reuse identifier and frame are set inside
    // it, and awakeFromNib still runs on the result.
    UINib::registerRoot<Row>([] {
        auto row = make<Row>(UITableViewCellStyle::defaultStyle, "Row");
        row->setFrame(CGRect{0, 0, 250, 48});
        return row;
    });
    auto row = UINib::load<Row>("Row");
    EXPECT_EQ(row->reuseIdentifier(), "Row");
    EXPECT_EQ(row->frame(), (CGRect{0, 0, 250, 48}));
    EXPECT_TRUE(row->awoken);
}
