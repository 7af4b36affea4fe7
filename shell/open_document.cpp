#include "shell/open_document.h"

#include "feed/fetch/download.h"
#include "platform/browser.h"

#include <QUrl>

namespace vs {

QString WebAddress(const QString& address)
{
    // Encoded as a fetch is, so a valid %XX stays and only a stray % is escaped;
    // the parse below only judges what the encoding gave.
    const QByteArray encoded = FetchableAddress(address);
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return scheme + QString::fromUtf8(encoded.mid(encoded.indexOf(':')));
}


void OpenDocument(Browser& browser, const QString& address)
{
    const QString web = WebAddress(address);
    if (!web.isEmpty())
        browser.open(web);
}

}  // namespace vs
