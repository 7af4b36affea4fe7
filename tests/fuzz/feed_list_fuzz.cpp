// "Viri" comes from the settings file, which anyone can edit: whatever it
// holds, reading it gives at most ten addresses, each of one word, each a
// feed address, none twice and none that is Link, and what the dialog
// writes of them reads back as themselves.
#include "fuzz_check.h"
#include "settings/address_forms.h"
#include "settings/feed_list.h"

#include <QSet>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first line stands for Link, the rest for Viri.
    const qsizetype cut = input.indexOf(u'\n');
    const QString link = cut < 0 ? QString() : input.left(cut);
    const QString text = cut < 0 ? input : input.mid(cut + 1);

    const QStringList feeds = vs::FeedList(text, link);
    FUZZ_CHECK(feeds.size() <= vs::kMaxExtraFeeds);
    QSet<QString> keys;
    const QString linkKey = vs::FeedAddressKey(link);
    for (const QString& feed : feeds) {
        FUZZ_CHECK(!feed.isEmpty());
        FUZZ_CHECK(std::none_of(feed.begin(), feed.end(), [](QChar c) { return c.isSpace(); }));
        const QString key = vs::FeedAddressKey(feed);
        FUZZ_CHECK(!key.isEmpty());
        FUZZ_CHECK(linkKey.isEmpty() || key != linkKey);
        FUZZ_CHECK(!keys.contains(key));
        keys.insert(key);
    }
    const QString stored = vs::FeedListText(feeds);
    FUZZ_CHECK(!stored.startsWith(u' ') && !stored.endsWith(u' ') && !stored.contains(QStringLiteral("  ")));
    FUZZ_CHECK(vs::FeedList(stored, link) == feeds);
    return 0;
}
