#include "shell/host_window.h"

#include "display/main_frm.h"
#include "platform/native_window.h"
#include "shell/saver_session.h"

#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace vs {

namespace {

// Strict digits only: no sign, no octal reading of a leading zero.
std::optional<qint64> digitsValue(QStringView digits, int base, int maxDigits)
{
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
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

std::optional<qint64> windowFromArguments(const QString& commandLine)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = commandLine.split(spaces, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        if (eq > 0 && isWindowOption(word.left(eq)))
            return ParseWindowNumber(word.mid(eq + 1));
        if (isWindowOption(word))
            return i + 1 < words.size() ? ParseWindowNumber(words.at(i + 1)) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<qint64> ParseWindowNumber(const QString& text)
{
    const QString t = text.trimmed();
    std::optional<qint64> value;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = digitsValue(QStringView(t).mid(2), 16, 8);
    else
        value = digitsValue(QStringView(t), 10, 10);
    if (!value || *value <= 0 || *value > 0xFFFFFFFFLL)
        return std::nullopt;
    return value;
}

std::optional<qint64> HostWindowRequest(const QString& commandLine, const QString& environmentWindow)
{
    if (const std::optional<qint64> passed = windowFromArguments(commandLine))
        return passed;
    return ParseWindowNumber(environmentWindow);
}

std::optional<qint64> HostWindowRequest(const QString& commandLine)
{
    return HostWindowRequest(commandLine, qEnvironmentVariable("XSCREENSAVER_WINDOW"));
}

HostSizeFollower::HostSizeFollower(QWidget& window, qint64 hostWindow, QObject* parent)
    : QObject(parent), window_(window), host_(hostWindow)
{
    // Polled on the event loop: the host's events go to its own client, not to us.
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &HostSizeFollower::poll);
    timer_.start();
}

void HostSizeFollower::poll()
{
    const std::optional<QSize> size = native::clientSize(host_);
    if (size && !size->isEmpty() && *size != window_.size())
        window_.setGeometry(QRect(QPoint(0, 0), *size));
}

std::unique_ptr<SaverSession> StartHosted(qint64 hostWindow, SaverState& state, const Platform& platform)
{
    const std::optional<QSize> size = native::clientSize(hostWindow);
    if (!size)
        return nullptr;
    auto session = std::make_unique<SaverSession>(state, platform);
    session->startPreview(hostWindow, *size);
    new HostSizeFollower(session->mainFrm(), hostWindow, session.get());
    return session;
}

}  // namespace vs
