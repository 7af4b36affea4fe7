#pragma once

#include "settings/feed_list.h"

#include <QtGlobal>

// Every bound the saver keeps against what a feed, a picture or a network
// can send, each with the reason for its value. Download time-outs and the
// size cap live with the fetcher (feed/fetch/download.h), which applies them.
namespace vs::limits {

// --- Feed ---

// Items taken from one feed; the rest are left out. Far above any real feed
// (a portal's channel lists 20 to 100), and with it the stores of any feed
// within the download's size cap stay small: 10 000 records are 84 MB.
inline constexpr int kMaxItems = 10'000;
// Characters of one item that are read as XML. A card shows 300 characters
// of a title and 3000 of a description, and real items that carry a whole
// article run to 100-200 K; a field still open here keeps what it held so
// far, and the rest of the item is skipped, so no item costs more than a
// few milliseconds to read however long it is.
inline constexpr qsizetype kMaxItemChars = 256 * 1024;
// Characters of a JSON Feed item's title, address or date. A record keeps
// 300 of each, so nothing a card shows is lost, and a feed of one item with a
// title of megabytes costs no more than one with an ordinary one.
inline constexpr qsizetype kMaxJsonShortChars = 4096;
// Bytes at a feed's start that the detection of an undeclared encoding (and
// the look for the feed's language) is given: thousands of words of text
// beside the markup the detector strips, far more than it needs, read
// through all its guesses in about 6 ms whatever the feed's size.
inline constexpr qsizetype kEncodingDetectionBytes = 256 * 1024;
// Characters of the RSS text a JSON Feed is written as. Escaping makes it
// longer than the feed (a '<' of a plain text is written as eight), so a
// 16 MiB feed could become a 128 M-character text; this is what the largest
// XML feed a download holds gives. The items after it are left out.
inline constexpr qsizetype kMaxJsonFeedTextChars = 16 * 1024 * 1024;
// Elements open at once inside one item. Real items nest a media group or an
// article's HTML a dozen deep; the reader keeps every open element, so a
// feed of nothing but start tags would otherwise hold memory by its size.
inline constexpr int kMaxItemDepth = 128;
// Attributes of one tag that are read. The XML reader checks every
// attribute against each one before it, so one tag of n attributes costs n²
// steps: a root of 200 000 took 50 s, a tag of 20 000 in an item a third of
// a second. The widest real tags are a podcast's root with two dozen
// namespace declarations and an image with a score of data- attributes; a tag of more
// is read as one without attributes (a root so written declares nothing and
// sets no base). A feed at the download cap of nothing but tags at the bound
// reads in 0.64 s, ordinary items in 0.27 s (take_in_bench, worker ms).
inline constexpr int kMaxAttributesPerTag = 64;
// Namespace declarations of one element that are taken, the first of them:
// a root declares a dozen or two. What is in scope where an item starts is
// read once for the whole feed, and inside an item each element's own come
// and go with it, so these bound the memory of a scope (this many for each
// of kMaxItemDepth elements), not its time.
inline constexpr int kMaxDeclarationsPerElement = 32;

// Feeds of the user's own in "Viri", beside the channel's or "Link"'s. Each
// is one more feed request at every refresh and one more share of what the
// saver holds: kMaxPicturesHeld shared by eleven sources still gives each
// 18 pictures, more cards than one sees of a source between two refreshes.
// People who follow news on an idle screen follow a handful of sources.
// The number is the store's (settings/feed_list.h), which reads "Viri" and
// cannot look up here.
using vs::kMaxExtraFeeds;

// --- Picture decoding ---
// A picture is refused before its decode starts when its header claims more
// than these. Each keeps one decode under about 2 s of CPU and 100 MB
// whatever the file holds, so the six workers at once stay well inside the
// saver's memory. A news photo is a few hundred kB and one or two megapixels.

// Pixels of a JPEG, which decodes straight at an eighth of its size and
// holds only a strip of the picture at a time: 16 M is a 4900 x 3265 photo.
inline constexpr qint64 kMaxJpegPixels = 16'000'000;
// Pixels of the other formats (GIF, PNG, WebP, BMP), which decode the whole
// picture (a GIF its whole screen) at 4 bytes a pixel before it is scaled
// down: 4 M is 16 MB, a 2000 x 2000 screen. A pixel of a 16-bit PNG counts
// four times: Qt holds it at 16 bytes.
inline constexpr qint64 kMaxWholeDecodePixels = 4'000'000;
// Scans of a JPEG. libjpeg's own progressive script writes 10 for a colour
// picture and 6 for a grey one; each scan walks every block of the picture
// again, so a file that repeats a scan thousands of times decodes for minutes.
inline constexpr int kMaxJpegScans = 32;
// The coefficients a JPEG of more than one scan (progressive ones) keeps for
// the whole picture before any line comes out, 128 bytes per 8 x 8 block of
// each component: 24 MB is 8 M pixels of a usual 4:2:0 photo, 4 M at 4:4:4.
inline constexpr qint64 kMaxJpegCoefficientBytes = 24 * 1024 * 1024;
// Chunks of a PNG, counting those left out before the decode (text,
// profiles). libpng writes its pixel data in chunks of 8 KB, other writers
// in 32 or 64 KB; a picture at the download cap (16 MB) in chunks of 1 KB
// has this many. A file of more is built to be walked, not shown.
inline constexpr int kMaxPngChunks = 16 * 1024;

// --- Picture data unpacked ---
// libpng and Qt's GIF decoder unpack a picture's compressed data to its end,
// past the last pixel too, and drop what does not fit: deflate unpacks 1 032
// bytes for one, LZW 4 091 pixels for 12 bits, so 15 MB of them held one
// decoder for 34 s (PNG) and 126 s (GIF), however small the picture. Writers
// stop at the picture's end; the data are walked before the decode, and the
// picture is refused once they unpack past these.

// Bytes a PNG's image data may unpack to past its rows (the filter byte and
// pixels of each row of each pass). A writer that flushes a block or pads the
// last row fits in this; the decoder drops it within a millisecond.
inline constexpr qint64 kMaxPngBytesBeyondRows = 64 * 1024;
// Pixels a GIF's first frame may unpack to past its width x height: the same
// room, for the codes a writer may give after the frame is full.
inline constexpr qint64 kMaxGifPixelsBeyondFrame = 64 * 1024;
// Bytes of run-length data (RLE8, RLE4) a BMP may hold per pixel, with two
// more for the end of each row and of the picture: a run of one pixel takes
// two, the most any writer needs. Qt reads these data a byte at a time to
// their end, moving on the spot as long as they say, so only their size
// bounds the work.
inline constexpr qint64 kMaxBmpRleBytesPerPixel = 2;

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

// After a feed download failed, the next try comes this soon, and each
// failure after it doubles the wait up to kRetryMaxSeconds (the usual
// refresh after RefreshMinutes comes all the same): a network that comes back (a laptop waking, a train out
// of a tunnel) brings the news within a minute, and a server that stays
// away is asked once a minute, a refused connection or a time-out that
// costs it less than a browser's reload.
inline constexpr qint64 kRetryFirstSeconds = 15;
inline constexpr qint64 kRetryMaxSeconds = 60;

// --- Finding the feed of a site ---
// A site's address leads to its feed in a few requests: the page, then the
// feeds it announces or the usual places of one. Each is a download under
// the usual bounds, so these keep the number of them small.

// Announced feeds tried, in order, until one reads as a feed. A page
// announces one to three (the site's, its comments', a category's); one that
// lists dozens is not asked about every one of them.
inline constexpr int kMaxAnnouncedFeeds = 4;
// Attributes of one tag that are read: of a site's page, for the feeds it
// announces, and of a feed's header, for what the dialog tells of it. A
// <link> has three to six, a feed's root a namespace declaration for each
// vocabulary it uses (a podcast's a dozen or two), the busiest tags of real
// pages (components of a script framework, SVG) a few dozen. libxml2's HTML
// reader and Qt's XML reader compare each attribute with all before it: a
// <link> of 500 000 took 196 s, a root of 200 000 some 40 s. A page's tag of
// more is passed over; a header's tag keeps the first this many.
inline constexpr int kMaxTagAttributes = 256;
// The whole check the settings dialog runs on a typed address: the page, at
// most kMaxAnnouncedFeeds feeds or the six usual places, each download cut
// at 20 s (DownloadLimits::forFeedCheck). Past this the dialog stops waiting
// and says the server did not answer; a working site answers in a second.
inline constexpr qint64 kFeedCheckDeadlineMs = 45'000;

// --- Cache between runs ---

// The user's cache folder holds at most this many bytes of entries. A
// picture is kept as decoded for its frame, about 25 KB (90 KB on a 2x
// display), so this holds the pictures of twenty channels of a hundred
// items and their feeds, while staying a small part of any home folder.
inline constexpr qint64 kCacheMaxBytes = 50LL * 1024 * 1024;
// An entry not used for this long goes: a channel's items change within a
// day or two, so a picture nobody has shown for a week belongs to news that
// is gone, and a saver that is seldom started keeps little on the disk.
inline constexpr qint64 kCacheMaxUnusedSeconds = 7LL * 24 * 60 * 60;
// A cache file larger than this is not read: the largest entry is a feed
// at the download's size cap (16 MiB) with its header.
inline constexpr qint64 kCacheEntryMaxBytes = 17LL * 1024 * 1024;
// A write goes through a private name for the milliseconds it takes; one of
// those names this old belongs to a run that died in the middle of a write.
inline constexpr qint64 kCachePartStaleSeconds = 10 * 60;
// How long a start waits for the kept feed before it asks for the feed
// without it. Reading one small file takes a millisecond; a disk that takes
// longer (asleep, on a dead network share) must not hold the news.
inline constexpr qint64 kCacheReadWaitMs = 1000;

}  // namespace vs::limits
