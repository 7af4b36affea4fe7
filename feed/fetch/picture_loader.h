#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace vs {

// The card's picture frame, in logical pixels.
inline constexpr QSize kShownPictureSize{147, 111};

// Loads a picture at the size it is shown: shownSize times the device pixel
// ratio, scaled smoothly to fill it, what overhangs cut around the centre
// (CropToFill), so it keeps its proportions. A file that is no
// picture, is cut short, or claims more pixels than any news photo has gives
// a null image, without allocating for what the header claims. What the card
// does not show (text, colour profiles, EXIF, frames after the first) never
// reaches the decoder.
QImage LoadPicture(const QString& file, QSize shownSize = kShownPictureSize, qreal devicePixelRatio = 1.0);
// The same for a picture held in memory (one read back from the cache),
// walked and bounded as a file is.
QImage LoadPictureBytes(const QByteArray& bytes, QSize shownSize = kShownPictureSize, qreal devicePixelRatio = 1.0);

}  // namespace vs
