/*
 * Reads a picture from its resource path, taken as Latin-1 text.
 */
#include "artwork/artwork.h"

#include <QString>

namespace vs {

QImage LoadArtwork(const char* path)
{
    return QImage(QString::fromLatin1(path));
}

}  // namespace vs
