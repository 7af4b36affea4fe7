/*
 * Runs the fetcher against a loopback server and judges it by three things: the returned outcome,
 * the file left on disk and the requests the server saw. A typical test registers routes, builds a
 * CurlFetcher with the fixture's short limits, fetches into target(), then looks at readBack() or
 * leftInDir(). A download refuses a name that already exists, so tests that fetch more than once
 * either remove the file in between or use another name. Validators learned from one fetch are
 * handed to the next to provoke a 304. The address and cache header rules are plain functions,
 * checked from tables without a server.
 */
#include "feed/fetch/download.h"

#include "download_fixture.h"
#include "timing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vs {
namespace {

using test::Behaviour;
using test::Route;

// googletest builds a new fixture object for each test, so folder, server, request log and
// connection count start fresh and the same file name can serve every test.
class Download : public test::DownloadFixture {
protected:
    // readBack() reads the default name only; a test that passes another name has to check that
    // file itself.
    QString target(const char* name = "~file.tmp") const { return dir_.filePath(name); }
    // A file that cannot be opened reads as empty, so a match with a non-empty body also proves
    // that the file exists. An empty result cannot tell a missing file from an empty one.
    QByteArray readBack() const
    {
        QFile f(target());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Download, StoresA200BodyWithMode0600)
{
    server_.setRoute("/feed.xml", Route::ok("<rss>novice</rss>", "text/xml"));
    CurlFetcher fetcher(limits_);
    ASSERT_TRUE(fetcher.downloadToFile(server_.url("/feed.xml"), target()));
    EXPECT_EQ(readBack(), "<rss>novice</rss>");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(target()).constData(), &st), 0);
    // st_mode also carries the file type; the mask leaves the nine permission bits, which must be
    // read and write for the owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Download, FollowsRedirectsWithinTheLimit)
{
    server_.setRoute("/pic.jpg", Route::ok("JPEGDATA"));
    // Two hops, one with a relative and one with an absolute target, stay within the limit of 5.
    server_.setRoute("/a", Route::redirect("/b", 301));
    server_.setRoute("/b", Route::redirect(server_.url("/pic.jpg").toUtf8()));
    for (int i = 0; i < 6; ++i)
        server_.setRoute(QString("/loop%1").arg(i), Route::redirect(QString("/loop%1").arg(i + 1).toUtf8()));
    // /loop0 to /loop5 each redirect to the next, so this page is six redirects away. The five
    // allowed ones end at /loop5, and its redirect is not followed, hence no request for /loop6.
    server_.setRoute("/loop6", Route::ok("too far"));
    CurlFetcher fetcher(limits_);
    EXPECT_TRUE(fetcher.downloadToFile(server_.url("/a"), target()));
    EXPECT_EQ(readBack(), "JPEGDATA");
    // Needs a name of its own: the file from the download above still exists and would make this
    // one fail for the wrong reason.
    EXPECT_FALSE(fetcher.downloadToFile(server_.url("/loop0"), target("~six.tmp"))) << "6 redirects";
    EXPECT_EQ(server_.requestCount("/loop6"), 0);
}

// Every failure returns false and leaves no file behind.
TEST_F(Download, FailuresLeaveNoFile)
{
    Route never;
    never.behaviour = Behaviour::NeverAnswer;
    Route endless = Route::ok({});
    endless.behaviour = Behaviour::EndlessBody;
    Route drip = Route::ok(QByteArray(100, 'd'));
    drip.behaviour = Behaviour::Drip;
    // One byte every 400 ms is about 2.5 bytes a second, far below the 100 the limits ask for, and
    // the whole body would take 40 s. Data does arrive, yet the transfer counts as stalled.
    drip.dripMs = 400;
    Route dropped = Route::ok(QByteArray(50000, 'p'));
    dropped.behaviour = Behaviour::DropMidway;
    // One byte over the cap, 262145 against 262144, to test the exact edge.
    Route tooBig = Route::ok(QByteArray(limits_.maxBytes + 1, 'b'));

    server_.setRoute("/404", Route::withStatus(404, "missing"));
    server_.setRoute("/500", Route::withStatus(500, "broken"));
    server_.setRoute("/to-file", Route::redirect("file:///etc/passwd"));
    server_.setRoute("/never", never);
    server_.setRoute("/endless", endless);
    server_.setRoute("/drip", drip);
    server_.setRoute("/dropped", dropped);
    server_.setRoute("/too-big", tooBig);

    // Not one of the failing cases: it is fetched after them to show that the same fetcher still
    // works.
    server_.setRoute("/ok", Route::ok("fine"));
    // Each case must end by its own rule: the slow ones by their time limit,
    // the big ones by the size cap long before any time limit.
    const struct { const char* path; int minMs, maxMs; } cases[] = {
        {"/404", 0, 1000},   {"/500", 0, 1000},      {"/to-file", 0, 1000},
        {"/never", 900, 4000}, {"/endless", 0, 900},  {"/drip", 900, 4000},
        {"/dropped", 0, 1000}, {"/too-big", 0, 900},
    };
    CurlFetcher fetcher(limits_);
    for (const auto& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(fetcher.downloadToFile(server_.url(c.path), target())) << c.path;
        // 900 ms sits just under the 1 s stall limit, so /never and /drip must have waited for a
        // limit and not failed at once. The same figure as upper bound for /endless and /too-big
        // shows that no time limit was needed there.
        EXPECT_GE(timer.elapsed(), c.minMs) << c.path;
        EXPECT_TRUE(test::WithinMs(c.path, timer.elapsed(), c.maxMs));
        EXPECT_TRUE(leftInDir().isEmpty()) << c.path;
    }
    // One request proves that the redirect answer was really fetched and its file: target then
    // refused; without it, a failed first request would look the same.
    EXPECT_EQ(server_.requestCount("/to-file"), 1);

    // With the stall rule out of the way the total time-out still ends it.
    DownloadLimits totalOnly = limits_;
    // A stall limit of 60 s cannot be reached within the 1.2 s total, so only the total can end
    // this transfer. The lower bound of 1100 ms leaves a little room for timer rounding.
    totalOnly.stallSeconds = 60;
    totalOnly.totalTimeoutMs = 1200;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(CurlFetcher(totalOnly).downloadToFile(server_.url("/never"), target()));
    EXPECT_GE(timer.elapsed(), 1100);
    EXPECT_TRUE(test::WithinMs("total limit alone", timer.elapsed(), 3000));
    // The handle is still good after every kind of failure.
    EXPECT_TRUE(fetcher.downloadToFile(server_.url("/ok"), target()));
    // The successful download left its file here. It has to go, or the next call could fail
    // because of the existing name and not because of the empty address, and the folder check
    // would fail too.
    QFile::remove(target());
    EXPECT_FALSE(fetcher.downloadToFile("", target()));
    EXPECT_TRUE(leftInDir().isEmpty());
}

// Other schemes, asked for or redirected to, are refused before any connection:
// our server would take the connection and hold it until the stall limit.
TEST_F(Download, OnlyHttpAndHttpsEvenOnRedirect)
{
    // The other schemes point at our own port, so that a connection made for one of them would
    // show up in the server's count.
    const QByteArray hostPort = "127.0.0.1:" + QByteArray::number(server_.port());
    const QByteArray others[] = {"file:///etc/passwd", "ftp://" + hostPort + "/x", "gopher://" + hostPort + "/x",
                                 "dict://" + hostPort + "/x"};
    CurlFetcher fetcher(limits_);
    for (const QByteArray& other : others) {
        // Setting the route again replaces it, so /go leads to the scheme of the current round.
        server_.setRoute("/go", Route::redirect(other));
        const int connectionsBefore = server_.connectionCount();
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(fetcher.downloadToFile(QString::fromUtf8(other), target())) << other.constData();
        EXPECT_FALSE(fetcher.downloadToFile(server_.url("/go"), target())) << other.constData();
        EXPECT_TRUE(test::WithinMs(other.constData(), timer.elapsed(), 800));
        // In the first round the count starts at 0 and the request for /go rightly opens one
        // connection, hence the 1. Later rounds reuse that connection, so the count must not grow
        // at all.
        EXPECT_LE(server_.connectionCount(), qMax(connectionsBefore, 1)) << other.constData();
        EXPECT_TRUE(leftInDir().isEmpty());
    }
}

TEST_F(Download, ClosedPortFails)
{
    // Bind an ephemeral port, then free it: nothing listens there.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed struct leaves the port at 0, which asks the kernel to pick a free one.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Reads back the port the kernel picked. It comes in network byte order, so it goes through
    // ntohs before it is put in the address.
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    CurlFetcher fetcher(limits_);
    EXPECT_FALSE(fetcher.downloadToFile(QString("http://127.0.0.1:%1/x").arg(ntohs(addr.sin_port)), target()));
    EXPECT_TRUE(leftInDir().isEmpty());
}

TEST_F(Download, PlantedSymlinkIsNotFollowed)
{
    server_.setRoute("/x", Route::ok("attacker"));
    const QString victim = dir_.filePath("victim");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    // The link takes the very name the download wants, so opening it carelessly would write
    // through to the other file.
    ASSERT_TRUE(QFile::link(victim, target()));
    CurlFetcher fetcher(limits_);
    EXPECT_FALSE(fetcher.downloadToFile(server_.url("/x"), target()));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "precious");
    EXPECT_TRUE(QFileInfo(target()).isSymLink()) << "the link is not ours to remove";
    // The file is claimed before anything is sent: when that fails, the server sees no request.
    EXPECT_EQ(server_.requestCount("/x"), 0);
}

TEST_F(Download, ExistingFileIsNotOverwritten)
{
    server_.setRoute("/x", Route::ok("new"));
    {
        QFile f(target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    CurlFetcher fetcher(limits_);
    EXPECT_FALSE(fetcher.downloadToFile(server_.url("/x"), target()));
    // The old content must survive the failure as well: cleaning up after a failed download may
    // remove only a file that the download itself created.
    EXPECT_EQ(readBack(), "old");
}

TEST_F(Download, ReusesOneConnectionAcrossDownloads)
{
    server_.setRoute("/p.jpg", Route::ok("picture"));
    CurlFetcher fetcher(limits_);
    // Each round gets its own name, since a second download to an existing one would be refused.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(fetcher.downloadToFile(server_.url("/p.jpg"), target(QString("~%1.jpg").arg(i).toUtf8())));
    EXPECT_EQ(server_.requestCount("/p.jpg"), 5);
    // Five requests over one connection: the fetcher keeps it open between calls, which holds only
    // as long as the same object is reused.
    EXPECT_EQ(server_.connectionCount(), 1);
}

TEST_F(Download, DefaultFetcherAndServedDirectory)
{
    QTemporaryDir site;
    {
        QFile f(site.filePath("feed.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<rss/>");
    }
    server_.serveDirectory(site.path());
    // Built without limits, to cover the defaults, where the other tests pass the fixture's short
    // ones.
    CurlFetcher fetcher;
    EXPECT_TRUE(fetcher.downloadToFile(server_.url("/feed.xml?x=1"), target()));
    EXPECT_EQ(readBack(), "<rss/>");
    // The query is sent and logged as given, while the served file is found by the path alone.
    EXPECT_EQ(server_.requests(), QStringList{"/feed.xml?x=1"});
}

}  // namespace
}  // namespace vs

namespace vs {
namespace {

TEST_F(Download, SlowButSteadyAnswerSucceeds)
{
    Route slow = Route::ok("late");
    // Long enough to measure, yet well inside both the 1 s stall limit and the 1.5 s total.
    slow.delayMs = 300;
    server_.setRoute("/slow", slow);
    CurlFetcher fetcher(limits_);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(fetcher.downloadToFile(server_.url("/slow"), target()));
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_EQ(readBack(), "late");
}

// A body that keeps moving is bounded by the total limit alone: the stall
// rule never fires while bytes arrive. Scaled down from the saver's values
// (stall after 10 s, total 60 s for a picture) to a 1 s stall and a 3 s body.
TEST_F(Download, SteadySlowBodyIsEndedByTheTotalBoundOnly)
{
    // 30 bytes at one every 100 ms make the 3 s body.
    const QByteArray body(30, 's');
    Route steady = Route::ok(body, "image/jpeg");
    steady.behaviour = Behaviour::Drip;
    steady.dripMs = 100;
    server_.setRoute("/steady.jpg", steady);
    // Starting from the picture limits keeps their other values, such as the lowest speed that
    // still counts as moving; just the two times are scaled.
    DownloadLimits scaled = DownloadLimits::forPicture();
    scaled.stallSeconds = 1;
    scaled.totalTimeoutMs = 2000;  // shorter than the body, as 20 s was for a photo on a slow link
    EXPECT_FALSE(CurlFetcher(scaled).downloadToFile(server_.url("/steady.jpg"), target()));
    EXPECT_TRUE(leftInDir().isEmpty());
    // 6 s leaves the 3 s body ample room. The stall limit is still 1 s, so success here shows that
    // the earlier failure came from the total.
    scaled.totalTimeoutMs = 6000;
    EXPECT_TRUE(CurlFetcher(scaled).downloadToFile(server_.url("/steady.jpg"), target()));
    EXPECT_EQ(readBack(), body);
}

// The saver's own bounds let a slow but working link finish, and still end
// a dead transfer long before that.
TEST(DownloadLimitsOfTheSaver, LetSlowLinksFinish)
{
    // Sizes and speeds are 64-bit because bytes * 8 * 1000 passes the range of a 32-bit int: 300
    // KiB already gives 2,457,600,000.
    const struct { const char* kind; DownloadLimits limits; qint64 bytes; qint64 bitsPerSecond; } cases[] = {
        {"photo at 100 kbit/s", DownloadLimits::forPicture(), 478 * 1024, 100'000},
        {"feed at 40 kbit/s", DownloadLimits::forFeed(), 300 * 1024, 40'000},
        {"default is the feed's", DownloadLimits{}, 300 * 1024, 40'000},
        {"feed checked by the dialog at 200 kbit/s", DownloadLimits::forFeedCheck(), 300 * 1024, 200'000},
    };
    for (const auto& c : cases) {
        // The time the body needs in milliseconds: 478 KiB at 100 kbit/s takes 39157 ms, 300 KiB
        // at 40 kbit/s takes 61440 ms and at 200 kbit/s 12288 ms. Each total limit must be longer
        // than that.
        EXPECT_GT(c.limits.totalTimeoutMs, c.bytes * 8 * 1000 / c.bitsPerSecond) << c.kind;
        // A dead transfer must be given up within a quarter of the total time, so raising one
        // limit may mean checking the other.
        EXPECT_LE(c.limits.stallSeconds * 1000, c.limits.totalTimeoutMs / 4) << c.kind;
        EXPECT_LE(c.limits.connectTimeoutMs, 5000) << c.kind;
    }
}

TEST(FetchableAddress, EncodesWhatCurlOrServersRefuseAndNothingElse)
{
    // An escape that is already valid stays as it is, so nothing is encoded twice; a percent sign
    // without two hex digits after it becomes %25, as in "%4" to "%254". Space at the ends is
    // trimmed and line breaks inside are dropped, but the spaces around them stay and are encoded.
    // Other letters are sent as escaped UTF-8 bytes in the path, while the host keeps them raw.
    const struct { QString address; QByteArray sent; } cases[] = {
        {"http://portal.si/slike/prva slika.jpg", "http://portal.si/slike/prva%20slika.jpg"},
        {"http://portal.si/a|b{c}^d\"e<f>g`h\\i.jpg", "http://portal.si/a%7Cb%7Bc%7D%5Ed%22e%3Cf%3Eg%60h%5Ci.jpg"},
        {"http://portal.si/feeds/00.xml?kanal=novice&stran=1", "http://portal.si/feeds/00.xml?kanal=novice&stran=1"},
        {"https://portal.si/a%20b%2Fc%7e.jpg", "https://portal.si/a%20b%2Fc%7e.jpg"},
        {"http://portal.si/100%.jpg?x=%zz&y=%4", "http://portal.si/100%25.jpg?x=%25zz&y=%254"},
        {"http://portal.si/q?w=a b", "http://portal.si/q?w=a%20b"},
        {"http://portal.si/" + QString::fromUtf8("šport/čaša.jpg"), "http://portal.si/%C5%A1port/%C4%8Da%C5%A1a.jpg"},
        {"  http://portal.si/sli\n  ka.jpg\t ", "http://portal.si/sli%20%20ka.jpg"},
        {"\r\nhttp://portal.si/a.jpg\r\n", "http://portal.si/a.jpg"},
        {QString::fromUtf8("http://žurnal.si/a b"), QByteArray("http://") + QString::fromUtf8("žurnal.si").toUtf8() + "/a%20b"},
        {"http://portal.si:8080/x", "http://portal.si:8080/x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FetchableAddress(c.address), c.sent) << qPrintable(c.address);
}

TEST_F(Download, AddressWithASpaceAndBracesIsFetched)
{
    // The server matches the path as it arrives, so routes are registered in their encoded form
    // although the fetcher is given the plain one.
    server_.setRoute("/slike/prva%20slika%7B1%7D.jpg", Route::ok("JPEGDATA", "image/jpeg"));
    server_.setRoute("/feeds/novice%7Cdanes.xml", Route::ok("<rss/>", "text/xml"));
    CurlFetcher fetcher(limits_);
    EXPECT_TRUE(fetcher.downloadToFile(server_.url("/slike/prva slika{1}.jpg"), target()));
    EXPECT_EQ(readBack(), "JPEGDATA");
    EXPECT_TRUE(fetcher.downloadToFile(server_.url("/feeds/novice|danes.xml"), target("~feed.tmp")));
    EXPECT_EQ(server_.requests(), (QStringList{"/slike/prva%20slika%7B1%7D.jpg", "/feeds/novice%7Cdanes.xml"}));
}

// The quotes are part of an entity tag in HTTP, so they are stored, compared and sent back with
// it.
const QByteArray kTag = "\"v1\"";
const QByteArray kDate = "Tue, 15 Dec 2026 10:00:00 GMT";

// A feed with both validators, which lets the server answer 304 when a matching condition comes
// in.
Route ConditionalFeed(const QByteArray& body)
{
    Route r = Route::ok(body, "application/rss+xml");
    r.etag = kTag;
    r.lastModified = kDate;
    return r;
}

// The first fetch learns the validators; sent back, an unchanged feed is
// answered 304 and leaves no file; a changed one is stored with its own.
TEST_F(Download, ConditionalFetchSendsWhatItLearned)
{
    server_.setRoute("/feed.xml", ConditionalFeed("<rss>1</rss>"));
    CurlFetcher fetcher(limits_);
    const FetchResult first = fetcher.fetch(server_.url("/feed.xml"), target(), {});
    ASSERT_EQ(first.outcome, FetchOutcome::Stored);
    EXPECT_EQ(first.validators, (FetchValidators{kTag, kDate}));
    EXPECT_EQ(readBack(), "<rss>1</rss>");
    // The first request has no validators to send. The server's log keeps header names in lower
    // case, so look them up that way.
    EXPECT_FALSE(server_.received().back().headers.contains("if-none-match"));
    EXPECT_FALSE(server_.received().back().headers.contains("if-modified-since"));
    // Clears the way for the next fetch, which needs an unused name, and for the check that a 304
    // leaves the folder empty.
    QFile::remove(target());

    const FetchResult again = fetcher.fetch(server_.url("/feed.xml"), target(), first.validators);
    EXPECT_EQ(again.outcome, FetchOutcome::NotModified);
    EXPECT_EQ(again.validators, first.validators);
    EXPECT_EQ(server_.received().back().headers.value("if-none-match"), kTag);
    EXPECT_EQ(server_.received().back().headers.value("if-modified-since"), kDate);
    EXPECT_TRUE(leftInDir().isEmpty());

    Route changed = ConditionalFeed("<rss>2</rss>");
    // Only the tag changes and the date stays the same, so the new body arrives only because a tag
    // that differs outweighs a date that matches, as HTTP requires.
    changed.etag = "\"v2\"";
    server_.setRoute("/feed.xml", changed);
    const FetchResult news = fetcher.fetch(server_.url("/feed.xml"), target(), first.validators);
    EXPECT_EQ(news.outcome, FetchOutcome::Stored);
    EXPECT_EQ(news.validators, (FetchValidators{"\"v2\"", kDate}));
    EXPECT_EQ(readBack(), "<rss>2</rss>");
}

TEST_F(Download, ConditionalFetchOutcomes)
{
    // The redirect has a tag of its own, which must not end up in the result: the validators
    // belong to the last answer.
    Route redirectWithTag = Route::redirect("/date-only");
    redirectWithTag.etag = "\"redirect\"";
    Route dateOnly = Route::ok("body");
    // Given as raw headers to control the spelling, since header names match in any case.
    dateOnly.headers = {{"LAST-modified", kDate}};
    Route weakTag = Route::ok("body");
    weakTag.headers = {{"etag", "W/\"lower\""}};
    Route missing = Route::withStatus(404, "missing");
    missing.etag = kTag;
    server_.setRoute("/feed.xml", ConditionalFeed("<rss/>"));
    server_.setRoute("/old.xml", redirectWithTag);
    server_.setRoute("/date-only", dateOnly);
    server_.setRoute("/weak-tag", weakTag);
    server_.setRoute("/missing", missing);
    // A 304 makes sense only to a client that said what it holds. Without a condition there is no
    // copy to fall back on, so it counts as a failure.
    server_.setRoute("/always-304", Route::withStatus(304));
    // After a 304 the result holds the validators that were sent: a tag alone comes back as a tag
    // alone, although the feed also has a date. After a stored answer they are the answer's own. A
    // validator with a line break in it would start a new header line, so it is not sent; with no
    // condition, the feed is stored in full.
    const struct { const char* name; const char* path; FetchValidators sent; FetchOutcome outcome;
                   FetchValidators validators; } cases[] = {
        {"tag matches", "/feed.xml", {kTag, {}}, FetchOutcome::NotModified, {kTag, {}}},
        {"date matches", "/feed.xml", {{}, kDate}, FetchOutcome::NotModified, {{}, kDate}},
        {"stale tag", "/feed.xml", {"\"v0\"", kDate}, FetchOutcome::Stored, {kTag, kDate}},
        {"stale date", "/feed.xml", {{}, "Mon, 14 Dec 2026 10:00:00 GMT"}, FetchOutcome::Stored, {kTag, kDate}},
        {"last answer's validators", "/old.xml", {}, FetchOutcome::Stored, {{}, kDate}},
        {"weak tag, name in lower case", "/weak-tag", {}, FetchOutcome::Stored, {"W/\"lower\"", {}}},
        {"error answer", "/missing", {}, FetchOutcome::Failed, {}},
        {"304 to no condition", "/always-304", {}, FetchOutcome::Failed, {}},
        {"injected line not sent", "/feed.xml", {kTag + "\r\nX-Injected: 1", {}}, FetchOutcome::Stored,
         {kTag, kDate}},
    };
    CurlFetcher fetcher(limits_);
    for (const auto& c : cases) {
        const FetchResult r = fetcher.fetch(server_.url(c.path), target(), c.sent);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.validators, c.validators) << c.name;
        // Both directions are checked: a file exists exactly when the outcome is Stored.
        EXPECT_EQ(leftInDir().isEmpty(), c.outcome != FetchOutcome::Stored) << c.name;
        EXPECT_FALSE(server_.received().back().headers.contains("x-injected")) << c.name;
        QFile::remove(target());
    }
    // The plain call can only say yes or no, and a 304 that stores nothing must be a no.
    EXPECT_FALSE(fetcher.downloadToFile(server_.url("/always-304"), target()));
}

// What a caller needs to tell "no server" from "no such page" and to resolve
// what a page links to: the last answer's status and address, and the cap.
TEST_F(Download, ResultSaysWhatTheLastAnswerWas)
{
    server_.setRoute("/page", Route::redirect("/home/", 301));
    server_.setRoute("/home/", Route::ok("<html></html>", "text/html"));
    server_.setRoute("/missing", Route::redirect("/gone"));
    server_.setRoute("/gone", Route::withStatus(404));
    // Redirects to itself, so the limit on redirects ends it and the last answer seen is still a
    // 302 from /loop.
    server_.setRoute("/loop", Route::redirect("/loop"));
    server_.setRoute("/huge", Route::ok(QByteArray(limits_.maxBytes + 1, 'b')));
    Route endless = Route::ok({});
    endless.behaviour = Behaviour::EndlessBody;
    server_.setRoute("/endless", endless);
    // /huge and /endless fail with status 200, so only tooLarge tells a caller that the size cap
    // was the reason.
    const struct { const char* path; FetchOutcome outcome; int status; const char* finalPath; bool tooLarge; } cases[] = {
        {"/page", FetchOutcome::Stored, 200, "/home/", false},
        {"/missing", FetchOutcome::Failed, 404, "/gone", false},
        {"/loop", FetchOutcome::Failed, 302, "/loop", false},
        {"/huge", FetchOutcome::Failed, 200, "/huge", true},
        {"/endless", FetchOutcome::Failed, 200, "/endless", true},
    };
    CurlFetcher fetcher(limits_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FetchResult r = fetcher.fetch(server_.url(c.path), target(), {});
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.httpStatus, c.status);
        // The final address is absolute even where the redirect gave just a path.
        EXPECT_EQ(r.finalAddress, server_.url(c.finalPath));
        EXPECT_EQ(r.tooLarge, c.tooLarge);
        QFile::remove(target());
    }
    // Nobody listens on the discard port: no answer at all.
    const FetchResult refused = fetcher.fetch("http://127.0.0.1:9/feed.xml", target(), {});
    EXPECT_EQ(refused.outcome, FetchOutcome::Failed);
    // Status 0 stands for no HTTP answer. The same fetcher has just had several, so this also
    // shows that nothing from an earlier fetch leaks into a later result.
    EXPECT_EQ(refused.httpStatus, 0);
    EXPECT_TRUE(refused.finalAddress.isEmpty());
    EXPECT_TRUE(leftInDir().isEmpty());
}

// What a Cache-Control value lets a client do with its copy.
TEST(CacheControl, RuleOfTheValue)
{
    // A max-age of -1 means that none was given, which differs from 0, stale at once. Age is taken
    // off and the result never drops below 0: 600 less 100 gives 500, 600 less 900 gives 0.
    // no-cache forces 0 wherever it stands in the list, while no-store is a flag of its own and
    // leaves max-age as it was.
    const struct { const char* value; qint64 age; CacheRule rule; } cases[] = {
        {"", 0, {false, -1}},
        {"max-age=600", 0, {false, 600}},
        {"public, MAX-AGE=600, must-revalidate", 0, {false, 600}},
        {"max-age=600", 100, {false, 500}},        // the time it spent in caches is gone
        {"max-age=600", 900, {false, 0}},
        {"max-age=\"60\"", 0, {false, 60}},
        {"max-age=600,max-age=60", 0, {false, 60}},  // the shorter of two
        {"max-age=soon", 0, {false, 0}},             // unreadable: stale
        {"max-age=-5", 0, {false, 0}},
        {"no-cache, max-age=600", 0, {false, 0}},
        {"max-age=600, no-cache", 0, {false, 0}},
        {"s-maxage=600, private", 0, {false, -1}},   // for shared caches
        {"no-store", 0, {true, -1}},
        {"max-age=60, No-Store", 0, {true, 60}},
    };
    for (const auto& c : cases) {
        const CacheRule r = ParseCacheControl(c.value, c.age);
        EXPECT_EQ(r.noStore, c.rule.noStore) << c.value << " age " << c.age;
        EXPECT_EQ(r.maxAgeSeconds, c.rule.maxAgeSeconds) << c.value << " age " << c.age;
    }
}

// Expires counts from the answer's own Date, so that a server whose clock is
// off by hours still gives the lifetime it meant; every form of HTTP date.
TEST(CacheControl, ExpiresAgainstTheAnswersDate)
{
    // The arrival time matters only when Date is missing or unreadable: 23:13:20 less 22:13:20
    // gives 3600. With a good Date the lifetime is Expires less Date less Age, such as 3600 - 600
    // = 3000, and 0 if that would be negative.
    const qint64 received = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    const struct { const char* expires; const char* date; qint64 age; qint64 lifetime; } cases[] = {
        {"Wed, 01 Jan 2020 11:00:00 GMT", "Wed, 01 Jan 2020 10:00:00 GMT", 0, 3600},
        {"Wednesday, 01-Jan-20 11:00:00 GMT", "Wed Jan  1 10:00:00 2020", 0, 3600},  // RFC 850, asctime
        {"Wed, 01 Jan 2020 11:00:00 GMT", "Wed, 01 Jan 2020 10:00:00 GMT", 600, 3000},
        {"Wed, 01 Jan 2020 09:00:00 GMT", "Wed, 01 Jan 2020 10:00:00 GMT", 0, 0},  // before its Date
        {"Tue, 14 Nov 2023 23:13:20 GMT", "", 0, 3600},               // no Date: from its arrival
        {"Tue, 14 Nov 2023 23:13:20 GMT", "yesterday", 0, 3600},
        {"0", "Wed, 01 Jan 2020 10:00:00 GMT", 0, 0},                  // unreadable: already stale
        {"", "Wed, 01 Jan 2020 10:00:00 GMT", 0, -1},                  // none
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpiresLifetime(c.expires, c.date, c.age, received), c.lifetime) << c.expires << " / " << c.date;

    // max-age wins over Expires, no-cache over both.
    const auto rule = [](qint64 maxAge, qint64 expires) {
        CacheRule r;
        r.maxAgeSeconds = maxAge;
        r.expiresSeconds = expires;
        return r;
    };
    // Only -1 lets the next source speak: a max-age of 0 is a real answer and beats an Expires of
    // an hour. With neither given, the copy is not fresh at all.
    EXPECT_EQ(rule(60, 3600).freshSeconds(), 60);
    EXPECT_EQ(rule(-1, 3600).freshSeconds(), 3600);
    EXPECT_EQ(rule(0, 3600).freshSeconds(), 0);
    EXPECT_EQ(rule(-1, -1).freshSeconds(), 0);
}

// The rule comes with a stored answer and with a 304 alike, from the last
// answer of a redirect chain, and its lines are read together.
TEST_F(Download, FetchReportsTheAnswersCacheControl)
{
    Route picture = Route::ok("JPEGDATA", "image/jpeg");
    picture.etag = kTag;
    // Two lines with different spelling must be read as one value, "public, max-age=300"; less the
    // Age of 60 that leaves the 240 expected below.
    picture.headers.push_back({"Cache-Control", "public"});
    picture.headers.push_back({"cache-control", "max-age=300"});
    picture.headers.push_back({"Age", "60"});
    Route moved = Route::redirect("/pic.jpg");
    // Belongs to the redirect alone; if it were carried over, noStore would be true for the
    // picture.
    moved.headers.push_back({"Cache-Control", "no-store"});
    server_.setRoute("/pic.jpg", picture);
    server_.setRoute("/moved.jpg", moved);
    CurlFetcher fetcher(limits_);

    const FetchResult stored = fetcher.fetch(server_.url("/moved.jpg"), target(), {});
    ASSERT_EQ(stored.outcome, FetchOutcome::Stored);
    EXPECT_EQ(stored.cache, (CacheRule{false, 240}));
    QFile::remove(target());
    Route dated = picture;
    // Replaces the whole list, so Cache-Control and Age are gone and Expires alone decides: 10:30
    // less 10:00 is 1800 s, with max-age at -1.
    dated.headers = {{"Date", "Tue, 15 Dec 2026 10:00:00 GMT"}, {"Expires", "Tue, 15 Dec 2026 10:30:00 GMT"}};
    server_.setRoute("/dated.jpg", dated);
    const FetchResult expiring = fetcher.fetch(server_.url("/dated.jpg"), target(), {});
    EXPECT_EQ(expiring.cache, (CacheRule{false, -1, 1800}));
    QFile::remove(target());
    // The validators were learned through /moved.jpg but describe /pic.jpg, the last answer, so
    // asking for it directly gets a 304.
    const FetchResult same = fetcher.fetch(server_.url("/pic.jpg"), target(), stored.validators);
    ASSERT_EQ(same.outcome, FetchOutcome::NotModified);
    EXPECT_EQ(same.cache, (CacheRule{false, 240}));
    EXPECT_TRUE(leftInDir().isEmpty());
}

// Fetchers that know only downloadToFile (most test doubles) still serve a
// conditional caller: never NotModified, no validators.
// A compressed answer is stored decompressed, with its Content-Type for the
// decoder; the size cap counts decompressed bytes, so a small body that
// inflates beyond it is cut off like any oversized feed.
TEST_F(Download, CompressedFeedIsStoredDecompressedWithinTheCap)
{
    const auto deflated = [](const QByteArray& body) {
        // qCompress puts a four-byte length before the zlib stream. HTTP's deflate coding is the
        // bare zlib stream, so those bytes are cut off.
        Route route = Route::ok(qCompress(body).mid(4), "application/rss+xml; charset=ISO-8859-2");
        route.headers.push_back({"Content-Encoding", "deflate"});
        return route;
    };
    // 102411 bytes once inflated, well under the cap of 262144.
    const QByteArray feed = "<rss>" + QByteArray(100 * 1024, 'n') + "</rss>";
    server_.setRoute("/feed.xml", deflated(feed));
    // Eight times the cap when inflated, but a run of equal bytes shrinks to far less than the
    // cap. A count of the bytes received would let it through.
    server_.setRoute("/bomb.xml", deflated(QByteArray(limits_.maxBytes * 8, '\0')));
    CurlFetcher fetcher(limits_);

    const FetchResult got = fetcher.fetch(server_.url("/feed.xml"), target(), {});
    EXPECT_EQ(got.outcome, FetchOutcome::Stored);
    EXPECT_EQ(got.contentType, "application/rss+xml; charset=ISO-8859-2");
    EXPECT_EQ(readBack(), feed);
    ASSERT_FALSE(server_.received().empty());
    EXPECT_TRUE(server_.received().back().headers.value("accept-encoding").contains("deflate"));

    // A new name, because the feed stored above is still in the folder and would be refused as
    // existing.
    EXPECT_EQ(fetcher.fetch(server_.url("/bomb.xml"), target("~bomb.tmp"), {}).outcome, FetchOutcome::Failed);
    EXPECT_FALSE(QFile::exists(target("~bomb.tmp")));
}

TEST(FetcherSeam, DefaultFetchFallsBackToDownloadToFile)
{
    // Overrides the one plain method, so the calls to fetch() below run the base class version.
    struct OnlyDownloads final : Fetcher {
        bool ok = true;
        QStringList calls;
        bool downloadToFile(const QString& address, const QString& file) override
        {
            calls << address + " > " + file;
            return ok;
        }
    } fake;
    const FetchValidators held{kTag, kDate};
    const FetchResult stored = fake.fetch("http://portal/feed.xml", "/tmp/~f.tmp", held);
    EXPECT_EQ(stored.outcome, FetchOutcome::Stored);
    // The held validators are not echoed back: this path never learns any from an answer, so it
    // must not claim to know them.
    EXPECT_TRUE(stored.validators.isEmpty());
    EXPECT_TRUE(stored.contentType.isEmpty());
    fake.ok = false;
    EXPECT_EQ(fake.fetch("http://portal/feed.xml", "/tmp/~g.tmp", held).outcome, FetchOutcome::Failed);
    // Each fetch makes one plain download with address and file passed on unchanged, and a failure
    // is not tried again.
    EXPECT_EQ(fake.calls, (QStringList{"http://portal/feed.xml > /tmp/~f.tmp", "http://portal/feed.xml > /tmp/~g.tmp"}));
}

// Other suites stop the server with clients still held; that must not hang.
TEST(TestHttpServer, StopsPromptlyWithHeldConnections)
{
    test::TestHttpServer server;
    Route never;
    never.behaviour = Behaviour::NeverAnswer;
    server.setRoute("/never", never);
    ASSERT_TRUE(server.start());
    DownloadLimits patient;
    // Both limits are far above the 3 s allowed below, so the client can end in time only because
    // the server closed the connection.
    patient.totalTimeoutMs = 10000;
    patient.stallSeconds = 10;
    QTemporaryDir dir;
    // Starts as true so that the false at the end must come from the download. The client thread
    // writes it, so it may be read only after join().
    bool result = true;
    std::thread client([&] { result = CurlFetcher(patient).downloadToFile(server.url("/never"), dir.filePath("f")); });
    // Waits until the server has the request; stopping earlier would not test a held connection.
    while (server.requestCount("/never") < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QElapsedTimer timer;
    timer.start();
    server.stop();
    EXPECT_TRUE(test::WithinMs("server stop", timer.elapsed(), 1000));
    client.join();
    // The timer has run since before stop(), so the 3 s cover both the stop and the client's
    // return.
    EXPECT_TRUE(test::WithinMs("client sees the connection close", timer.elapsed(), 3000));
    EXPECT_FALSE(result);
}

}  // namespace
}  // namespace vs
