#pragma once

#include <QString>

namespace vs {

class Browser;

// The address as a browser would send it: parsed tolerantly, with what a URL
// may not hold (a space, |, {, ^, a lone %) percent-encoded. Empty unless
// it is an absolute http or https address with a host, the only kind that
// may go to the desktop's URL handler: the address comes from the feed.
QString WebAddress(const QString& address);

// Hands a web address to the browser and returns without waiting for it.
// Anything else (empty, file:, javascript:, a path, a program) is not opened,
// and nothing is reported.
void OpenDocument(Browser& browser, const QString& address);

}  // namespace vs
