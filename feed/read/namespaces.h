#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

namespace vs {

// The vocabularies whose elements the reader knows, each by its namespace.
// Feed: RSS 0.9x, 1.0 and 2.0 and Atom 0.3 and 1.0, whose element names do
// not clash (title, link, description, pubDate, summary, content, ...).
enum class Vocabulary : quint8 { Other, Feed, DublinCore, DcTerms, Content, Media, Itunes };

// The vocabulary of a namespace name, compared as feeds write it wrong:
// letter case, http or https and a trailing '/' aside.
Vocabulary VocabularyOf(QStringView uri);

// Declarations in scope where an item starts: each prefix ("" for the
// default namespace) with the vocabulary of its innermost declaration. Read
// once from the header and shared by every item, never copied.
using Namespaces = QHash<QString, Vocabulary>;

// Qualified names to vocabularies as the elements of an item come and go.
// Unlike the XML reader's own namespace processing it never fails: a prefix
// nobody declared is read by its usual name (dc, content, media, itunes,
// atom), and unprefixed elements in a namespace the reader does not know
// are read as the feed's own, as many feeds declare a namespace of their
// own making on the root.
class NamespaceScope {
public:
    explicit NamespaceScope(const Namespaces& inherited = {}) : inherited_(inherited) {}

    // Where undo() comes back to.
    int mark() const { return int(declared_.size()); }
    void declare(QStringView prefix, QStringView uri);
    void undo(int mark);

    // The vocabulary of an element's qualified name; `local` gets its local name.
    Vocabulary resolve(QStringView qualifiedName, QStringView& local) const;

private:
    Namespaces inherited_;
    QHash<QString, QList<Vocabulary>> byPrefix_;  // declared inside the item
    QList<QString> declared_;  // every prefix declared inside the item, in order
};

}  // namespace vs
