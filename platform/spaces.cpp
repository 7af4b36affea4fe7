/*
 * Moves two indexes inward past the spaces and copies what lies between; all-space text comes out
 * empty.
 */
#include "platform/spaces.h"

namespace vs {

QString TrimSpaces(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

}  // namespace vs
