#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace vs {

// A folder of this user's that nobody else may enter, held open, so that
// what is inside is reached through it and never through a link, even when
// the folder's name is changed meanwhile. A folder that is a link, no folder
// at all or another user's is refused; one that others may enter is made
// private (0700) first.
class OwnFolder {
public:
    // Null when the folder cannot be used. With create, it is made when
    // missing (0700), and so are the folders above it.
    static std::unique_ptr<OwnFolder> open(const QString& path, bool create);
    ~OwnFolder();
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    struct File {
        QString name;
        qint64 bytes = 0;
        qint64 modified = 0;  // seconds since 1970-01-01 UTC
    };
    // The regular files of this user, links and folders left out.
    QList<File> files() const;

    // The whole file, when it is a regular file of this user of at most
    // maxBytes; its modification time then becomes touchAt (seconds since
    // 1970 UTC) unless that is negative. False with out empty otherwise.
    bool read(const QString& name, qint64 maxBytes, QByteArray& out, qint64 touchAt = -1) const;

    // Writes bytes under a new private name ("~", 12 random letters and
    // digits, ".part"; mode 0600), flushes them to the disk, sets their
    // modification time to modifiedAt and renames the file over name: a
    // reader finds the old file whole or the new one whole. False, and
    // nothing left, when any step fails (a full disk, a folder gone).
    bool replace(const QString& name, const QByteArray& bytes, qint64 modifiedAt) const;

    // Writes bytes over the regular file of this user at offset, in place,
    // where it has them all already: for a small field that a reader may
    // find old or new. Its modification time then becomes modifiedAt. False
    // when there is no such file or it is shorter.
    bool overwrite(const QString& name, qint64 offset, const QByteArray& bytes, qint64 modifiedAt) const;

    // True when the file is gone; a missing one counts as gone.
    bool remove(const QString& name) const;

    // Removes what replace() left behind when its process died in the
    // middle: its private names, last changed more than ageSeconds ago by
    // the system's clock. Gives how many went.
    int removeOldParts(qint64 ageSeconds) const;

private:
    explicit OwnFolder(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace vs
