#pragma once

#include <QtGlobal>

// Every bound the saver keeps against what a feed, a picture or a network
// can send, each with the reason for its value. Download time-outs and the
// size cap live with the fetcher (feed/download.h), which applies them.
namespace vs::limits {

// --- Feed ---

// --- Picture decoding ---

// --- Picture memory ---

// Item pictures held at once, counting the stores and the kept copies of the
// last refresh together: the first this many items of a feed that have a
// picture get one, the rest show the empty frame. A portal's channel lists 20
// to 100 items, and nobody pages by hand much past a couple of hundred.
inline constexpr int kMaxPicturesHeld = 200;
// ... and no more bytes than this: a picture is decoded at its frame's size
// (147 x 111, 64 KB) times the display's pixel ratio squared, 255 KB on a 2x
// display, where this lets 160 in. Beside the texts of 10 000 items (84 MB)
// and Qt's own, the saver stays under 300 MB.
inline constexpr qint64 kMaxPictureBytes = 40LL * 1024 * 1024;

// --- Refresh ---

// The whole refresh, from its start to the last picture filed. It lets the
// feed use up its own download limit (120 s) and a picture after it its
// whole 60 s; what has not come by then is left for the next refresh, so a
// server that drips keeps the loading panel up for three minutes, not a day.
inline constexpr qint64 kRefreshDeadlineMs = 180'000;
// Pictures downloaded anew in one refresh (asking again about kept ones does
// not count): a whole channel of the portal (20 to 100 items) in one go, while
// a feed whose thousands of addresses change at every refresh costs no more
// than 100 pictures' traffic each time. The rest come in the refreshes after.
inline constexpr int kMaxPictureDownloadsPerRefresh = 100;

}  // namespace vs::limits
