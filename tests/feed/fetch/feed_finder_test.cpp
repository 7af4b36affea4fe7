/*
 * Turns what a user types, or a site's page, into a feed, and checks the result against a local
 * HTTP server with fixed routes. The first two tests cover the text and URL rules alone, without a
 * server. The FindFeed tests then follow an address through page, announced links and usual
 * places, judging the outcome by the result, the server's request log and an empty working
 * directory. The last test wraps the same search in FeedFindingFetcher, which keeps the found
 * address between fetches. Since the log grows through a test, request counts there are compared
 * as differences or running totals.
 */
#include "feed/fetch/download.h"
#include "feed/fetch/feed_address.h"
#include "feed/fetch/feed_finder.h"

#include "download_fixture.h"
#include "hostile_feeds.h"
#include "test_http_server.h"
#include "timing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::Route;

TEST(FeedAddressForms, WhatAUserTypesAsTheAddressesToTry)
{
    const struct { const char* typed; const char* first; const char* fallback; } cases[] = {
        {"https://www.primer.si/rss.xml", "https://www.primer.si/rss.xml", ""},
        {" \thttp://primer.si/rss?a=1&b=2 \n", "http://primer.si/rss?a=1&b=2", ""},
        {"HTTPS://Primer.si/", "HTTPS://Primer.si/", ""},
        {"feed://primer.si/rss", "https://primer.si/rss", "http://primer.si/rss"},
        {"feed:https://primer.si/rss", "https://primer.si/rss", ""},
        {"FEED:http://primer.si/rss", "http://primer.si/rss", ""},
        {"www.primer.si/novice.xml", "https://www.primer.si/novice.xml", "http://www.primer.si/novice.xml"},
        {"primer.si", "https://primer.si", "http://primer.si"},
        {"news.example.org:8080/rss", "https://news.example.org:8080/rss", "http://news.example.org:8080/rss"},
        {"127.0.0.1:8080", "https://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"//primer.si/rss", "https://primer.si/rss", "http://primer.si/rss"},
        // Refused: nothing to fetch over http(s).
        {"", "", ""}, {"   ", "", ""}, {"ftp://primer.si/rss", "", ""}, {"file:///etc/passwd", "", ""},
        {"javascript:alert(1)", "", ""}, {"mailto:urednik@primer.si", "", ""}, {"http://", "", ""},
        {"https:///rss.xml", "", ""}, {"feed:ftp://primer.si/", "", ""}, {"feed:", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const AddressForms forms = FeedAddressForms(QString::fromUtf8(c.typed));
        EXPECT_EQ(forms.first, QString::fromUtf8(c.first));
        EXPECT_EQ(forms.fallback, QString::fromUtf8(c.fallback));
        // Whether the forms are empty follows from the first address; a refused text has neither
        // address.
        EXPECT_EQ(forms.isEmpty(), *c.first == '\0');
    }
}

TEST(CommonFeedPlaces, BelowThePagesFolderThenAtTheRoot)
{
    const auto texts = [](const QList<QUrl>& urls) {
        QStringList out;
        for (const QUrl& u : urls)
            out << u.toString();
        return out;
    };
    // The order matters, as the search stops at the first place that holds a feed.
    const QStringList root = {"https://primer.si/feed", "https://primer.si/rss", "https://primer.si/rss.xml",
                              "https://primer.si/atom.xml", "https://primer.si/index.xml"};
    EXPECT_EQ(texts(CommonFeedPlaces(QUrl("https://primer.si"))), root);
    // The page's file name and query are dropped. Its folder is then the root, so no folder entry
    // is added before the five root places.
    EXPECT_EQ(texts(CommonFeedPlaces(QUrl("https://primer.si/index.html?x=1"))), root);
    // Dropping "clanek.html" leaves /blog/, whose feed/ comes before the root places, making six
    // in all.
    EXPECT_EQ(texts(CommonFeedPlaces(QUrl("https://primer.si/blog/clanek.html"))),
              QStringList{"https://primer.si/blog/feed/"} + root);
}

// The title "Vir" and the two items are what the overview checks below expect; change them
// together.
const QByteArray kFeed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Vir</title>"
                         "<item><title>A</title></item><item><title>B</title></item></channel></rss>";

QByteArray page(const QByteArray& head)
{
    return "<!DOCTYPE html><html><head><title>Spletna stran</title>" + head +
           "</head><body><h1>Novice</h1></body></html>";
}

// The href goes in as written, so a caller can pass a relative one to test how it is resolved.
QByteArray announce(const QByteArray& href, const QByteArray& type = "application/rss+xml")
{
    return "<link rel=\"alternate\" type=\"" + type + "\" href=\"" + href + "\">";
}

class FindFeedTest : public test::DownloadFixture {
protected:
    // One path serves all searches of a test, so a file left behind by one would still be there
    // for the next; hence the checks that the directory is empty.
    QString file() const { return dir_.filePath("~find.tmp"); }
    QString url(const char* path) const { return server_.url(QString::fromLatin1(path)); }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(server_.port()); }
};

// The table of addresses a user may give and where each leads.
TEST_F(FindFeedTest, EveryFormOfAddressLeadsToItsFeedOrSaysWhyNot)
{
    server_.setRoute("/rss.xml", Route::ok(kFeed, "application/rss+xml"));
    server_.setRoute("/blog/vir.xml", Route::ok(kFeed, "text/xml"));
    server_.setRoute("/drugje/vir.xml", Route::ok(kFeed, "text/xml"));
    server_.setRoute("/feed", Route::ok(kFeed, "application/rss+xml"));
    server_.setRoute("/feed.xml", Route::ok(kFeed, "application/rss+xml"));
    server_.setRoute("/one.html", Route::ok(page(announce("/rss.xml")), "text/html"));
    server_.setRoute("/several.html",
                     Route::ok(page(announce("/missing.xml") + announce("/one.html", "application/atom+xml") +
                                    announce("/rss.xml", "application/feed+json") + announce("/feed")),
                               "text/html; charset=utf-8"));
    server_.setRoute("/blog/index.html", Route::ok(page(announce("vir.xml")), "text/html"));
    // Without the base element "vir.xml" would resolve to /vir.xml, which has no route here.
    server_.setRoute("/based.html", Route::ok(page("<base href=\"/drugje/\">" + announce("vir.xml")), "text/html"));
    server_.setRoute("/site/", Route::ok(page({}), "text/html"));
    // The page's links count from /blog/index.html, where the redirect ended. Resolved against
    // /moved, "vir.xml" would miss the /blog/ folder.
    server_.setRoute("/moved", Route::redirect("/blog/index.html", 301));
    // Redirects to itself, so the fetch ends at the redirect limit: the six requests expected
    // below are the first one and five followed redirects.
    server_.setRoute("/loop", Route::redirect("/loop"));
    // The padding alone is maxBytes long, so with the markup the body exceeds the limit whatever
    // its value.
    server_.setRoute("/huge.html", Route::ok(page({}) + QByteArray(limits_.maxBytes, ' '), "text/html"));
    server_.setRoute("/missing.xml", Route::withStatus(404, "ni"));
    server_.setRoute("/picture.png", Route::ok("\x89PNG\r\n\x1a\n", "image/png"));
    // An announced link that is no feed ends the search as NotAFeed after two requests. The usual
    // places are not tried, although /feed would have answered.
    server_.setRoute("/json-only.html", Route::ok(page(announce("/picture.png", "application/json")), "text/html"));
    server_.setRoute("/api.json", Route::ok("{\"id\": 7}", "application/json"));
    server_.setRoute("/types.html", Route::ok(page(announce("/rss.xml", "application/rss") + announce("/api.json", "application/json")
                                                   + announce("/feed", "application/atom")),
                                              "text/html"));
    // The JSON link is fetched first and fails to read as a feed, then the Atom one succeeds:
    // three requests with the page.
    server_.setRoute("/api-first.html",
                     Route::ok(page(announce("/api.json", "application/json") + announce("/feed", "application/atom")),
                               "text/html"));
    server_.setRoute("/in-body.html", Route::ok("<html><body><div>" + announce("/blog/vir.xml") + "</div></body></html>",
                                                "text/html"));
    // Success must come from the link in the page: /feed.xml is not among the usual places, and
    // guessing would have reached /feed first.
    server_.setRoute("/hostile.html", Route::ok(test::HostilePageBytes("TagOfManyAttributes", limits_.maxBytes - 4096),
                                                "text/html"));

    const QString rss = url("/rss.xml");
    const struct { const char* name; QString typed; FeedProblem problem; QString address; int requests; } cases[] = {
        {"a feed address", rss, FeedProblem::None, rss, 1},
        {"a page announcing one", url("/one.html"), FeedProblem::None, rss, 2},
        {"several: the first that reads as a feed", url("/several.html"), FeedProblem::None, rss, 4},
        {"relative to the page", url("/blog/index.html"), FeedProblem::None, url("/blog/vir.xml"), 2},
        {"relative to where a redirect led", url("/moved"), FeedProblem::None, url("/blog/vir.xml"), 3},
        {"against the page's base", url("/based.html"), FeedProblem::None, url("/drugje/vir.xml"), 2},
        {"none announced, /feed there", url("/site/"), FeedProblem::None, url("/feed"), 3},
        {"feed://", "feed://" + hostPort() + "/rss.xml", FeedProblem::None, "http://" + hostPort() + "/rss.xml", 1},
        {"feed:http://", "feed:" + rss, FeedProblem::None, rss, 1},
        {"no scheme: https finds no server, http does", hostPort() + "/one.html", FeedProblem::None, rss, 2},
        {"announced, none a feed", url("/json-only.html"), FeedProblem::NotAFeed, {}, 2},
        {"types without +xml, RSS first", url("/types.html"), FeedProblem::None, rss, 2},
        {"a site's programming interface first, then its feed", url("/api-first.html"), FeedProblem::None, url("/feed"), 3},
        {"announced in the body", url("/in-body.html"), FeedProblem::None, url("/blog/vir.xml"), 2},
        {"a tag of many thousand attributes before the link", url("/hostile.html"), FeedProblem::None, url("/feed.xml"), 2},
        {"a page too large", url("/huge.html"), FeedProblem::NotAFeed, {}, 1},
        {"a redirect loop", url("/loop"), FeedProblem::NotFound, {}, 6},
        {"a 404", url("/missing.xml"), FeedProblem::NotFound, {}, 1},
        {"not a feed", url("/picture.png"), FeedProblem::NotAFeed, {}, 1},
        {"not the web", "ftp://" + hostPort() + "/rss.xml", FeedProblem::NotWebAddress, {}, 0},
        {"nobody listens", "http://127.0.0.1:9/rss.xml", FeedProblem::NoConnection, {}, 0},
    };
    // One fetcher serves all the cases, so a failed or redirected fetch must not affect the one
    // after it.
    CurlFetcher fetcher(limits_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = int(server_.requests().size());
        QElapsedTimer timer;
        timer.start();
        const FoundFeed found = FindFeed(fetcher, c.typed, file());
        EXPECT_TRUE(test::WithinMs(c.name, timer.elapsed(), 2000));
        EXPECT_EQ(found.problem, c.problem);
        EXPECT_EQ(found.address, c.address);
        // The bytes come back in the result, because the working file is gone by the time FindFeed
        // returns.
        EXPECT_EQ(found.bytes, found.found() ? kFeed : QByteArray());
        // What the dialog shows of it comes with it: the feed is read once.
        EXPECT_EQ(found.overview.isFeed, found.found());
        EXPECT_EQ(found.overview.items, found.found() ? 2 : 0);
        EXPECT_EQ(found.overview.title, found.found() ? "Vir" : "");
        EXPECT_EQ(int(server_.requests().size()) - before, c.requests) << server_.requests().join(' ').toStdString();
        EXPECT_TRUE(leftInDir().isEmpty());
    }
}

TEST_F(FindFeedTest, PageWithNoFeedTriesTheUsualPlacesInOrder)
{
    server_.setRoute("/blog/", Route::ok(page({}), "text/html"));
    // The last place answers 200 but with HTML. The problem must still be NoFeedOnPage, not
    // NotAFeed, since the guess was the search's and not the user's.
    server_.setRoute("/index.xml", Route::ok("<html>not this either</html>", "text/html"));
    CurlFetcher fetcher(limits_);
    const FoundFeed found = FindFeed(fetcher, url("/blog/"), file());
    EXPECT_EQ(found.problem, FeedProblem::NoFeedOnPage);
    EXPECT_EQ(server_.requests(),
              (QStringList{"/blog/", "/blog/feed/", "/feed", "/rss", "/rss.xml", "/atom.xml", "/index.xml"}));
    // Once it is there, the first place that has it wins.
    server_.setRoute("/rss.xml", Route::ok(kFeed, "application/rss+xml"));
    server_.setRoute("/atom.xml", Route::ok(kFeed, "application/atom+xml"));
    // Both places now hold a feed; /rss.xml wins because it stands before /atom.xml in the list.
    EXPECT_EQ(FindFeed(fetcher, url("/blog/"), file()).address, url("/rss.xml"));
    EXPECT_TRUE(leftInDir().isEmpty());
}

// The saver's fetcher: a site's address costs the discovery once, then the
// feed's one request; a feed address costs its one request as it always did.
TEST_F(FindFeedTest, SaverRemembersTheFeedASiteLedToForTheRun)
{
    server_.setRoute("/rss.xml", Route::ok(kFeed, "application/rss+xml"));
    server_.setRoute("/", Route::ok(page(announce("rss.xml")), "text/html"));
    server_.setRoute("/p.jpg", Route::ok("JPEG", "image/jpeg"));
    CurlFetcher curl(limits_);
    // Reads the stored file and removes it, so each fetch starts without the previous one's bytes
    // and the final directory check holds.
    const auto fetchInto = [&](Fetcher& fetcher, const QString& address) {
        const FetchResult r = fetcher.fetch(address, file(), {});
        QFile f(file());
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.remove();
        return std::make_pair(r, bytes);
    };

    FeedFindingFetcher plain(curl, url("/rss.xml"));
    for (int refresh = 0; refresh < 2; ++refresh) {
        EXPECT_EQ(fetchInto(plain, url("/rss.xml")).second, kFeed);
        // The running total is 1 and then 2: a direct feed address adds no discovery request, not
        // even the first time.
        EXPECT_EQ(server_.requests().size(), refresh + 1);
    }
    // Nothing is remembered when the given address was itself the feed.
    EXPECT_TRUE(plain.foundAddress().isEmpty());

    // The blanks and the absent scheme are deliberate: the same raw text goes to the constructor
    // and to the fetches, and must be recognised as the site's address.
    FeedFindingFetcher site(curl, "  " + hostPort() + "/ ");
    const auto [first, firstBytes] = fetchInto(site, "  " + hostPort() + "/ ");
    EXPECT_EQ(first.outcome, FetchOutcome::Stored);
    EXPECT_EQ(firstBytes, kFeed);
    // The final address is that of the feed, not of the site page that led to it.
    EXPECT_EQ(first.finalAddress, url("/rss.xml"));
    EXPECT_EQ(site.foundAddress(), url("/rss.xml"));
    const int afterDiscovery = int(server_.requests().size());
    const auto [again, againBytes] = fetchInto(site, "  " + hostPort() + "/ ");
    EXPECT_EQ(againBytes, kFeed);
    // Exactly one more request, and it goes to the remembered feed without passing through the
    // site's page.
    EXPECT_EQ(server_.requests().size(), afterDiscovery + 1);
    EXPECT_EQ(server_.requests().back(), "/rss.xml");
    // Pictures pass through as they are.
    EXPECT_EQ(fetchInto(site, url("/p.jpg")).second, "JPEG");
    EXPECT_EQ(server_.requests().back(), "/p.jpg");

    // The feed gone from where it was: this refresh fails, the next one asks the site again.
    server_.setRoute("/rss.xml", Route::withStatus(404));
    EXPECT_EQ(fetchInto(site, "  " + hostPort() + "/ ").first.outcome, FetchOutcome::Failed);
    // The failure clears the remembered address, which is what sends the next fetch back to the
    // site's page and on to /novi.xml.
    EXPECT_TRUE(site.foundAddress().isEmpty());
    server_.setRoute("/novi.xml", Route::ok(kFeed, "application/rss+xml"));
    server_.setRoute("/", Route::ok(page(announce("novi.xml")), "text/html"));
    EXPECT_EQ(fetchInto(site, "  " + hostPort() + "/ ").second, kFeed);
    EXPECT_EQ(site.foundAddress(), url("/novi.xml"));
    EXPECT_TRUE(leftInDir().isEmpty());
}

}  // namespace
}  // namespace vs
