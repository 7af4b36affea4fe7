#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace vs {

// Values of SaverState::RunMode.
inline constexpr qint16 kRunConfigure = 1;
inline constexpr qint16 kRunFullScreen = 2;
inline constexpr qint16 kRunPreview = 3;

// The command line as the host passes it: the arguments after the program's
// own path joined by single spaces, so "/p 4711" and "/p4711" both arrive.
QString CommandLineFromArguments(const QStringList& arguments);

// The switch is the first two characters of the trimmed, upper-cased line:
// "/C" configures, "/P" previews, everything else runs full screen.
qint16 RunModeFromCommandLine(const QString& commandLine);

// The run of digits that ends the trimmed text, leading zeros allowed;
// nullopt when the text ends without a digit or the number does not fit
// a signed 32-bit integer.
std::optional<qint32> TrailingNumber(const QString& text);

}  // namespace vs
