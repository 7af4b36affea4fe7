#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace vs {

// Asked now and then during long work: true when its result is no longer
// wanted. Must be cheap and callable from any thread.
using Cancelled = bool (*)() noexcept;

// A text as the XML reader can read it to its end, however the feed broke
// its XML: what lenient readers read past is made harmless, character for
// character, so every offset into it is the same offset into the text as
// written, from which the fields are taken.
struct LenientXml {
    QString text;
    // Where the tags begin that are read without their attributes, in order:
    // those with more than limits::kMaxAttributesPerTag.
    QList<qsizetype> bareTags;

    // The start tag that ends at `after`, from `written` (the text this was
    // made of), or its name alone when it is one of the bare tags. `hint`
    // walks forward through bareTags; pass 0 first, then the same variable.
    QStringView startTag(QStringView written, qsizetype after, qsizetype& hint) const;
    // Where the tag the reader has just read begins, from its offset before
    // the tag (one character on, after a text, where it saw the '<').
    qsizetype tagStartBefore(qsizetype before) const;
};

// One pass, never back over what was read; holds no more than `maxDepth`
// open elements. What it changes, in the copy only:
// - characters XML forbids (C0 controls, U+FFFE, U+FFFF) become spaces,
//   and every '&' an '_', so no reference, known or not, is expanded or fails;
// - a '<' that starts no tag a reader would take (a lone '<', a broken name,
//   a tag that never ends) becomes text, as does "]]>" outside CDATA;
// - an end tag that closes an element further out closes the ones inside it
//   as HTML does: their start tags become text; one that closes nothing is text;
// - a CDATA section that never ends is not opened;
// - an attribute written twice, and everything of a tag from a broken
//   attribute on (no quotes, no value, a '<' inside), is left out;
// - comments, processing instructions and a DOCTYPE become spaces, and so
//   does all after the outermost element's end;
// - elements opened past maxDepth are text.
// When `cancelled` says so midway, the copy ends where it stopped.
LenientXml ReadableXml(QStringView written, int maxDepth, Cancelled cancelled = nullptr);

}  // namespace vs
