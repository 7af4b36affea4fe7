#include "feed/fetch/feed_address.h"

#include <QRegularExpression>

namespace vs {

namespace {

const char* const kRootPlaces[] = {"/feed", "/rss", "/rss.xml", "/atom.xml", "/index.xml"};

// A scheme as RFC 3986 writes it, and what follows its colon. "host:8080/x"
// matches too; the port tells it apart.
bool hasScheme(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression port(QStringLiteral("^[0-9]+([/?#].*)?$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = scheme.match(text);
    return m.hasMatch() && !port.match(m.captured(1)).hasMatch();
}

bool isWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

AddressForms FeedAddressForms(const QString& typed)
{
    QString text = typed.trimmed();
    bool schemeGiven = true;
    if (text.startsWith(QLatin1String("feed:"), Qt::CaseInsensitive)) {
        text = text.mid(5);
        schemeGiven = !text.startsWith(QLatin1String("//"));
    } else {
        schemeGiven = hasScheme(text);
    }
    AddressForms forms;
    if (schemeGiven) {
        forms.first = text;
    } else {
        if (text.startsWith(QLatin1String("//")))
            text = text.mid(2);
        forms = {QStringLiteral("https://") + text, QStringLiteral("http://") + text};
    }
    if (!isWebAddress(forms.first))
        return {};
    return forms;
}

QList<QUrl> CommonFeedPlaces(const QUrl& page)
{
    QList<QUrl> places;
    const QString path = page.path();
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    if (!folder.isEmpty() && folder != QLatin1String("/"))
        places << page.resolved(QUrl(folder + QStringLiteral("feed/")));
    for (const char* place : kRootPlaces)
        places << page.resolved(QUrl(QString::fromLatin1(place)));
    return places;
}

}  // namespace vs
