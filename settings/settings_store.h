#pragma once

#include <QString>

namespace vs {

// The per-user settings file shared by vitrasol and vitrasolset: one INI
// file, section [Nastavitve], every value a text.
//
// Values are written bare when that reads back unchanged, otherwise in double
// quotes with \" \\ \t \n \r escapes. A bare value is taken verbatim, so a
// hand-written 2,5 stays the text "2,5". Every other line of the file is kept
// byte for byte.
class SettingsStore {
public:
    explicit SettingsStore(QString path = DefaultPath());

    // The stored text, even when empty; defaultText only when the key is missing
    // or the file cannot be read.
    QString read(const QString& key, const QString& defaultText) const;
    // Whether the key is in the file, even with an empty value.
    bool contains(const QString& key) const;
    // Replaces this one key under an exclusive lock and swaps the file in
    // atomically. False when the file or its folder cannot be written; what was
    // stored before then stays as it was.
    bool write(const QString& key, const QString& value);

    const QString& path() const { return path_; }

    // $XDG_CONFIG_HOME/Zelmora.ini, ~/.config/Zelmora.ini when that is unset or empty.
    static QString DefaultPath();

private:
    QString path_;
};

}  // namespace vs
