#pragma once

#include <QString>
#include <QStringList>

namespace vs {

// Feeds of the user's own that "Viri" keeps beside "Link". The saver's
// reason for the number is told with limits::kMaxExtraFeeds (feed/limits.h),
// which is this one: the store sits below the feed code and cannot see it.
inline constexpr int kMaxExtraFeeds = 10;

// "Viri" as stored: the addresses separated by single spaces, each trimmed
// and with any white space inside it percent-encoded ("%20"), so that it
// splits back whole. Empty addresses are left out.
QString FeedListText(const QStringList& addresses);

// The addresses of a stored "Viri", as written: split at any run of white
// space; a word that is no feed address in any form "Link" takes
// (FeedAddressForms) is left out, and so is one that is another way of
// writing `link` or an earlier word (FeedAddressKey); the first
// kMaxExtraFeeds that are left.
QStringList FeedList(const QString& text, const QString& link = {});

}  // namespace vs
