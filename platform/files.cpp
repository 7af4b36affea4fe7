#include "platform/files.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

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

bool pathEntryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool unlinkPath(const char* path) noexcept { return ::unlink(path) == 0; }

}  // namespace vs
