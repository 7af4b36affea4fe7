#pragma once

// The encoding of a feed that says nothing of it: ICU's charset detection,
// weighed with the language the feed gives itself and the encodings that
// language was written in before UTF-8.

#include <QByteArray>
#include <QByteArrayView>

namespace vs {

// A feed that is not the portal's and says nothing of its encoding: ICU's
// guess, as the feed's language has it. The likeliest guess of one of the
// language's own encodings; else the language's usual one; without a
// language, ICU's likeliest when it is fairly sure, else the portal's:
// empty, for the caller to decode as it decodes the portal's. Looks at the
// first limits::kEncodingDetectionBytes only.
QByteArray UndeclaredEncoding(QByteArrayView bytes);

}  // namespace vs
