#include "shell/open_document.h"

#include "platform/browser.h"

#include <QUrl>

namespace vs {

QString WebAddress(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return QString::fromLatin1(url.toEncoded());
}


void OpenDocument(Browser& browser, const QString& address)
{
    const QString web = WebAddress(address);
    if (!web.isEmpty())
        browser.open(web);
}

}  // namespace vs
