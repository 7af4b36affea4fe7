/*
 * Guesses feed addresses from the page's URL alone, without a request; the finder tries them in
 * list order.
 */
#include "feed/fetch/feed_address.h"

namespace vs {

namespace {

const char* const kRootPlaces[] = {"/feed", "/rss", "/rss.xml", "/atom.xml", "/index.xml"};

}  // namespace

QList<QUrl> CommonFeedPlaces(const QUrl& page)
{
    QList<QUrl> places;
    const QString path = page.path();
    // /blog/post.html gives /blog/, hence /blog/feed/; a path without a slash gives an empty
    // folder.
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    if (!folder.isEmpty() && folder != QLatin1String("/"))
        places << page.resolved(QUrl(folder + QStringLiteral("feed/")));
    for (const char* place : kRootPlaces)
        places << page.resolved(QUrl(QString::fromLatin1(place)));
    return places;
}

}  // namespace vs
