/*
 * Maps namespace names and element prefixes to vocabularies. NamespaceScope keeps a stack of
 * vocabularies for each prefix and one list of prefixes in the order declared, and declare() and
 * undo() must change both together. A caller takes mark(), declares, resolves names, then undoes
 * back to that mark.
 */
#include "feed/read/namespaces.h"

namespace vs {

namespace {

// Namespace names without their scheme and trailing '/', in lower case.
const std::pair<const char16_t*, Vocabulary> kKnown[] = {
    {u"my.netscape.com/rdf/simple/0.9", Vocabulary::Feed},   // RSS 0.90
    {u"purl.org/rss/1.0", Vocabulary::Feed},                 // RSS 1.0
    {u"backend.userland.com/rss2", Vocabulary::Feed},        // RSS 2.0, as some declare it
    {u"blogs.law.harvard.edu/tech/rss", Vocabulary::Feed},   // the same, later
    {u"www.w3.org/2005/atom", Vocabulary::Feed},             // Atom 1.0
    {u"purl.org/atom/ns#", Vocabulary::Feed},                // Atom 0.3
    {u"purl.org/dc/elements/1.1", Vocabulary::DublinCore},
    {u"purl.org/dc/terms", Vocabulary::DcTerms},
    {u"purl.org/rss/1.0/modules/content", Vocabulary::Content},
    {u"search.yahoo.com/mrss", Vocabulary::Media},
    {u"tools.search.yahoo.com/mrss", Vocabulary::Media},
    {u"video.search.yahoo.com/mrss", Vocabulary::Media},
    {u"www.itunes.com/dtds/podcast-1.0.dtd", Vocabulary::Itunes},
};

// The prefixes feeds use for them, for a prefix used but never declared.
const std::pair<const char16_t*, Vocabulary> kUsualPrefixes[] = {
    {u"dc", Vocabulary::DublinCore}, {u"dcterms", Vocabulary::DcTerms}, {u"content", Vocabulary::Content},
    {u"media", Vocabulary::Media},   {u"itunes", Vocabulary::Itunes},   {u"atom", Vocabulary::Feed},
    {u"rss", Vocabulary::Feed},
};

}  // namespace

Vocabulary VocabularyOf(QStringView uri)
{
    uri = uri.trimmed();
    for (const QStringView scheme : {QStringView(u"http://"), QStringView(u"https://")})
        if (uri.startsWith(scheme, Qt::CaseInsensitive))
            uri = uri.sliced(scheme.size());
    while (uri.endsWith(u'/'))
        uri.chop(1);
    for (const auto& [name, vocabulary] : kKnown)
        if (uri.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return vocabulary;
    return Vocabulary::Other;
}

void NamespaceScope::declare(QStringView prefix, QStringView uri)
{
    // xmlns="" takes the default namespace away, and reads as Other: no
    // namespace, like one the reader does not know, is the feed's own.
    const QString key = prefix.toString();
    byPrefix_[key].append(VocabularyOf(uri));
    declared_.append(key);
}

void NamespaceScope::undo(int mark)
{
    while (declared_.size() > mark) {
        const auto it = byPrefix_.find(declared_.takeLast());
        it->removeLast();
        // An emptied list must go, as resolve() takes a key it finds for a declaration in force
        // and calls last() on its list; without the key, the prefix falls back to inherited_.
        if (it->isEmpty())
            byPrefix_.erase(it);
    }
}

Vocabulary NamespaceScope::resolve(QStringView qualifiedName, QStringView& local) const
{
    const qsizetype colon = qualifiedName.indexOf(u':');
    local = colon < 0 ? qualifiedName : qualifiedName.sliced(colon + 1);
    // "media:content" gives prefix "media" and local "content"; a name without a colon looks up
    // the empty key, where declare() puts the default namespace.
    const QString prefix = colon < 0 ? QString() : qualifiedName.first(colon).toString();
    const auto declared = byPrefix_.constFind(prefix);
    // The header's declarations count only when the item has none for this prefix, so an inner one
    // hides them even when it is Other.
    const auto inherited = declared == byPrefix_.cend() ? inherited_.constFind(prefix) : inherited_.cend();
    if (declared != byPrefix_.cend() || inherited != inherited_.cend()) {
        const Vocabulary v = declared != byPrefix_.cend() ? declared->last() : *inherited;
        // Only unprefixed names turn Other into Feed; a prefix declared for an unknown namespace
        // stays Other, even a usual one such as "dc".
        return colon < 0 && v == Vocabulary::Other ? Vocabulary::Feed : v;
    }
    if (colon < 0)
        return Vocabulary::Feed;
    for (const auto& [usual, vocabulary] : kUsualPrefixes)
        if (prefix == QStringView(usual))
            return vocabulary;
    return Vocabulary::Other;
}

}  // namespace vs
