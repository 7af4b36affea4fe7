#include "shell/open_document.h"

#include "platform/browser.h"
#include "platform/events.h"

#include <QUrl>

namespace vs {

bool IsWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void OpenDocument(Browser& browser, const QString& address)
{
    if (IsWebAddress(address))
        browser.open(address);
}

void WaitSeconds(const Clock& clock, double seconds)
{
    waitSeconds(clock, seconds);
}

}  // namespace vs
