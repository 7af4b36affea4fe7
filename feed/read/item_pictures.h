#pragma once

#include <QString>
#include <QStringView>

namespace vs {

// The card's picture frame, Image1, in the card's pixels, and the device
// pixels each of those has: where a feed offers a picture in several sizes,
// the one that fills the frame without waste is taken. 147 is the width the
// fetcher decodes pictures at (kShownPictureSize).
struct PictureFrame {
    int width = 147;
    qreal ratio = 1.0;
};

// An address that is a counter or an advertisement, never an item's picture.
bool IsCounterOrAdvert(QStringView address);

// A picture by its type, else by its medium, else by its file name; audio,
// video, counters and advertisements never. `width` and `height` are the
// attributes as written: 0 or 1 pixel in either is a tracking pixel.
bool IsPicture(const QString& address, const QString& type, const QString& medium = {}, const QString& width = {},
               const QString& height = {});

// Of an img's srcset, the candidate that fills the frame: the widest no
// wider than the frame's device pixels (else the narrowest), or, given in
// densities, the highest no higher than the frame's ratio (else the lowest).
// Empty when the srcset names no candidate.
QString FromSrcset(QStringView srcset, const PictureFrame& frame);

// The first picture of an HTML text that is no tracking pixel, counter or
// advertisement, as written in its srcset or src; empty when there is none.
QString FirstPictureInHtml(const QString& html, const PictureFrame& frame = {});

}  // namespace vs
