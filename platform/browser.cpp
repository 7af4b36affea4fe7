#include "platform/browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace vs {

void DesktopBrowser::open(const QString& address)
{
    // The desktop's URL handler gets the address as one argument; no shell sees it.
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

}  // namespace vs
