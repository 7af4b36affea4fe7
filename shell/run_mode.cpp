/*
 * Reads the run mode and a trailing window number from the host's command line, joined into one
 * text first. The functions keep no state.
 */
#include "shell/run_mode.h"

#include "feed/news_record.h"

#include <limits>

namespace vs {

QString CommandLineFromArguments(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

qint16 RunModeFromCommandLine(const QString& commandLine)
{
    // "/c:123" becomes "/C"; an empty line matches neither switch and runs full screen.
    const QString sw = TrimSpaces(commandLine).toUpper().left(2);
    if (sw == QLatin1String("/C"))
        return kRunConfigure;
    if (sw == QLatin1String("/P"))
        return kRunPreview;
    return kRunFullScreen;
}

std::optional<qint32> TrailingNumber(const QString& text)
{
    const QString t = TrimSpaces(text);
    qsizetype start = t.size();
    while (start > 0 && t.at(start - 1).unicode() >= '0' && t.at(start - 1).unicode() <= '9')
        --start;
    if (start == t.size())
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = start; i < t.size(); ++i) {
        value = value * 10 + (t.at(i).unicode() - '0');
        // Checked per digit, before value can outgrow qint64: 2147483647 passes, 2147483648 gives
        // nullopt.
        if (value > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return static_cast<qint32>(value);
}

}  // namespace vs
