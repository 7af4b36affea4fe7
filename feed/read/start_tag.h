#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace vs {

// The value of one attribute in a start tag as written, in either quotes or
// none; empty when the tag has no such attribute. Looks only inside `tag`.
QString RawAttribute(QStringView tag, QLatin1StringView name, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Calls declare(prefix, namespace name) for each namespace declaration of a
// start tag as written ("xmlns" gives the empty prefix); one pass over the tag.
template <typename Declare>
void ForEachNamespaceDeclaration(QStringView tag, Declare declare)
{
    for (qsizetype from = 0, at; (at = tag.indexOf(u"xmlns", from)) >= 0;) {
        from = at + 5;
        if (at == 0 || !tag[at - 1].isSpace())
            continue;
        qsizetype i = from;
        QStringView prefix;
        if (i < tag.size() && tag[i] == u':') {
            qsizetype end = i + 1;
            while (end < tag.size() && !tag[end].isSpace() && tag[end] != u'=' && tag[end] != u'>' && tag[end] != u'/')
                ++end;
            prefix = tag.sliced(i + 1, end - i - 1);
            i = end;
        }
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || tag[i] != u'=')
            continue;
        ++i;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || (tag[i] != u'"' && tag[i] != u'\''))
            continue;
        const qsizetype close = tag.indexOf(tag[i], i + 1);
        if (close < 0)
            return;
        declare(prefix, tag.sliced(i + 1, close - i - 1));
        from = close + 1;
    }
}

}  // namespace vs
