#pragma once

// The names and labels of the encodings a feed may be written in, as
// browsers read them: what a label names and what kind of encoding that is.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace vs {

// How an encoding's bytes relate to ASCII and UTF-8: a feed labelled with a
// single-byte encoding may hold UTF-8 all the same, and one labelled UTF-16
// may be nothing of the kind.
enum class EncodingKind { Utf8, Utf16, SingleByte, MultiByte };

// The encoding a label names, as the decoder understands it ("windows-1252"
// for "latin1"): every label of the WHATWG Encoding Standard, and any other
// name the decoder knows; empty for a label it does not know.
QByteArray EncodingForLabel(const QByteArray& label);

// The kind of an encoding under the name EncodingForLabel gives it; none for
// a name beyond the standard's, which only the decoder knows.
std::optional<EncodingKind> KindOfEncoding(QByteArrayView encoding);

}  // namespace vs
