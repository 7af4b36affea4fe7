#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace vs {

// What the server called the copy a client holds: sent back, they let it
// answer "not modified" instead of the whole resource.
struct FetchValidators {
    QByteArray etag;          // the ETag header's value, quotes included
    QByteArray lastModified;  // the Last-Modified header's value, as sent
    bool isEmpty() const { return etag.isEmpty() && lastModified.isEmpty(); }
    bool operator==(const FetchValidators&) const = default;
};

// What an answer's Cache-Control lets a client do with its copy.
struct CacheRule {
    bool noStore = false;       // keep no copy past its use
    qint64 maxAgeSeconds = -1;  // fresh this long from the answer, its Age deducted; -1: not said
    // Expires less the answer's Date (the time of its arrival without one),
    // its Age deducted: the older rule, for an answer without a max-age.
    // 0 for a date in the past or one that cannot be read; -1: no Expires.
    qint64 expiresSeconds = -1;
    bool operator==(const CacheRule&) const = default;

    // How long a copy is fresh from the answer, max-age first; 0 when
    // neither rule says (it is then asked about each time).
    qint64 freshSeconds() const
    {
        return maxAgeSeconds >= 0 ? maxAgeSeconds : qMax<qint64>(0, expiresSeconds);
    }
};

enum class FetchOutcome {
    Failed,       // nothing stored
    Stored,       // the resource is in the file
    NotModified,  // the copy the validators name is current; no file stored
};

struct FetchResult {
    FetchOutcome outcome = FetchOutcome::Failed;
    // Stored: the answer's own (empty when it had none). NotModified: those
    // sent, which still describe the caller's copy. Failed: empty.
    FetchValidators validators;
    // Stored and NotModified: the answer's own Cache-Control (a 304 may
    // renew the freshness of the copy). Failed: the default.
    CacheRule cache;
    // Stored: the answer's Content-Type as sent (its charset names the
    // text's encoding); empty otherwise or when it had none.
    QByteArray contentType;
    // The status of the last answer, after redirects, whatever the outcome;
    // 0 when none came (refused, no such host, TLS failure, no answer in time).
    int httpStatus = 0;
    // Where the last answer came from, after redirects; empty when none came.
    QString finalAddress;
    // Failed because the body went past the size cap; the transfer ended there.
    bool tooLarge = false;
};

// Fetches a web address into a file, blocking until the transfer ended.
// True exactly when the resource was stored under that path.
class Fetcher {
public:
    virtual ~Fetcher() = default;
    virtual bool downloadToFile(const QString& address, const QString& file) = 0;

    // A conditional fetch: sends If-None-Match / If-Modified-Since for the
    // validators given. This default sends no condition and learns no
    // validators, so a fetcher that only downloads never says NotModified.
    virtual FetchResult fetch(const QString& address, const QString& file, const FetchValidators& /*sendIfAny*/)
    {
        return {downloadToFile(address, file) ? FetchOutcome::Stored : FetchOutcome::Failed, {}, {}};
    }
};

}  // namespace vs
