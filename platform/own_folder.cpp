/*
 * Works on one folder through a descriptor that open() obtains and checks once and the destructor
 * closes. The other methods reach files by name relative to that descriptor, which is the only
 * state they share. Those that read or write an existing file check it with fstat after opening
 * it, so the file checked is the file used. replace() fills a throwaway name and renames it into
 * place, and removeOldParts() recognises leftovers by the shape of that name. Failures come back
 * as null, false or an empty list.
 */
#include "platform/own_folder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vs {

namespace {

constexpr mode_t kPrivateFolder = 0700;

bool ownedHere(const struct stat& st) { return st.st_uid == ::geteuid(); }

// Every missing folder on the way, each private as the cache rules ask.
bool makeFolders(const QByteArray& path)
{
    // The search starts at 1 to skip the root slash: for "/a/b/c" the loop makes "/a" and "/a/b",
    // and the call after it makes "/a/b/c". EEXIST passes even when a plain file has the last
    // name; open() then refuses it through O_DIRECTORY.
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1)) {
        if (::mkdir(path.left(slash).constData(), kPrivateFolder) != 0 && errno != EEXIST)
            return false;
    }
    return ::mkdir(path.constData(), kPrivateFolder) == 0 || errno == EEXIST;
}

// The shape made here must stay in step with the pattern in removeOldParts(), or leftovers are no
// longer found.
QByteArray partName()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = "~";
    // sizeof counts the closing NUL, so the bound is 62 and the index runs from 0 to 61.
    for (int i = 0; i < 12; ++i)
        name += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
    return name + ".part";
}

// write() may take only part of the bytes, so the loop goes on from where it stopped. Empty input
// succeeds without a write.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    return true;
}

bool setModified(int fd, qint64 seconds)
{
    // The first entry is the access time, which UTIME_OMIT leaves as it is; the second is the
    // modification time in whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
    return ::futimens(fd, times) == 0;
}

}  // namespace

std::unique_ptr<OwnFolder> OwnFolder::open(const QString& path, bool create)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (!bytes.startsWith('/'))
        return nullptr;
    if (create && !makeFolders(bytes))
        return nullptr;
    // O_NOFOLLOW: a link in the folder's place is refused, not followed.
    const int fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // The owner is checked before the mode is touched. Mode 0755 & 077 gives 055, so fchmod runs;
    // 0700 gives 0 and is left alone.
    const bool usable = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && ownedHere(st)
                        && ((st.st_mode & 077) == 0 || ::fchmod(fd, kPrivateFolder) == 0);
    if (!usable) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<OwnFolder>(new OwnFolder(fd));
}

OwnFolder::~OwnFolder() { ::close(fd_); }

QList<OwnFolder::File> OwnFolder::files() const
{
    QList<File> found;
    // closedir() also closes the descriptor it was given, so the listing gets a duplicate and fd_
    // stays open.
    const int listFd = ::dup(fd_);
    DIR* dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return found;
    }
    // The descriptor may have been read before; its listing starts again.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(fd_, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && ownedHere(st))
            found.append({QFile::decodeName(entry->d_name), qint64(st.st_size), qint64(st.st_mtime)});
    }
    ::closedir(dir);
    return found;
}

bool OwnFolder::read(const QString& name, qint64 maxBytes, QByteArray& out, qint64 touchAt) const
{
    out.clear();
    // O_NONBLOCK: a pipe under the name must not hold the reader; only a
    // regular file is read, and reading one never blocks on it.
    const int fd = ::openat(fd_, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // The size limit is tested before out is resized, so an oversized file costs no memory.
    bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ownedHere(st) && st.st_size <= maxBytes;
    if (whole) {
        out.resize(qsizetype(st.st_size));
        qint64 done = 0;
        while (done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, size_t(out.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // An end of file before st_size bytes means the file shrank meanwhile; the result is
            // then not whole and is dropped.
            if (n <= 0)
                break;
            done += n;
        }
        whole = done == out.size();
    }
    // A failed touch does not fail the read: the bytes are already complete.
    if (whole && touchAt >= 0)
        setModified(fd, touchAt);
    ::close(fd);
    if (!whole)
        out.clear();
    return whole;
}

bool OwnFolder::replace(const QString& name, const QByteArray& bytes, qint64 modifiedAt) const
{
    const QByteArray part = partName();
    // O_EXCL makes a name that already exists an error, so an existing file is never written into.
    const int fd = ::openat(fd_, part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The data reach the disk before the name does, so a crash leaves the
    // old entry or the new one, not a new name on no data.
    bool done = writeAll(fd, bytes) && ::fdatasync(fd) == 0 && setModified(fd, modifiedAt);
    // close() stands first so that it runs even after a failed step, and its own error counts too.
    // The rename comes only after all of that succeeded.
    done = ::close(fd) == 0 && done;
    done = done && ::renameat(fd_, part.constData(), fd_, QFile::encodeName(name).constData()) == 0;
    if (!done)
        ::unlinkat(fd_, part.constData(), 0);
    return done;
}

bool OwnFolder::overwrite(const QString& name, qint64 offset, const QByteArray& bytes, qint64 modifiedAt) const
{
    const int fd = ::openat(fd_, QFile::encodeName(name).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // The range must lie inside the file: with 100 bytes, offset 96 takes 4 bytes (96 + 4 = 100)
    // but not 5. So the file never grows here.
    bool done = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ownedHere(st) && offset >= 0
                && offset + bytes.size() <= st.st_size;
    if (done) {
        ssize_t n;
        do
            n = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(offset));
        while (n < 0 && errno == EINTR);
        // A short write counts as failure and is not continued; bytes already written stay in the
        // file.
        done = n == bytes.size() && setModified(fd, modifiedAt);
    }
    done = ::close(fd) == 0 && done;
    return done;
}

bool OwnFolder::remove(const QString& name) const
{
    return ::unlinkat(fd_, QFile::encodeName(name).constData(), 0) == 0 || errno == ENOENT;
}

int OwnFolder::removeOldParts(qint64 ageSeconds) const
{
    static const QRegularExpression pattern(QStringLiteral("^~[A-Za-z0-9]{12}\\.part$"));
    const qint64 cutoff = qint64(std::time(nullptr)) - ageSeconds;
    int removed = 0;
    for (const File& file : files()) {
        // The age test is strict: at time 10000 with an age of 3600 the cutoff is 6400, so a file
        // changed at 6400 stays and one at 6399 goes.
        if (file.modified < cutoff && pattern.match(file.name).hasMatch() && remove(file.name))
            ++removed;
    }
    return removed;
}

}  // namespace vs
