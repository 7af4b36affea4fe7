/*
 * Reads, tests and deletes files, and clears away what earlier runs left in a folder. Two sweeps
 * do the clearing: one judges files by age and owner, the other also tests a lock.
 * MakeLockedOwnFolder keeps a shared flock on its folder for the life of the process, and
 * RemoveUnlockedOwnFolders must win an exclusive one before it empties a folder, so a running
 * process keeps its own.
 */
#include "platform/files.h"

#include <QDir>
#include <QFile>

#include <sys/file.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace vs {

bool ReadWholeFile(const QString& path, QByteArray& out)
{
    out.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    // readAll gives no sign of a read that broke off, so the error state is what tells a partial
    // result from a whole one.
    return f.error() == QFileDevice::NoError;
}

bool DeleteFile(const QString& path) { return !path.isEmpty() && QFile::remove(path); }

bool PathEntryExists(const QString& path)
{
    // Any lstat failure counts as absent, a folder that may not be searched included.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

int RemoveOwnOldFiles(const QString& dir, const std::function<bool(const QString&)>& nameMatches,
                      qint64 ageSeconds)
{
    const QDir folder(dir);
    // With the time at 10000 and an age of 3600 the cutoff is 6400: a file modified at 6399 goes,
    // one at 6400 stays.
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

bool UnlinkPath(const char* path) noexcept { return ::unlink(path) == 0; }

bool RemoveEmptyFolder(const char* path) noexcept { return ::rmdir(path) == 0; }

QString MakeLockedOwnFolder(const QString& prefix)
{
    // mkdtemp writes the chosen characters over the six X in this buffer, which then holds the
    // real name.
    QByteArray path = QFile::encodeName(prefix) + "XXXXXX";
    if (!::mkdtemp(path.data()))
        return {};
    // Never closed: the lock ends with the process, however it ends.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        ::rmdir(path.constData());
        return {};
    }
    return QFile::decodeName(path) + u'/';
}

namespace {

// Empties the folder open as fd and removes it by its name in baseFd.
bool removeFolderAt(int baseFd, const char* name, int fd)
{
    // closedir closes the descriptor it was given, so it gets a duplicate; fd stays open for
    // unlinkat and keeps the caller's lock.
    DIR* dir = ::fdopendir(::dup(fd));
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        // Without AT_REMOVEDIR a subfolder is not removed; it then makes the final removal fail
        // and the result false.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
    return ::unlinkat(baseFd, name, AT_REMOVEDIR) == 0;
}

}  // namespace

int RemoveUnlockedOwnFolders(const QString& dir, const std::function<bool(const QString&)>& nameMatches,
                             qint64 graceSeconds)
{
    const int baseFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0)
        return 0;
    // The grace time covers a folder just made by mkdtemp whose maker has not locked it yet.
    const std::time_t cutoff = std::time(nullptr) - std::time_t(graceSeconds);
    int removed = 0;
    for (const QString& name : QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!nameMatches(name))
            continue;
        const QByteArray bytes = QFile::encodeName(name);
        // O_NOFOLLOW: a link planted under the name is not followed.
        const int fd = ::openat(baseFd, bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // A folder whose run still lives cannot be locked exclusively.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && st.st_mtime < cutoff
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removed += removeFolderAt(baseFd, bytes.constData(), fd) ? 1 : 0;
        ::close(fd);
    }
    ::close(baseFd);
    return removed;
}

}  // namespace vs
