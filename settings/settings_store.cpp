#include "settings/settings_store.h"

#include "settings/ini_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace vs {
namespace {

const QByteArray kSection = "Nastavitve";
constexpr int kLockWaitMs = 5000;

// Missing or unreadable file (a folder in its place, no permission) reads as empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace

SettingsStore::SettingsStore(QString path) : path_(std::move(path)) {}

QString SettingsStore::DefaultPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Zelmora.ini");
}

QString SettingsStore::read(const QString& key, const QString& defaultText) const
{
    // Writers replace the file by rename, so a reader sees a whole old or a whole
    // new file and needs no lock.
    const ini::Lines lines = ini::Split(readAll(path_));
    return ini::Value(lines, kSection, key.toUtf8()).value_or(defaultText);
}

bool SettingsStore::contains(const QString& key) const
{
    return ini::Value(ini::Split(readAll(path_)), kSection, key.toUtf8()).has_value();
}

bool SettingsStore::write(const QString& key, const QString& value)
{
    const QFileInfo info(path_);
    if (info.isDir() || !QDir().mkpath(info.absolutePath()))
        return false;

    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return false;

    QFile current(path_);
    if (current.exists() && !current.open(QIODevice::ReadOnly))
        return false;  // rewriting blind would drop the other keys
    ini::Lines lines = ini::Split(current.isOpen() ? current.readAll() : QByteArray());
    current.close();
    ini::SetValue(lines, kSection, key.toUtf8(), value);

    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(ini::Join(lines));
    return out.commit();
}

}  // namespace vs
