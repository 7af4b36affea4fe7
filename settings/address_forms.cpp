/*
 * Turns a typed feed address into the URLs to try and into a key for comparing addresses.
 * FeedAddressForms strips a "feed:" prefix, finds out whether a scheme remains and guesses https,
 * then http, if not. FeedAddressKey starts from its first form, so both accept the same input.
 */
#include "settings/address_forms.h"

#include <QRegularExpression>
#include <QUrl>

namespace vs {

namespace {

// A scheme as RFC 3986 writes it, and what follows its colon. "host:8080/x"
// matches too; the port tells it apart.
bool hasScheme(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // The digits must reach the end or a "/", "?" or "#": "host:8080/x" leaves "8080/x", a port,
    // but "mailto:1a" leaves "1a", so "mailto" stays a scheme.
    static const QRegularExpression port(QStringLiteral("^[0-9]+([/?#].*)?$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = scheme.match(text);
    return m.hasMatch() && !port.match(m.captured(1)).hasMatch();
}

bool isWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

AddressForms FeedAddressForms(const QString& typed)
{
    QString text = typed.trimmed();
    bool schemeGiven = true;
    if (text.startsWith(QLatin1String("feed:"), Qt::CaseInsensitive)) {
        text = text.mid(5);
        schemeGiven = !text.startsWith(QLatin1String("//"));
    } else {
        schemeGiven = hasScheme(text);
    }
    AddressForms forms;
    if (schemeGiven) {
        forms.first = text;
    } else {
        if (text.startsWith(QLatin1String("//")))
            text = text.mid(2);
        forms = {QStringLiteral("https://") + text, QStringLiteral("http://") + text};
    }
    if (!isWebAddress(forms.first))
        return {};
    return forms;
}

QString FeedAddressKey(const QString& typed)
{
    const AddressForms forms = FeedAddressForms(typed);
    if (forms.isEmpty())
        return {};
    QUrl url = QUrl(forms.first, QUrl::TolerantMode).adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFragment);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace vs
