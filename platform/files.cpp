#include "platform/files.h"

#include <QFile>

namespace vs {

bool readWholeFile(const QString& path, QByteArray& out)
{
    out.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    return f.error() == QFileDevice::NoError;
}

bool deleteFile(const QString& path) { return !path.isEmpty() && QFile::remove(path); }

}  // namespace vs
