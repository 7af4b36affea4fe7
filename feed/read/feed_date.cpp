#include "feed/read/feed_date.h"

#include "feed/read/item_xml.h"

#include <QDate>
#include <QRegularExpression>

#include <optional>

namespace vs {

namespace {

const char16_t* const kMonths[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                   u"July",    u"August",   u"September", u"October", u"November", u"December"};
const char16_t* const kDays[] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};

// Zones by name, as feeds write them, in minutes east of UTC. GMT keeps its
// name, as the portal's dates show it.
const std::pair<const char16_t*, int> kZones[] = {
    {u"UT", 0},       {u"UTC", 0},      {u"Z", 0},        {u"EST", -5 * 60}, {u"EDT", -4 * 60}, {u"CST", -6 * 60},
    {u"CDT", -5 * 60}, {u"MST", -7 * 60}, {u"MDT", -6 * 60}, {u"PST", -8 * 60}, {u"PDT", -7 * 60}, {u"CET", 60},
    {u"CEST", 120},
};

constexpr int kGmt = 1 << 20;  // the zone written as GMT

struct Moment {
    QDate date;
    int hour = -1, minute = 0, second = 0;  // hour -1: a date alone
    std::optional<int> zone;                // minutes east of UTC, or kGmt
};

bool isDigits(QStringView t, qsizetype from, qsizetype n)
{
    for (qsizetype i = from; i < from + n; ++i)
        if (i >= t.size() || !t[i].isDigit() || t[i].unicode() > u'9')
            return false;
    return true;
}

// "Tue, 14 Oct 2008 10:00:00 +0200" or "... GMT", spaces around aside.
bool isCanonical(QStringView t)
{
    t = t.trimmed();
    if (t.size() != 29 && t.size() != 31)
        return false;
    const auto at = [&t](qsizetype i, char16_t c) { return t[i] == QChar(c); };
    if (!at(3, u',') || !at(4, u' ') || !at(7, u' ') || !at(11, u' ') || !at(16, u' ') || !at(19, u':')
        || !at(22, u':') || !at(25, u' ') || !isDigits(t, 5, 2) || !isDigits(t, 12, 4) || !isDigits(t, 17, 2)
        || !isDigits(t, 20, 2) || !isDigits(t, 23, 2))
        return false;
    const auto named = [&t](qsizetype from, const char16_t* const* names, int count) {
        for (int i = 0; i < count; ++i)
            if (t.sliced(from, 3) == QStringView(names[i]).first(3))
                return true;
        return false;
    };
    if (!named(0, kDays, 7) || !named(8, kMonths, 12))
        return false;
    const QStringView zone = t.sliced(26);
    return zone == u"GMT" || ((zone[0] == u'+' || zone[0] == u'-') && isDigits(zone, 1, 4));
}

// +hhmm, -hhmm, +hh:mm, +hh; minutes east of UTC.
std::optional<int> numericZone(QStringView z)
{
    if (z.size() < 3 || (z[0] != u'+' && z[0] != u'-') || !isDigits(z, 1, 2))
        return std::nullopt;
    QStringView rest = z.sliced(3);
    if (rest.startsWith(u':'))
        rest = rest.sliced(1);
    if (!rest.isEmpty() && (rest.size() != 2 || !isDigits(rest, 0, 2)))
        return std::nullopt;
    const int hours = z.sliced(1, 2).toInt();
    const int minutes = rest.isEmpty() ? 0 : rest.toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return (z[0] == u'-' ? -1 : 1) * (hours * 60 + minutes);
}

std::optional<int> zoneOf(QStringView z)
{
    if (const auto n = numericZone(z))
        return n;
    if (z.compare(u"GMT", Qt::CaseInsensitive) == 0)
        return kGmt;
    for (const auto& [name, minutes] : kZones)
        if (z.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return minutes;
    // The military letters: A to M (no J) east, N to Y west, an hour each.
    if (z.size() == 1 && z[0].isLetter() && z[0].unicode() < 128) {
        const char16_t c = z[0].toUpper().unicode();
        if (c >= u'A' && c <= u'I')
            return (c - u'A' + 1) * 60;
        if (c >= u'K' && c <= u'M')
            return (c - u'K' + 10) * 60;
        if (c >= u'N' && c <= u'Y')
            return -(c - u'N' + 1) * 60;
    }
    return std::nullopt;
}

int monthOf(QStringView word)
{
    if (word.endsWith(u'.'))
        word.chop(1);
    if (word.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QStringView full(kMonths[m]);
        // "Oct", "October", "Sept": the name or a start of it, three letters at least.
        if (word.size() <= full.size() && full.first(word.size()).compare(word, Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

bool isLetters(QStringView t)
{
    for (const QChar c : t)
        if (!c.isLetter())
            return false;
    return !t.isEmpty();
}

// H:MM or HH:MM:SS.
bool readTime(QStringView t, Moment& m)
{
    const QList<QStringView> parts = t.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    for (const QStringView p : parts)
        if (p.isEmpty() || p.size() > 2 || !isDigits(p, 0, p.size()))
            return false;
    m.hour = parts[0].toInt();
    m.minute = parts[1].toInt();
    m.second = parts.size() == 3 ? parts[2].toInt() : 0;
    return m.hour <= 23 && m.minute <= 59 && m.second <= 60;
}

std::optional<Moment> readRfc822(QStringView t)
{
    // A trailing comment such as "(CEST)" says nothing the zone does not.
    if (t.endsWith(u')')) {
        const qsizetype open = t.lastIndexOf(u'(');
        if (open < 0)
            return std::nullopt;
        t = t.first(open).trimmed();
    }
    QList<QStringView> words;
    for (const QStringView w : t.split(u' ', Qt::SkipEmptyParts))
        for (const QStringView part : w.split(u',', Qt::SkipEmptyParts))
            words << part;
    qsizetype i = 0;
    if (i < words.size() && isLetters(words[i].endsWith(u'.') ? words[i].chopped(1) : words[i]))
        ++i;  // the day's name, right or wrong: the date says which day it is
    if (words.size() - i < 4 || words[i].size() > 2 || !isDigits(words[i], 0, words[i].size()))
        return std::nullopt;
    const int day = words[i].toInt();
    const int month = monthOf(words[i + 1]);
    const QStringView y = words[i + 2];
    if (month == 0 || (y.size() != 2 && y.size() != 4) || !isDigits(y, 0, y.size()))
        return std::nullopt;
    int year = y.toInt();
    if (y.size() == 2)
        year += year < 50 ? 2000 : 1900;
    Moment m;
    m.date = QDate(year, month, day);
    if (!m.date.isValid() || !readTime(words[i + 3], m))
        return std::nullopt;
    i += 4;
    if (i < words.size()) {
        m.zone = zoneOf(words[i]);
        if (!m.zone || ++i < words.size())
            return std::nullopt;
    }
    return m;
}

std::optional<Moment> readIso8601(QStringView t)
{
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[Tt ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?)?\\s*"
        "(Z|z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const QRegularExpressionMatch match = iso.match(t.toString());
    if (!match.hasMatch())
        return std::nullopt;
    Moment m;
    m.date = QDate(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    if (!m.date.isValid())
        return std::nullopt;
    if (!match.hasCaptured(4))
        return m;  // a date alone: nothing can be said of its zone either
    m.hour = match.capturedView(4).toInt();
    m.minute = match.capturedView(5).toInt();
    m.second = match.hasCaptured(6) ? match.capturedView(6).toInt() : 0;
    if (m.hour > 23 || m.minute > 59 || m.second > 60)
        return std::nullopt;
    if (match.hasCaptured(7)) {
        const QStringView zone = match.capturedView(7);
        m.zone = zone.compare(u"Z", Qt::CaseInsensitive) == 0 ? std::optional<int>(0) : numericZone(zone);
        if (!m.zone)
            return std::nullopt;
    }
    return m;
}

QString formatted(const Moment& m)
{
    QString out = QStringLiteral("%1, %2 %3 %4")
                      .arg(QStringView(kDays[m.date.dayOfWeek() - 1]))
                      .arg(m.date.day(), 2, 10, QLatin1Char('0'))
                      .arg(QStringView(kMonths[m.date.month() - 1]).first(3))
                      .arg(m.date.year(), 4, 10, QLatin1Char('0'));
    if (m.hour < 0)
        return out;
    out += QStringLiteral(" %1:%2:%3")
               .arg(m.hour, 2, 10, QLatin1Char('0'))
               .arg(m.minute, 2, 10, QLatin1Char('0'))
               .arg(m.second, 2, 10, QLatin1Char('0'));
    if (!m.zone)
        return out;
    if (*m.zone == kGmt)
        return out + QStringLiteral(" GMT");
    const int minutes = qAbs(*m.zone);
    return out + QStringLiteral(" %1%2%3")
                     .arg(QChar(*m.zone < 0 ? u'-' : u'+'))
                     .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                     .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString NormalisedDate(const QString& date)
{
    if (isCanonical(date))
        return date;
    // As written, a date may sit in CDATA or hold a character reference.
    const QString plain = date.contains(u'&') || date.contains(u'<') ? UnescapedXml(date) : date;
    const QString t = plain.simplified();
    if (t.isEmpty())
        return date;
    const bool iso = t.size() >= 10 && isDigits(t, 0, 4) && t[4] == u'-';
    const std::optional<Moment> m = iso ? readIso8601(t) : readRfc822(t);
    return m ? formatted(*m) : date;
}

}  // namespace vs
