/*
 * Downloads an http or https address into a new file with libcurl, blocking the calling thread.
 * downloadToFile creates the file, fetchInto sets up the reused handle and performs the transfer,
 * and curl hands the arriving bytes to writeToFile. A process-wide flag and a per-thread one are
 * tested before the file is created and again during the transfer; either makes the download fail.
 */
#include "feed/download.h"

#include "feed/temp_registry.h"

#include <QFile>

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace vs {

namespace {

// Nothing here sets it back to false, so after an abort every later download in the process fails
// too.
std::atomic<bool> g_abort{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

thread_local const std::atomic<bool>* t_cancel = nullptr;

bool cancelled()
{
    return g_abort.load(std::memory_order_relaxed) || (t_cancel && t_cancel->load(std::memory_order_relaxed));
}

int abortWhenAsked(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return cancelled() ? 1 : 0;
}

struct Sink {
    QFile& file;
    qint64 written = 0;
    qint64 cap;
};

// Counting here too: a server may send no length, or lie about it.
size_t writeToFile(char* data, size_t size, size_t count, void* userdata)
{
    auto* sink = static_cast<Sink*>(userdata);
    const size_t total = size * count;
    // Tested before the write, so the file never grows past the cap: with a cap of 100 and 90
    // written, 10 more bytes pass and 11 are refused.
    if (sink->written + qint64(total) > sink->cap)
        return 0;  // makes curl abort with a write error
    if (sink->file.write(data, qint64(total)) != qint64(total))
        return 0;
    sink->written += qint64(total);
    return total;
}

void setOptions(CURL* curl, const QByteArray& url, const DownloadLimits& l, Sink* sink)
{
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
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
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink);
    // curl calls the progress function only with this at 0; otherwise neither flag could end a
    // running transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenAsked);
}

bool fetchInto(CURL* curl, const QString& address, const DownloadLimits& limits, QFile& file)
{
    Sink sink{file, 0, limits.maxBytes};
    // Reset keeps the live connections and the DNS cache, drops old options.
    curl_easy_reset(curl);
    // curl copies the address, so the temporary may go once this returns, but it keeps only the
    // pointer to the sink, which must live until the transfer ends.
    setOptions(curl, address.toUtf8(), limits, &sink);
    if (curl_easy_perform(curl) != CURLE_OK)
        return false;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // curl reports success for a 404 page too, so the status decides; the body already written
    // goes when downloadToFile removes the file.
    return status >= 200 && status <= 299;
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
    // Pairs with the fence of the process end: either the end's wait sees
    // this file registered, or this sees the abort and creates nothing.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!curl_ || address.isEmpty() || file.isEmpty() || cancelled())
        return false;
    QFile out(file);
    // NewOnly: never through a link, never over an existing file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    bool ok = fetchInto(static_cast<CURL*>(curl_), address, limits_, out);
    // Closed before the error is read, so that a failure in closing counts too.
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    if (!ok)
        out.remove();
    return ok;
}

void AbortDownloads() noexcept { g_abort.store(true); }

// Scopes may nest: each puts back the flag it found, so they must end in reverse order, on the
// thread that made them, and before their flag goes.
CancelFlagScope::CancelFlagScope(const std::atomic<bool>* flag) : previous_(t_cancel) { t_cancel = flag; }
CancelFlagScope::~CancelFlagScope() { t_cancel = previous_; }

CurlFetcher& DefaultFetcher()
{
    static CurlFetcher fetcher;
    return fetcher;
}

bool DownloadToFile(const QString& address, const QString& file)
{
    return DefaultFetcher().downloadToFile(address, file);
}

}  // namespace vs
