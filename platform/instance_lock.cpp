#include "platform/native_window.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vs {

namespace {

int g_lockFd = -1;

QByteArray lockPath(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QFile::encodeName(runtime + u'/' + name + QLatin1String(".lock"));
    // /tmp is shared with other users: the uid keeps names apart, and the
    // open below refuses links and files that another user planted.
    return QFile::encodeName(QStringLiteral("/tmp/%1-%2.lock").arg(name).arg(geteuid()));
}

}  // namespace

bool AcquireInstanceLock(const QString& name)
{
    const QByteArray path = lockPath(name);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;  // no lock to be had: nothing says an earlier instance runs
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open on purpose: the lock lasts until it is released.
    if (g_lockFd >= 0)
        ::close(g_lockFd);
    g_lockFd = fd;
    return true;
}

void ReleaseInstanceLock()
{
    if (g_lockFd < 0)
        return;
    ::close(g_lockFd);
    g_lockFd = -1;
}

}  // namespace vs
