#include "feed/fetch/download.h"

#include "feed/fetch/temp_registry.h"
#include "platform/job_runner.h"

#include <QDateTime>
#include <QFile>

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>

namespace vs {

namespace {

int abortWhenAsked(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return CancelRequested() ? 1 : 0;
}

struct Sink {
    QFile& file;
    qint64 written = 0;
    qint64 cap;
    bool overCap = false;
};

// Counting here too: a server may send no length, or lie about it, and a
// compressed body arrives here decompressed.
size_t writeToFile(char* data, size_t size, size_t count, void* userdata)
{
    auto* sink = static_cast<Sink*>(userdata);
    const size_t total = size * count;
    if (sink->written + qint64(total) > sink->cap) {
        sink->overCap = true;
        return 0;  // makes curl abort with a write error
    }
    if (sink->file.write(data, qint64(total)) != qint64(total))
        return 0;
    sink->written += qint64(total);
    return total;
}

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool needsEncoding(unsigned char c)
{
    return c <= 0x20 || c >= 0x7F || (std::strchr("\"<>\\^`{|}", c) != nullptr);
}

QByteArray trimmedOfControlsAndSpaces(const QString& address)
{
    QByteArray bytes = address.toUtf8();
    bytes.removeIf([](char c) { return c == '\t' || c == '\n' || c == '\r'; });
    qsizetype from = 0, to = bytes.size();
    while (from < to && static_cast<unsigned char>(bytes[from]) <= 0x20)
        ++from;
    while (to > from && static_cast<unsigned char>(bytes[to - 1]) <= 0x20)
        --to;
    return bytes.mid(from, to - from);
}

// Addresses come from the feed: http and https only, redirects included.
// False when libcurl takes neither form, and then nothing is fetched.
bool restrictToWeb(CURL* curl)
{
    if (curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK)
        return true;
    // A libcurl before 7.85 knows only the bit masks, deprecated since.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const long web = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    return curl_easy_setopt(curl, CURLOPT_PROTOCOLS, web) == CURLE_OK
           && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, web) == CURLE_OK;
#pragma GCC diagnostic pop
}

bool setOptions(CURL* curl, const QByteArray& url, const DownloadLimits& l, Sink* sink)
{
    if (!restrictToWeb(curl))
        return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, l.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, l.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, l.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, l.stallBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, l.stallSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(l.maxBytes));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "vitrasol/1.0");
    // Every encoding curl can undo; the sink counts what it undid, so the
    // size cap holds for the decompressed bytes too.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenAsked);
    return true;
}

// What the headers of the last answer said about the copy.
struct AnswerHeaders {
    FetchValidators validators;
    QByteArray cacheControl;  // every Cache-Control line, joined by commas
    qint64 ageSeconds = 0;
    QByteArray expires;
    QByteArray date;
};

// Every answer of a redirect chain starts with its status line, so only the
// last answer's headers are kept.
size_t readHeader(char* data, size_t size, size_t count, void* userdata)
{
    auto* answer = static_cast<AnswerHeaders*>(userdata);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (line.startsWith("HTTP/"))
        *answer = {};
    else if (colon > 0 && name == "etag")
        answer->validators.etag = value;
    else if (colon > 0 && name == "last-modified")
        answer->validators.lastModified = value;
    else if (colon > 0 && name == "cache-control")
        answer->cacheControl += (answer->cacheControl.isEmpty() ? "" : ",") + value;
    else if (colon > 0 && name == "age")
        answer->ageSeconds = qMax(0LL, value.toLongLong());
    else if (colon > 0 && name == "expires")
        answer->expires = value;
    else if (colon > 0 && name == "date")
        answer->date = value;
    return size * count;
}

// The server's own texts go back verbatim, so no date is parsed or
// re-formatted. A value that could end the header line is not sent.
curl_slist* conditionHeaders(const FetchValidators& v)
{
    curl_slist* list = nullptr;
    const auto add = [&list](const char* name, const QByteArray& value) {
        if (value.isEmpty() || value.contains('\r') || value.contains('\n') || value.contains('\0'))
            return;
        if (curl_slist* grown = curl_slist_append(list, QByteArray(name + value).constData()))
            list = grown;
    };
    add("If-None-Match: ", v.etag);
    add("If-Modified-Since: ", v.lastModified);
    return list;
}

// What the answer was, for a caller that tells "no server" from "no such page".
void describeAnswer(CURL* curl, CURLcode code, long status, const Sink& sink, FetchResult& result)
{
    result.httpStatus = int(status);
    const char* effective = nullptr;
    if (status > 0 && curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.finalAddress = QString::fromUtf8(effective);
    result.tooLarge = sink.overCap || code == CURLE_FILESIZE_EXCEEDED;
}

FetchResult fetchInto(CURL* curl, const QString& address, const DownloadLimits& limits,
                      const FetchValidators& sendIfAny, QFile& file)
{
    Sink sink{file, 0, limits.maxBytes};
    AnswerHeaders received;
    // Reset keeps the live connections and the DNS cache, drops old options.
    curl_easy_reset(curl);
    if (!setOptions(curl, FetchableAddress(address), limits, &sink))
        return {};
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &received);
    curl_slist* conditions = conditionHeaders(sendIfAny);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, conditions);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(conditions);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    FetchResult result;
    describeAnswer(curl, code, status, sink, result);
    if (code != CURLE_OK)
        return result;
    CacheRule cache = ParseCacheControl(received.cacheControl, received.ageSeconds);
    cache.expiresSeconds =
        ExpiresLifetime(received.expires, received.date, received.ageSeconds, QDateTime::currentSecsSinceEpoch());
    if (status >= 200 && status <= 299) {
        const char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        result.outcome = FetchOutcome::Stored;
        result.validators = received.validators;
        result.cache = cache;
        result.contentType = type ? QByteArray(type) : QByteArray();
        return result;
    }
    // A 304 to a request that asked nothing is a broken server, not news.
    if (status == 304 && conditions) {
        result.outcome = FetchOutcome::NotModified;
        result.validators = sendIfAny;
        result.cache = cache;
    }
    return result;
}

}  // namespace

CurlFetcher::CurlFetcher(const DownloadLimits& limits) : limits_(limits)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    curl_ = curl_easy_init();
}

CurlFetcher::~CurlFetcher() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

bool CurlFetcher::downloadToFile(const QString& address, const QString& file)
{
    return fetch(address, file, {}).outcome == FetchOutcome::Stored;
}

FetchResult CurlFetcher::fetch(const QString& address, const QString& file, const FetchValidators& sendIfAny)
{
    // Pairs with the fence of the process end: either the end's wait sees
    // this file registered, or this sees the abort and creates nothing.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!curl_ || address.isEmpty() || file.isEmpty() || CancelRequested())
        return {};
    QFile out(file);
    // NewOnly: never through a link, never over an existing file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    FetchResult result = fetchInto(static_cast<CURL*>(curl_), address, limits_, sendIfAny, out);
    out.close();
    if (out.error() != QFileDevice::NoError) {
        // Not stored after all; what the server said of its answer stays.
        result.outcome = FetchOutcome::Failed;
        result.validators = {};
        result.cache = {};
        result.contentType.clear();
    }
    if (result.outcome != FetchOutcome::Stored)
        out.remove();
    return result;
}

CacheRule ParseCacheControl(const QByteArray& cacheControl, qint64 ageSeconds)
{
    CacheRule rule;
    for (const QByteArray& part : cacheControl.split(',')) {
        const QByteArray directive = part.trimmed().toLower();
        if (directive == "no-store") {
            rule.noStore = true;
        } else if (directive == "no-cache") {
            rule.maxAgeSeconds = 0;  // may be kept, but asked about every time
        } else if (directive.startsWith("max-age=") && rule.maxAgeSeconds != 0) {
            bool number = false;
            const qint64 seconds = directive.mid(8).trimmed().replace('"', "").toLongLong(&number);
            // Of two ages the shorter holds; a value that is no number makes it stale.
            const qint64 given = number && seconds >= 0 ? seconds : 0;
            rule.maxAgeSeconds = rule.maxAgeSeconds < 0 ? given : qMin(rule.maxAgeSeconds, given);
        }
    }
    if (rule.maxAgeSeconds > 0)
        rule.maxAgeSeconds = qMax(0LL, rule.maxAgeSeconds - ageSeconds);
    return rule;
}

qint64 ExpiresLifetime(const QByteArray& expires, const QByteArray& date, qint64 ageSeconds, qint64 receivedAt)
{
    if (expires.isEmpty())
        return -1;
    // curl reads every form of date HTTP has known; -1 is one it cannot read.
    const time_t until = curl_getdate(expires.constData(), nullptr);
    const time_t sent = date.isEmpty() ? time_t(-1) : curl_getdate(date.constData(), nullptr);
    if (until == time_t(-1))
        return 0;
    // Against the server's own Date, so that its clock and ours never meet.
    const qint64 from = sent == time_t(-1) ? receivedAt : qint64(sent);
    return qMax<qint64>(0, qint64(until) - from - ageSeconds);
}

QByteArray FetchableAddress(const QString& address)
{
    const QByteArray in = trimmedOfControlsAndSpaces(address);
    // The host is left alone: a name beyond ASCII is curl's to convert.
    qsizetype rest = 0;
    if (const qsizetype scheme = in.indexOf("://"); scheme > 0) {
        rest = scheme + 3;
        while (rest < in.size() && in[rest] != '/' && in[rest] != '?' && in[rest] != '#')
            ++rest;
    }
    QByteArray out = in.left(rest);
    for (qsizetype i = rest; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        const bool validEscape = c == '%' && i + 2 < in.size() && isHexDigit(in[i + 1]) && isHexDigit(in[i + 2]);
        if (needsEncoding(c) || (c == '%' && !validEscape))
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        else
            out += char(c);
    }
    return out;
}

}  // namespace vs
