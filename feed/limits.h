#pragma once

#include <QtGlobal>

// Every bound the saver keeps against what a feed, a picture or a network
// can send, each with the reason for its value. Download time-outs and the
// size cap live with the fetcher (feed/download.h), which applies them.
namespace vs::limits {

// --- Feed ---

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
// down: 4 M is 16 MB, a 2000 x 2000 screen.
inline constexpr qint64 kMaxWholeDecodePixels = 4'000'000;
// Scans of a JPEG. libjpeg's own progressive script writes 10 for a colour
// picture and 6 for a grey one; each scan walks every block of the picture
// again, so a file that repeats a scan thousands of times decodes for minutes.
inline constexpr int kMaxJpegScans = 32;
// The coefficients a JPEG of more than one scan (progressive ones) keeps for
// the whole picture before any line comes out, 128 bytes per 8 x 8 block of
// each component: 24 MB is 8 M pixels of a usual 4:2:0 photo, 4 M at 4:4:4.
inline constexpr qint64 kMaxJpegCoefficientBytes = 24 * 1024 * 1024;

// --- Picture memory ---

// --- Refresh ---

}  // namespace vs::limits
