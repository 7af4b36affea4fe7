#include "feed/fetch/picture_walk.h"
#include "feed/limits.h"

#include <algorithm>

namespace vs::walk {

const uchar* FileWindow::at(qint64 pos, qint64 n)
{
    if (pos < 0 || n > kSize || pos > size_ - n)
        return nullptr;
    if (pos < start_ || pos + n > start_ + window_.size()) {
        window_.resize(qsizetype(std::min(kSize, size_ - pos)));
        start_ = pos;
        if (!file_.seek(pos) || file_.read(window_.data(), window_.size()) != window_.size()) {
            window_.clear();
            return nullptr;
        }
    }
    return reinterpret_cast<const uchar*>(window_.constData()) + (pos - start_);
}

bool WithinWholeDecode(qint64 width, qint64 height)
{
    // Each side first: a PNG's sides of 32 bits would overflow the product.
    const qint64 bound = limits::kMaxWholeDecodePixels;
    return width > 0 && height > 0 && width <= bound && height <= bound && width * height <= bound;
}

// By content only: every download is named .jpg, whatever it holds. Other
// formats (TIFF, SVG, XPM, ...) have bombs of their own that no pixel count
// bounds, and no portal sends them.
Walked WalkPicture(FileWindow& file)
{
    const uchar* p = file.at(0, std::min<qint64>(12, file.size()));
    const qint64 size = file.size();
    if (!p)
        return {};
    if (size >= 2 && StartsWith(p, "\xFF\xD8"))
        return WalkJpeg(file);
    if (size >= 8 && StartsWith(p, "\x89PNG"))
        return WalkPng(file);
    if (size >= 6 && StartsWith(p, "GIF8"))
        return WalkGif(file);
    if (size >= 12 && StartsWith(p, "RIFF") && StartsWith(p + 8, "WEBP"))
        return WalkWebp(file);
    if (size >= 2 && StartsWith(p, "BM"))
        return WalkBmp(file);
    return {};
}

}  // namespace vs::walk
