/*
 * Builds a comment row with fixed sample content and styles its author line. The builder sets the
 * labels and awakeFromNib then works on them, so the outlets have to be in place before it runs.
 */
#include "browse/CommentTableViewCell.h"

#include "browse/RowViews.h"
#include "shell/UIColorExtension.h"
#include "shell/UIFontExtension.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void CommentTableViewCell::awakeFromNib() {
    UITableViewCell::awakeFromNib();
    if (auto comment = lblComment.lock())
        comment->sizeToFit();
    if (auto name = lblUserName.lock()) {
        const UIFont font = UIFontExtension::mySystemFontOfSize(13);
        // The line is one text in three runs of the same font, told apart by colour: the author, "
        // at " and "00:03".
        NSAttributedString text(kSampleAuthor,
                                NSAttributes::withFont(font, UIColorExtension::fromHex("#141414")));
        text.append(
            NSAttributedString(" at ", NSAttributes::withFont(font, UIColorExtension::fromHex("#9B9B9B"))));
        text.append(
            NSAttributedString("00:03", NSAttributes::withFont(font, UIColorExtension::fromHex("#FF2D55"))));
        name->setAttributedText(text);
    }
}

void CommentTableViewCell::registerInterfaceFile() {
    UINib::registerCell<CommentTableViewCell>(
        CGRect{0, 0, RowViews::rowWidth, 72},
        [](const std::shared_ptr<CommentTableViewCell>& cell) {
            auto name = RowViews::label({16, 8, 343, 18}, 13, RowViews::titleColour());
            auto comment = RowViews::label({16, 30, 343, 36}, 14, RowViews::titleColour());
            // With no line limit the text wraps, so sizeToFit in awakeFromNib can give the label
            // the height of all its lines instead of one.
            comment->setNumberOfLines(0);
            comment->setText("Bài hát hay quá, nghe mãi không chán!");
            RowViews::stretchWithRow({name.get(), comment.get()}, {});
            cell->contentView()->addSubview(name);
            cell->contentView()->addSubview(comment);
            cell->lblUserName = name;
            cell->lblComment = comment;
        });
}

}  // namespace lvt
