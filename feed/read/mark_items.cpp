/*
 * Copies the feed text in slices, writing kItemMark before each start that ItemStartAt reports as
 * Unmarked, while other starts are only counted.
 */
#include "feed/read/mark_items.h"

#include "feed/read/item_start.h"

#include <QStringView>

namespace vs {

namespace {

const QString kItemMark = QStringLiteral("<item>");

}  // namespace

QString MarkItems(const QString& feedText, int maxItems)
{
    QString marked;
    marked.reserve(feedText.size() + 1024);
    const QStringView text(feedText);
    qsizetype from = 0;  // copied up to here
    int items = 0;
    // One step per '<', never back over text already read.
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const ItemStart start = ItemStartAt(text, at);
        if (start == ItemStart::None)
            continue;
        // The check comes before the count, so with maxItems 2 the third start ends the copy just
        // before its '<', and with 0 only the text ahead of the first item remains.
        if (items == maxItems) {
            marked.append(text.sliced(from, at - from));
            return marked;
        }
        ++items;
        if (start == ItemStart::Unmarked) {
            marked.append(text.sliced(from, at - from));
            marked.append(kItemMark);
            from = at;
        }
    }
    marked.append(text.sliced(from));
    return marked;
}

}  // namespace vs
