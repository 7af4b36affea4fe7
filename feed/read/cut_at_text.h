#pragma once

#include <QString>

namespace vs {

// The start of a field as written that a record of `width` characters
// keeps: all of it when it fits, else cut where what a card shows of it
// (PresentText) ends a word, before the space or the line break that
// follows; never inside a tag, a comment, a CDATA marker or an entity,
// escaped or not, so no "&lt", "&l" or "<" of a tag cut in two shows. A text
// with no word's end that fits is cut at the last of its characters that does.
QString CutAtText(const QString& asWritten, qsizetype width);

}  // namespace vs
