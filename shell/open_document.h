#pragma once

#include <QString>

namespace vs {

class Browser;

// The address as a fetch sends it (FetchableAddress): what a URL may not hold
// (a space, |, {, ^, a % that starts no %XX) percent-encoded, a valid %XX
// kept as it is, the scheme in lower case. Empty unless
// it is an absolute http or https address with a host, the only kind that
// may go to the desktop's URL handler: the address comes from the feed.
QString WebAddress(const QString& address);

// Hands a web address to the browser and returns without waiting for it.
// Anything else (empty, file:, javascript:, a path, a program) is not opened,
// and nothing is reported.
void OpenDocument(Browser& browser, const QString& address);

}  // namespace vs
