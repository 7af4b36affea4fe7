#include "feed/fetch/temp_names.h"

#include "feed/fetch/random_name.h"
#include "feed/fetch/download.h"
#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vs {

QString TempFileName(const QString& tempDir, const QString& ext, const Clock& clock, Random& random)
{
    return tempDir + QLatin1Char('~') + RandomName(19, clock, random) + ext;
}

bool IsTempFileName(const QString& fileName)
{
    // Century, year, month, day, hour, minutes and seconds, then the draws.
    static const QRegularExpression pattern(QStringLiteral(
        "^~[A-Z][@A-Z][A-L][0-3][0-9][A-X][0-5][0-9][0-5][0-9][0-9A-Z]{9}\\.(tmp|jpg)$"));
    return pattern.match(fileName).hasMatch();
}

// Far beyond the longest download, so a running instance's file never looks stale.
static_assert(kStaleTempFileSeconds * 1000 > 10 * (DownloadLimits{}.totalTimeoutMs + DownloadLimits{}.connectTimeoutMs));

int RemoveStaleTempFiles(const QString& tempDir)
{
    return RemoveOwnOldFiles(tempDir, IsTempFileName, kStaleTempFileSeconds);
}

namespace {

// A run makes its folder and locks it within microseconds; one this young
// may be a run that has not locked it yet.
constexpr qint64 kRunFolderGraceSeconds = 60;

}  // namespace

QString TempFolderBase(const QString& tempDir)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime.endsWith(u'/') ? runtime : runtime + u'/';
    return tempDir;
}

QString MakeRunTempFolder(const QString& base)
{
    return MakeLockedOwnFolder(base + QStringLiteral("vitrasol-"));
}

int RemoveStaleTempFolders(const QString& base)
{
    static const QRegularExpression pattern(QStringLiteral("^vitrasol-[A-Za-z0-9]{6}$"));
    return RemoveUnlockedOwnFolders(
        base, [](const QString& name) { return pattern.match(name).hasMatch(); }, kRunFolderGraceSeconds);
}

}  // namespace vs
