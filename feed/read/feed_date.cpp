#include "feed/read/feed_date.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace vs {

const std::array<DateName, 9> kSloveneDateNames = {{
    {u"Mon,", u"Ponedeljek,"}, {u"Tue,", u"Torek,"}, {u"Wed,", u"Sreda,"},
    {u"Thu,", u"\u010Cetrtek,"}, {u"Fri,", u"Petek,"}, {u"Sat,", u"Sobota,"},
    {u"Sun,", u"Nedelja,"}, {u"Aug", u"Avg"}, {u"Oct", u"Okt"},
}};

namespace {

const char16_t* const kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const char16_t* const kDays[] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};

// Zones by name, as feeds write them, in minutes east of UTC.
const std::pair<const char16_t*, int> kZones[] = {
    {u"GMT", 0},      {u"UT", 0},       {u"UTC", 0},      {u"Z", 0},         {u"EST", -5 * 60}, {u"EDT", -4 * 60},
    {u"CST", -6 * 60}, {u"CDT", -5 * 60}, {u"MST", -7 * 60}, {u"MDT", -6 * 60}, {u"PST", -8 * 60}, {u"PDT", -7 * 60},
    {u"CET", 60},     {u"CEST", 120},
};

struct Moment {
    QDate date;
    int hour = -1, minute = 0, second = 0;  // hour -1: a date alone
    std::optional<int> zone;                // minutes east of UTC
};

bool isDigits(QStringView t, qsizetype from, qsizetype n)
{
    for (qsizetype i = from; i < from + n; ++i)
        if (i >= t.size() || !t[i].isDigit() || t[i].unicode() > u'9')
            return false;
    return true;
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
    for (const auto& [name, minutes] : kZones)
        if (z.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return minutes;
    // The military letters as the military uses them: A to M (no J) east,
    // N to Y west, an hour each. (RFC 822 printed the signs the other way
    // round; its successors gave up on the letters.)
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

// The languages whose month names feeds write in place of RFC 822's
// English ones, in the order that settles a name meaning two months:
// "listopad" is November in Czech and Polish but October in Croatian, the
// neighbour's, which comes first.
const std::pair<QLocale::Language, QLocale::Script> kMonthLanguages[] = {
    {QLocale::English, QLocale::AnyScript},      {QLocale::Portuguese, QLocale::AnyScript},
    {QLocale::Spanish, QLocale::AnyScript},      {QLocale::French, QLocale::AnyScript},
    {QLocale::German, QLocale::AnyScript},       {QLocale::Italian, QLocale::AnyScript},
    {QLocale::Dutch, QLocale::AnyScript},        {QLocale::Slovenian, QLocale::AnyScript},
    {QLocale::Croatian, QLocale::AnyScript},     {QLocale::Bosnian, QLocale::LatinScript},
    {QLocale::Serbian, QLocale::LatinScript},    {QLocale::Serbian, QLocale::CyrillicScript},
    {QLocale::Macedonian, QLocale::AnyScript},   {QLocale::Bulgarian, QLocale::AnyScript},
    {QLocale::Russian, QLocale::AnyScript},      {QLocale::Ukrainian, QLocale::AnyScript},
    {QLocale::Belarusian, QLocale::AnyScript},   {QLocale::Czech, QLocale::AnyScript},
    {QLocale::Slovak, QLocale::AnyScript},       {QLocale::Polish, QLocale::AnyScript},
    {QLocale::UpperSorbian, QLocale::AnyScript}, {QLocale::LowerSorbian, QLocale::AnyScript},
};

QString folded(QStringView word)
{
    if (word.endsWith(u'.'))
        word.chop(1);
    return word.toString().toCaseFolded();
}

// Every month name of those languages, from the locale data Qt carries:
// long and short, as a date writes them and as they stand alone (Slavic
// dates write the genitive: "ledna", "января").
struct MonthNames {
    QHash<QString, int> exact;                   // a name, folded: its month
    QList<std::array<QStringList, 12>> longNames;  // per language, per month: its long names, folded

    MonthNames()
    {
        for (const auto& [language, script] : kMonthLanguages) {
            const QLocale locale(language, script, QLocale::AnyTerritory);
            std::array<QStringList, 12> names;
            for (int m = 1; m <= 12; ++m) {
                names[m - 1] = {folded(locale.monthName(m)), folded(locale.standaloneMonthName(m))};
                for (const QString& name :
                     {names[m - 1][0], names[m - 1][1], folded(locale.monthName(m, QLocale::ShortFormat)),
                      folded(locale.standaloneMonthName(m, QLocale::ShortFormat))})
                    exact.insert(name, exact.value(name, m));  // the first language keeps a name
            }
            longNames.append(names);
        }
    }

    // A whole name, else a start of three letters at least of one long name
    // ("Sept", "Okto"), taken from the first language where it starts just one month.
    int of(QStringView word) const
    {
        const QString w = folded(word);
        if (const int m = exact.value(w))
            return m;
        if (w.size() < 3)
            return 0;
        for (const auto& names : longNames) {
            int found = 0;
            for (int m = 1; m <= 12; ++m)
                for (const QString& name : names[m - 1])
                    if (name.startsWith(w) && found != m)
                        found = found ? -1 : m;
            if (found > 0)
                return found;
        }
        return 0;
    }
};

int monthOf(QStringView word)
{
    static const MonthNames names;
    if (const int m = names.of(word))
        return m;
    // The card's own Slovene abbreviations, given to every date as written,
    // reach into other languages' names: "Octubre" is read as "Oktubre".
    for (const auto& [written, slovene] : {std::pair{u"Aug", u"Avg"}, std::pair{u"Oct", u"Okt"}})
        if (word.startsWith(QStringView(slovene)) && word.size() > 3)
            return names.of(QStringView(written).toString() + word.sliced(3).toString());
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
        ++i;  // the day's name, in any language, right or wrong: the date says which day it is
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

// The same moment on the user's clock, with the offset the clock had then.
Moment inLocalTime(const Moment& m)
{
    if (m.hour < 0 || !m.zone)
        return m;
    // A leap second is shown as the second before it: the clock has no 60.
    const QDateTime written(m.date, QTime(m.hour, m.minute, std::min(m.second, 59)), QTimeZone(*m.zone * 60));
    const QDateTime local = written.toLocalTime();
    if (!local.isValid())
        return m;
    const QTime time = local.time();
    return {local.date(), time.hour(), time.minute(), time.second(), local.offsetFromUtc() / 60};
}

// RFC 822 with English names, as the portal writes its dates.
QString formatted(const Moment& m)
{
    QString out = QStringLiteral("%1, %2 %3 %4")
                      .arg(QStringView(kDays[m.date.dayOfWeek() - 1]))
                      .arg(m.date.day(), 2, 10, QLatin1Char('0'))
                      .arg(QStringView(kMonths[m.date.month() - 1]))
                      .arg(m.date.year(), 4, 10, QLatin1Char('0'));
    if (m.hour < 0)
        return out;
    out += QStringLiteral(" %1:%2:%3")
               .arg(m.hour, 2, 10, QLatin1Char('0'))
               .arg(m.minute, 2, 10, QLatin1Char('0'))
               .arg(m.second, 2, 10, QLatin1Char('0'));
    if (!m.zone)
        return out;
    const int minutes = qAbs(*m.zone);
    return out + QStringLiteral(" %1%2%3")
                     .arg(QChar(*m.zone < 0 ? u'-' : u'+'))
                     .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                     .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString CardDate(const QString& date)
{
    const QString t = date.simplified();
    if (t.isEmpty())
        return date;
    const bool iso = t.size() >= 10 && isDigits(t, 0, 4) && t[4] == u'-';
    const std::optional<Moment> m = iso ? readIso8601(t) : readRfc822(t);
    if (!m)
        return date;
    QString shown = formatted(inLocalTime(*m));
    for (const auto& [written, slovene] : kSloveneDateNames)
        shown.replace(QString::fromUtf16(written), QString::fromUtf16(slovene));
    return shown;
}

}  // namespace vs
