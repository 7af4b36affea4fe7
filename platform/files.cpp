#include "platform/files.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <ctime>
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

int removeOwnOldFiles(const QString& dir, const std::function<bool(const QString&)>& nameMatches,
                      qint64 ageSeconds)
{
    const QDir folder(dir);
    const std::time_t cutoff = std::time(nullptr) - std::time_t(ageSeconds);
    int removed = 0;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!nameMatches(name))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        // lstat: a link is judged as itself, never by what it points to.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()
            || st.st_mtime >= cutoff)
            continue;
        removed += ::unlink(path.constData()) == 0 ? 1 : 0;
    }
    return removed;
}

bool unlinkPath(const char* path) noexcept { return ::unlink(path) == 0; }

}  // namespace vs
