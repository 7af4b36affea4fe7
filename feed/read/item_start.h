#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace vs {

// What starts at a '<' of a feed: the portal's own "<item>", the start tag
// of an item or entry the saver marks (attributes, a prefix of any name:
// <item rdf:about=...>, <atom:entry>, <rss:item>), or neither.
enum class ItemStart { None, Marked, Unmarked };

namespace item_start_detail {

inline char16_t UnitAt(QStringView text, qsizetype i) { return text[i].unicode(); }
inline char16_t UnitAt(QByteArrayView text, qsizetype i) { return char16_t(static_cast<unsigned char>(text[i])); }

// XML's white space, as a start tag may put it after its name.
inline bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The ASCII characters of an XML name; a prefix of any other is not looked for.
inline bool IsNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-'
        || c == u'.';
}

template <typename View>
bool HasAt(View text, qsizetype at, const char* word)
{
    for (qsizetype i = 0; word[i]; ++i)
        if (at + i >= text.size() || UnitAt(text, at + i) != char16_t(word[i]))
            return false;
    return true;
}

}  // namespace item_start_detail

// Looks only at the tag's name: the prefix, if any, is walked once from the
// '<', so a pass that asks at every '<' stays linear.
template <typename View>
ItemStart ItemStartAt(View text, qsizetype at)
{
    using namespace item_start_detail;
    qsizetype name = at + 1;
    qsizetype i = name;
    while (i < text.size() && IsNameChar(UnitAt(text, i)))
        ++i;
    const bool prefixed = i > name && i < text.size() && UnitAt(text, i) == u':';
    if (prefixed)
        name = i + 1;
    qsizetype end = -1;
    if (HasAt(text, name, "item"))
        end = name + 4;
    else if (HasAt(text, name, "entry"))
        end = name + 5;
    if (end < 0 || end >= text.size())
        return ItemStart::None;
    const char16_t next = UnitAt(text, end);
    if (next == u'>')
        return !prefixed && end == at + 5 ? ItemStart::Marked : ItemStart::Unmarked;
    return IsSpace(next) || next == u'/' ? ItemStart::Unmarked : ItemStart::None;
}

}  // namespace vs
