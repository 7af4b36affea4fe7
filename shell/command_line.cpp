/*
 * Turns the program's arguments into a run mode and, for previews, a window number. The arguments
 * are joined into one line, whose first two characters choose the mode. Only when they choose full
 * screen is a host window looked for, first in the options, then in the environment value; finding
 * one turns the run into a preview. Numbers that fail to parse come back as nullopt, not as 0.
 */
#include "shell/command_line.h"

#include "feed/read/news_record.h"

#include <QRegularExpression>
#include <limits>

namespace vs {

namespace {

RunMode switchMode(const QString& line)
{
    // Two characters are enough, so "/p4711" and "/configure" match as "/P" and "/C".
    const QString sw = TrimSpaces(line).toUpper().left(2);
    if (sw == QLatin1String("/C"))
        return RunMode::Configure;
    if (sw == QLatin1String("/P"))
        return RunMode::Preview;
    return RunMode::FullScreen;
}

// Strict digits only: no sign, no octal reading of a leading zero.
std::optional<qint64> digitsValue(QStringView digits, int base, int maxDigits)
{
    // The length cap also keeps the sum below from overflowing: ten decimal digits stay far under
    // the qint64 limit.
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        // isDigit also accepts digits of other scripts, hence the ASCII bound.
        const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                    : (base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                        ? c.toLower().unicode() - 'a' + 10
                        : -1;
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
    }
    return value;
}

bool isWindowOption(const QString& word)
{
    return word == QLatin1String("-window-id") || word == QLatin1String("--window-id");
}

std::optional<qint64> windowFromArguments(const QString& line)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = line.split(spaces, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        // The first option found decides: "--window-id=0x1A" gives 26, while a malformed number
        // ends the search with nullopt, and the caller then turns to the environment.
        if (eq > 0 && isWindowOption(word.left(eq)))
            return ParseWindowNumber(word.mid(eq + 1));
        if (isWindowOption(word))
            return i + 1 < words.size() ? ParseWindowNumber(words.at(i + 1)) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& environmentWindow)
{
    const QString line = arguments.mid(1).join(QLatin1Char(' '));
    CommandLine parsed;
    parsed.mode = switchMode(line);
    if (parsed.mode == RunMode::Preview) {
        parsed.previewWindow = TrailingNumber(line);
    } else if (parsed.mode == RunMode::FullScreen) {
        parsed.hostWindow = windowFromArguments(line);
        if (!parsed.hostWindow)
            parsed.hostWindow = ParseWindowNumber(environmentWindow);
        // previewWindow stays empty on this path; hostWindow carries the number.
        if (parsed.hostWindow)
            parsed.mode = RunMode::Preview;
    }
    return parsed;
}

CommandLine ParseCommandLine(const QStringList& arguments)
{
    return ParseCommandLine(arguments, qEnvironmentVariable("XSCREENSAVER_WINDOW"));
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
        // Checked after each digit, so value cannot outgrow qint64 however long the run is;
        // 2147483648 gives nullopt.
        if (value > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return static_cast<qint32>(value);
}

std::optional<qint64> ParseWindowNumber(const QString& text)
{
    const QString t = text.trimmed();
    std::optional<qint64> value;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = digitsValue(QStringView(t).mid(2), 16, 8);
    else
        value = digitsValue(QStringView(t), 10, 10);
    // Ten decimal digits can exceed 32 bits: 4294967295 passes, 4294967296 is refused.
    if (!value || *value <= 0 || *value > 0xFFFFFFFFLL)
        return std::nullopt;
    return value;
}

}  // namespace vs
