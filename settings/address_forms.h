#pragma once

#include <QString>

namespace vs {

// What a feed address as a user gives it stands for: the address to fetch,
// and the one to try next should that find no server at all.
struct AddressForms {
    QString first;
    QString fallback;  // empty: none
    bool isEmpty() const { return first.isEmpty(); }
};

// Trimmed of white space; "feed://host/x" and a bare "host/x" (or
// "host:port/x") are tried over https, then over http when https finds no
// server (refused, TLS failure, no answer); "feed:https://..." and
// "feed:http://..." are the address they wrap. Empty when what is left is no
// http(s) address with a host: "ftp://...", "javascript:...", "mailto:...".
// It lives with the store because "Link" and "Viri" keep addresses in any of
// these forms, and the store tells which of its texts are addresses.
AddressForms FeedAddressForms(const QString& typed);

// One text for every way of writing the same first address: the scheme and
// host in lower case, an empty path as "/", dot segments and the fragment
// (never sent) gone, spaces percent-encoded. Empty when FeedAddressForms
// gives nothing.
QString FeedAddressKey(const QString& typed);

}  // namespace vs
