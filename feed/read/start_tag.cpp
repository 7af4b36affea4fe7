#include "feed/read/start_tag.h"

namespace vs {

QString RawAttribute(QStringView tag, QLatin1StringView name, Qt::CaseSensitivity cs)
{
    qsizetype from = 0;
    while ((from = tag.indexOf(name, from, cs)) >= 0) {
        const qsizetype nameEnd = from + name.size();
        const bool startsName = from > 0 && tag[from - 1].isSpace();
        qsizetype i = nameEnd;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        from = nameEnd;
        if (!startsName || i >= tag.size() || tag[i] != u'=')
            continue;
        ++i;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size())
            return {};
        const QChar quote = tag[i];
        if (quote != u'"' && quote != u'\'') {
            // Unquoted, as HTML reads it: up to a space or the tag's end, so
            // an address keeps its slashes; a "/>" still ends the tag.
            qsizetype end = i;
            while (end < tag.size() && !tag[end].isSpace() && tag[end] != u'>'
                   && !(tag[end] == u'/' && (end + 1 == tag.size() || tag[end + 1] == u'>')))
                ++end;
            return tag.sliced(i, end - i).toString();
        }
        const qsizetype close = tag.indexOf(quote, i + 1);
        return close < 0 ? QString() : tag.sliced(i + 1, close - i - 1).toString();
    }
    return {};
}

}  // namespace vs
