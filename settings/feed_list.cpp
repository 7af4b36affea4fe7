/*
 * Packs the extra feed addresses into one line of text and reads them back. Both directions depend
 * on white space occurring only between addresses, and reading compares keys rather than spelling
 * to drop repeats.
 */
#include "settings/feed_list.h"

#include "settings/address_forms.h"

#include <QSet>
#include <QUrl>

namespace vs {

QString FeedListText(const QStringList& addresses)
{
    QStringList words;
    for (const QString& address : addresses) {
        QString word;
        for (const QChar c : address.trimmed())
            word += c.isSpace() ? QString::fromLatin1(QUrl::toPercentEncoding(QString(c))) : QString(c);
        if (!word.isEmpty())
            words << word;
    }
    return words.join(u' ');
}

QStringList FeedList(const QString& text, const QString& link)
{
    QSet<QString> seen;
    const QString linkKey = FeedAddressKey(link);
    if (!linkKey.isEmpty())
        seen.insert(linkKey);
    QStringList addresses;
    qsizetype at = 0;
    // The limit counts accepted addresses, so rejected words and repeats use up no place.
    while (addresses.size() < kMaxExtraFeeds && at < text.size()) {
        while (at < text.size() && text[at].isSpace())
            ++at;
        qsizetype end = at;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        const QString word = text.mid(at, end - at);
        at = end;
        // Trailing white space yields an empty word here; its key is empty, so it is skipped like
        // any other non-address.
        const QString key = FeedAddressKey(word);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        addresses << word;
    }
    return addresses;
}

}  // namespace vs
