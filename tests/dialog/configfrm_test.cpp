/*
 * Drives the settings dialog with keys and clicks and checks what it shows, what it writes to the
 * settings file and how it closes. The fixture opens a Configfrm over a settings store, fake
 * screens and a WebFetcher that answers from a table, so the dialog's feed check runs without a
 * network. A typical test writes the file, opens the dialog, types or clicks, waits for the status
 * line or the closing code, and reads the stored keys back. The Web table is shared between the
 * test and the check's worker, so both sides reach it under its mutex.
 */
#include "dialog/configfrm.h"

#include "dialog/settings_program.h"
#include "feed/fetch/download.h"
#include "settings/feed_list.h"
#include "settings/load_settings.h"
#include "settings_fixture.h"
#include "test_platform.h"
#include "timing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QMutex>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>

// Found by argument lookup for QString, so a failing comparison prints its text.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace vs {
namespace {

// Indexed by channel, 0 to 12. Channels 2 and 3 share /feeds/16.xml, so an address alone does not
// tell which of them was chosen; the tests look at the stored "Kanal" too.
const char* const kPaths[] = {"/feeds/00.xml", "/feeds/01.xml", "/feeds/16.xml", "/feeds/16.xml",
                              "/feeds/04.xml", "/feeds/05.xml", "/feeds/03.xml", "/feeds/18.xml",
                              "/feeds/12.xml", "/feeds/06.xml", "/feeds/08.xml", "/feeds/10.xml",
                              "/feeds/09.xml"};

// The address the dialog is expected to store for a built-in channel; feed(6), for example, ends
// in /feeds/03.xml. The index is not checked and must be 0 to 12.
QString feed(int channel)
{
    return "http://" VS_PORTAL_HOST_FOR_TESTS + QString::fromLatin1(kPaths[channel]);
}

// The escaped ampersand and the two items come back in the status line as "Novice & dogodki" and
// "2 novici"; a change here changes those expected texts.
const QByteArray kFeed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Novice &amp; dogodki</title>"
                         "<item><title>A</title></item><item><title>B</title></item></channel></rss>";
// The query with "=" and "&" shows that an address passes through the settings file unaltered.
const QString kOwnFeed = QStringLiteral("https://news.example.org/feed?a=1&b=2");

// The web as the dialog's check sees it, kept by the test and read by the
// check's worker: answers by address; an unknown one finds no server.
struct Web {
    // The defaults describe a working feed, so {kFeed} is enough to serve one. Tests fill the
    // members by position, as in {kFeed, "application/rss+xml", 200, true}, so their order
    // matters.
    struct Answer {
        QByteArray body;
        QByteArray type = "application/rss+xml";
        int status = 200;
        bool hangs = false;  // answers only when the check is dropped
    };
    // May be called while a check is running. Serving the same address again replaces its earlier
    // answer.
    void serve(const QString& address, const Answer& answer)
    {
        const QMutexLocker lock(&mutex);
        answers.insert(address, answer);
    }
    // Returns a copy made under the lock, so the caller can compare it while the worker goes on
    // adding requests.
    QStringList asked() const
    {
        const QMutexLocker lock(&mutex);
        return requests;
    }
    // Guards both answers and requests; mutable so that the const asked() can lock it.
    mutable QMutex mutex;
    QHash<QString, Answer> answers;
    // In the order of asking, repeats included, which lets a test prove that something was not
    // fetched twice.
    QStringList requests;
};

// Stands in for the network on the check's worker. It shares ownership of the table, so the table
// lives for as long as a fetcher needs it.
class WebFetcher final : public Fetcher {
public:
    explicit WebFetcher(std::shared_ptr<Web> web) : web_(std::move(web)) {}
    // Goes through fetch(), so the request is recorded here as well.
    bool downloadToFile(const QString& address, const QString& file) override
    {
        return fetch(address, file, {}).outcome == FetchOutcome::Stored;
    }
    // Gives one of three results: the untouched default for an unknown address or a cancelled
    // request, a status without a stored file for a code other than 200, or Stored with the body
    // in `file`.
    FetchResult fetch(const QString& address, const QString& file, const FetchValidators&) override
    {
        // Copied out so that the lock is released before the wait below. A hanging answer that
        // held the mutex would block the test in asked() or serve().
        std::optional<Web::Answer> answer;
        {
            const QMutexLocker lock(&web_->mutex);
            // Recorded before the answer is looked up, so an unknown address counts as asked too.
            web_->requests << address;
            if (web_->answers.contains(address))
                answer = web_->answers.value(address);
        }
        FetchResult result;
        if (!answer)
            return result;
        // Polls every 5 ms, so a dropped check gets its worker back almost at once; the test that
        // closes the dialog during a check relies on this.
        while (answer->hangs && !CancelRequested())
            QThread::msleep(5);
        // Applies to answers that do not hang too: after a cancel no file is written.
        if (CancelRequested())
            return result;
        // Set before the body is looked at, so a 404 reaches the dialog with its status and is
        // told apart from a missing connection, which carries none.
        result.httpStatus = answer->status;
        result.finalAddress = address;
        QFile out(file);
        // NewOnly makes open() fail when the file already exists, so the check has to hand over a
        // fresh name for each download. A short write does not count as stored either.
        if (answer->status == 200 && out.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
            out.write(answer->body) == answer->body.size()) {
            result.outcome = FetchOutcome::Stored;
            result.contentType = answer->type;
        }
        return result;
    }

private:
    std::shared_ptr<Web> web_;
};

// One dialog at a time over a settings file that the test controls. Helpers find controls by
// object name and send real key and mouse events, so focus, shortcuts and signals take part as
// they do for a user.
class ConfigfrmTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        // The base goes first: home_ and the store's default path are used right after it.
        SettingsFixture::SetUp();
        // The check's own folder goes here, so the test sees that none stays.
        qputenv("XDG_RUNTIME_DIR", home_.path().toLocal8Bit());
        // The store is optional so that it can be built here and not with the fixture object,
        // before SetUp() has run.
        store_.emplace(SettingsStore::DefaultPath());
        web_->serve(kOwnFeed, {kFeed});
    }

    // Can be called repeatedly in one test; the new dialog takes the place of the last one and
    // reads what that one saved. values_ is passed as it stands, so "Link" from the file is not
    // looked at here; openWithStoredLink() does that.
    Configfrm& open()
    {
        // The factory captures the shared pointer by value, so it does not depend on the fixture
        // when a fetcher is made.
        dialog_ = std::make_unique<Configfrm>(*store_, values_, screens_,
                                              [web = web_] { return std::make_unique<WebFetcher>(web); });
        // Attached before the dialog is shown, so no closing is missed, and renewed with the
        // dialog, so an earlier closing does not count.
        finished_ = std::make_unique<QSignalSpy>(dialog_.get(), &QDialog::finished);
        dialog_->show();
        dialog_->activateWindow();
        // Without an active window QApplication::focusWidget() would not report the dialog's
        // focus, which many tests compare.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
        return *dialog_;
    }

    // T has to match the control's class, or the lookup finds nothing. The EXPECT records the
    // failure but does not stop the test, so the caller still gets the null pointer.
    template <class T = QWidget>
    T* control(const QString& name) const
    {
        T* w = dialog_->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Box 0 holds the minutes between connections to the server, box 1 the seconds between news
    // items.
    QLineEdit* box(int i) const { return control<QLineEdit>(QStringLiteral("Text1(%1)").arg(i)); }
    // One option per channel, 0 to 12.
    QRadioButton* option(int i) const { return control<QRadioButton>(QStringLiteral("Option1(%1)").arg(i)); }
    // Button 0 is Potrdi, which saves; button 1 is Preklic, which does not.
    QPushButton* command(int i) const { return control<QPushButton>(QStringLiteral("Command1(%1)").arg(i)); }
    // Named apart from the channel options, yet exclusive with them: choosing it unchecks the
    // channel and the other way round.
    QRadioButton* ownOption() const { return control<QRadioButton>(QStringLiteral("Option2")); }
    QLineEdit* ownBox() const { return control<QLineEdit>(QStringLiteral("Text2")); }
    QLabel* status() const { return control<QLabel>(QStringLiteral("Label2")); }
    // The dialog's events run until it closed; its closing code, -1 if it did not.
    int closedWithin(int ms) const
    {
        (void)QTest::qWaitFor([&] { return closedWith() != -1; }, ms);
        // The wait's own result is dropped, as this value already tells a closing from a timeout:
        // 1 for accepted, 0 for rejected, -1 for neither.
        return closedWith();
    }
    bool statusBecomes(const QString& text) const
    {
        // Returns as soon as the text matches exactly; the 5 seconds are spent only when it does
        // not come.
        return QTest::qWaitFor([&] { return status()->text() == text; }, 5000);
    }
    QStringList checkFolders() const
    {
        // SetUp() points XDG_RUNTIME_DIR at this folder, so a check's folder left behind shows up
        // here, hidden or not.
        return QDir(home_.path()).entryList({"vitrasol-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // As both programs open it: with "Link" as stored.
    Configfrm& openWithStoredLink()
    {
        // Read first, since the further feeds are read with the link as an argument.
        values_.FeedUrl = ReadFeedUrl(*store_);
        values_.ExtraFeedUrls = ReadExtraFeedUrls(*store_, values_.FeedUrl);
        return open();
    }
    // Replaces the text by key events, as a user would. With an empty `text` the box is just
    // cleared, which does not choose the option beside it.
    void typeOwn(const QString& text) const
    {
        ownBox()->setFocus();
        ownBox()->selectAll();
        QTest::keyClick(ownBox(), Qt::Key_Delete);
        QTest::keyClicks(ownBox(), text);
    }
    // Presses Potrdi; a message box that it opens is closed and its text returned.
    QString confirmAndReadMessage() const
    {
        QString message;
        // The click below does not return while a modal box is open, so the box has to be read and
        // closed from a timer that fires in the box's own event loop.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                box->accept();
            }
        });
        click(command(0));
        QCoreApplication::processEvents();  // no box opened: the look above runs now, not later
        return message;
    }

    // Every message box the dialog opens from now on is answered with
    // `button`; messages_ gathers their texts.
    void answerMessages(QMessageBox::StandardButton button)
    {
        // Replacing the timer ends the previous answer, so a test can say No first and Yes later.
        // messages_ keeps its texts across the change.
        answerer_ = std::make_unique<QTimer>();
        QObject::connect(answerer_.get(), &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Most ticks find no box. One that is not on screen is left for a later tick.
            if (!box || !box->isVisible())
                return;
            messages_ << box->text();
            // The box must offer `button`; QMessageBox::button() returns null for one it does not
            // have.
            box->button(button)->click();
        });
        answerer_->start(10);
    }

    // A radio button reacts on its indicator and text, not on the empty rest of a wide control, so
    // the click goes near the left edge and not into the middle.
    void click(QAbstractButton* b) const { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    void type(int i, const QString& text) const
    {
        // Without clearing the box first, typing 30 into a box that shows 10 would leave both
        // numbers in it.
        box(i)->selectAll();
        QTest::keyClick(box(i), Qt::Key_Delete);
        QTest::keyClicks(box(i), text);
    }
    // Reads through a store of its own, not through store_, to see what was saved. "<missing>"
    // tells an absent key from one stored empty.
    QString stored(const char* key) const { return SettingsStore().read(key, "<missing>"); }
    int closedWith() const
    {
        // Exactly one finished signal counts; a dialog that reported its closing twice would give
        // -1 as well and fail the test.
        return finished_->size() == 1 ? finished_->at(0).at(0).toInt() : -1;
    }

    std::optional<SettingsStore> store_;
    // Carried from one open() to the next like a program's settings in memory;
    // openWithStoredLink() refreshes just the feed addresses.
    SettingsValues values_;
    FakeScreens screens_;
    std::shared_ptr<Web> web_ = std::make_shared<Web>();
    // Declared after the store, values, screens and web it is given, so it is destroyed before
    // them.
    std::unique_ptr<Configfrm> dialog_;
    std::unique_ptr<QSignalSpy> finished_;
    std::unique_ptr<QTimer> answerer_;
    // Grows over the whole test unless the test clears it, so a count covers all the boxes
    // answered since then.
    QStringList messages_;
};

// With no file at all the dialog starts from 10 minutes, 20 seconds and channel 0.
TEST_F(ConfigfrmTest, NothingStoredShowsDefaultsAndPotrdiWritesAllFourInOrder)
{
    open();
    EXPECT_EQ(box(0)->text(), "10");
    EXPECT_EQ(box(1)->text(), "20");
    EXPECT_TRUE(option(0)->isChecked());
    EXPECT_EQ(option(0)->text(), "Vse novice");
    EXPECT_EQ(QApplication::focusWidget(), box(0));
    click(command(0));
    EXPECT_EQ(closedWith(), QDialog::Accepted);
    EXPECT_FALSE(dialog_->isVisible());
    // The whole file is compared, so the order of the keys, their spelling and the absence of a
    // "Viri" line for an empty list are all fixed here.
    EXPECT_EQ(fileBytes(), "[Nastavitve]\n"
                           "PoveziSstreznikom=10\n"
                           "ZamenjajNovico=20\n"
                           "Kanal=0\n"
                           "Link=" + feed(0).toUtf8() + "\n");
}

TEST_F(ConfigfrmTest, StoredChannelSelectsItsOption)
{
    // Fractions are rounded before the range is checked: 12.5 becomes 12 and stays valid, while 13
    // and -1 are out of range and fall back to 0, as do text and a number too large to hold.
    const struct { const char* kanal; int option; } cases[] = {
        {"3", 3}, {"12", 12}, {"2.5", 2}, {"3.5", 4}, {"12.4", 12},  // ties go to even
        {"0", 0}, {"13", 0}, {"12.5", 12}, {"-1", 0}, {"abc", 0}, {"1e400", 0},
    };
    // "Link" holds another channel's feed: the stored channel wins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kanal);
        putFile(QByteArray("[Nastavitve]\nKanal=") + c.kanal + "\nLink=" + feed(1).toUtf8() + "\n");
        openWithStoredLink();
        EXPECT_TRUE(option(c.option)->isChecked());
        // The link in memory is corrected on opening, before anything is confirmed.
        EXPECT_EQ(values_.FeedUrl, feed(c.option));
        // Confirms with nothing changed, so the stored "2.5" is rewritten as "2" and the other
        // channel's link is replaced.
        QTest::keyClick(box(0), Qt::Key_Return);
        EXPECT_EQ(closedWith(), QDialog::Accepted);
        EXPECT_EQ(stored("Kanal"), QString::number(c.option));
        EXPECT_EQ(stored("Link"), feed(c.option));
    }
}

TEST_F(ConfigfrmTest, EveryOptionStoresItsIndexAndFeed)
{
    // Counts down so that each round has to change something: the first dialog opens on channel 0
    // and clicks 12, and the later ones open on the channel above. Counting up, the first click
    // would land on the option already chosen.
    for (int i = 12; i >= 0; --i) {
        SCOPED_TRACE(i);
        open();
        click(option(i));
        EXPECT_TRUE(option(i)->isChecked());
        click(command(0));
        EXPECT_EQ(stored("Kanal"), QString::number(i));
        EXPECT_EQ(stored("Link"), feed(i));
    }
    // A sample of the labels, one with a letter outside ASCII, ties option numbers to channel
    // names.
    open();
    EXPECT_EQ(option(2)->text(), "Svet");
    EXPECT_EQ(option(12)->text(), "Znanost in tehnologije");
    EXPECT_EQ(option(10)->text(), "Črna kronika");
}

// A group of radio buttons is one Tab stop, at the checked option.
TEST_F(ConfigfrmTest, TabVisitsBoxesSelectedOptionThenButtons)
{
    putFile("[Nastavitve]\nKanal=5\n");
    open();
    // Odstrani is left out while the list is empty.
    const QWidget* order[] = {box(0),        box(1),           option(5),  ownBox(),  control("List1"),
                              control("Text3"), control("Command2(0)"), command(0), command(1), box(0)};
    // The focus is compared before Tab is pressed, so the first entry is where the dialog opens
    // and the closing box(0) proves that the round wraps.
    for (const QWidget* expected : order) {
        EXPECT_EQ(QApplication::focusWidget(), expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // With the feed of one's own chosen, its option is the group's stop.
    putFile("[Nastavitve]\nKanal=5\nLink=https://news.example.org/rss\n");
    openWithStoredLink();
    // Stops after the list: the controls beyond it do not depend on the chosen feed.
    const QWidget* ownOrder[] = {box(0), box(1), ownOption(), ownBox(), control("List1")};
    for (const QWidget* expected : ownOrder) {
        EXPECT_EQ(QApplication::focusWidget(), expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(ConfigfrmTest, OwnFeedIsStoredKeptOnEachConfirmationUntilAChannelIsPicked)
{
    putFile("[Nastavitve]\nKanal=7\n");
    openWithStoredLink();
    EXPECT_TRUE(option(7)->isChecked());
    EXPECT_TRUE(ownBox()->text().isEmpty());
    typeOwn(" https://news.example.org/feed?a=1&b=2 ");  // pasted with spaces around it
    // Typing alone chooses the own feed and releases the channel; nobody clicked the option.
    EXPECT_TRUE(ownOption()->isChecked());
    EXPECT_FALSE(option(7)->isChecked());
    QTest::keyClick(ownBox(), Qt::Key_Return);
    // The address is new, so the closing waits for the check to end.
    EXPECT_EQ(closedWithin(5000), QDialog::Accepted);
    EXPECT_EQ(stored("Link"), "https://news.example.org/feed?a=1&b=2");
    EXPECT_EQ(stored("Kanal"), "7");  // the last channel, for when it is picked again

    // Two rounds, because an address altered a little on saving or loading would drift further
    // with each confirmation.
    for (int confirmation = 0; confirmation < 2; ++confirmation) {
        SCOPED_TRACE(confirmation);
        openWithStoredLink();
        EXPECT_TRUE(ownOption()->isChecked());
        EXPECT_EQ(ownBox()->text(), "https://news.example.org/feed?a=1&b=2");
        click(command(0));
        EXPECT_EQ(closedWithin(5000), QDialog::Accepted);
        EXPECT_EQ(stored("Link"), "https://news.example.org/feed?a=1&b=2");
        EXPECT_EQ(stored("Kanal"), "7");
    }

    openWithStoredLink();
    click(option(4));
    EXPECT_FALSE(ownOption()->isChecked());
    click(command(0));
    // The channel's address takes the place of the own feed in "Link", and the next opening shows
    // the channel again.
    EXPECT_EQ(stored("Link"), feed(4));
    EXPECT_EQ(stored("Kanal"), "4");
    openWithStoredLink();
    EXPECT_TRUE(option(4)->isChecked());
    EXPECT_FALSE(ownOption()->isChecked());
}

// A site's address is checked as it is typed, and Potrdi, pressed before the
// check ended, saves the feed the site announces once it has.
TEST_F(ConfigfrmTest, PotrdiWaitsForTheCheckAndSavesTheFeedASiteLeadsTo)
{
    web_->serve("https://www.primer.si", {"<html><head><link rel=\"alternate\" type=\"application/rss+xml\""
                                          " href=\"/novice.xml\"></head><body></body></html>", "text/html"});
    web_->serve("https://www.primer.si/novice.xml", {kFeed});
    putFile("[Nastavitve]\nKanal=4\n");
    openWithStoredLink();
    EXPECT_TRUE(status()->text().isEmpty());
    typeOwn("www.primer.si");
    // Shown at once, while the check still waits out its pause and has sent no request.
    EXPECT_EQ(status()->text(), "Preverjam …");
    QTest::keyClick(ownBox(), Qt::Key_Return);
    // Open and answering while the check runs; no address asked yet.
    EXPECT_EQ(closedWith(), -1);
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(closedWithin(5000), QDialog::Accepted);
    EXPECT_EQ(stored("Link"), "https://www.primer.si/novice.xml");
    EXPECT_EQ(stored("Kanal"), "4");
    // The missing scheme was filled in as https, and the two requests are the page and its feed:
    // confirming adds no third one.
    EXPECT_EQ(web_->asked(), (QStringList{"https://www.primer.si", "https://www.primer.si/novice.xml"}));
    // The dialog is destroyed before the look at the folders, so the check has had its chance to
    // clean up.
    dialog_.reset();
    EXPECT_TRUE(checkFolders().isEmpty());
}

// A "Link" written by hand or by an older version as a site's bare address
// opens as the feed of one's own and is checked; a confirmation once the
// check found the feed keeps the feed it leads to, one before it keeps the
// address as it was. A channel's address and nothing at all open as channels.
TEST_F(ConfigfrmTest, AStoredSiteAddressOpensAsTheOwnFeedAndSavesTheFeedItLeadsTo)
{
    web_->serve("https://www.primer.si", {"<html><head><link rel=\"alternate\" type=\"application/rss+xml\""
                                          " href=\"/novice.xml\"></head><body></body></html>", "text/html"});
    web_->serve("https://www.primer.si/novice.xml", {kFeed});
    // The second form has a feed: scheme and spaces around it; the box shows it trimmed but keeps
    // the scheme.
    for (const char* link : {"www.primer.si", " feed://www.primer.si "}) {
        for (const bool checked : {true, false}) {
            SCOPED_TRACE(std::string(link) + (checked ? ", checked" : ", at once"));
            putFile(QByteArray("[Nastavitve]\nKanal=4\nLink=") + link + "\n");
            openWithStoredLink();
            EXPECT_TRUE(ownOption()->isChecked());
            EXPECT_EQ(ownBox()->text(), QString::fromLatin1(link).trimmed());
            if (checked) {
                EXPECT_TRUE(statusBecomes("Vir: «Novice & dogodki» – 2 novici"));
            }
            click(command(0));
            // Read without waiting: an address that was already stored does not hold up Potrdi,
            // whether its check has ended or not.
            EXPECT_EQ(closedWith(), QDialog::Accepted);
            EXPECT_EQ(stored("Link"), checked ? "https://www.primer.si/novice.xml" : QString(link).trimmed());
            EXPECT_EQ(stored("Kanal"), "4");
        }
    }
    for (const QByteArray& link : {feed(4).toUtf8(), QByteArray()}) {
        SCOPED_TRACE(link.constData());
        putFile("[Nastavitve]\nKanal=4\nLink=" + link + "\n");
        openWithStoredLink();
        EXPECT_FALSE(ownOption()->isChecked());
        EXPECT_TRUE(option(4)->isChecked());
    }
}

// Offline, or with the feed's server silent, the settings still save: the
// feed of one's own kept before stays without a check and without a question.
TEST_F(ConfigfrmTest, OfflineTheSavedFeedOfOnesOwnAndChangedNumbersAreSaved)
{
    const QString hanging = "https://slow.example/rss";
    // The answer hangs until the check is dropped, so in this case Potrdi has to close the dialog
    // during a running check.
    web_->serve(hanging, {kFeed, "application/rss+xml", 200, true});
    const struct { const char* what; QString link; bool afterCheck; } cases[] = {
        {"offline, at once", "https://offline.example/rss", false},
        {"offline, the check said so", "https://offline.example/rss", true},
        {"a server that never answers", hanging, false},
    };
    // No question is expected. Should one appear, No keeps the dialog open, so the test fails on
    // the closing code and does not hang in the box.
    answerMessages(QMessageBox::No);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putFile("[Nastavitve]\nKanal=4\nLink=" + c.link.toUtf8() + "\n");
        openWithStoredLink();
        if (c.afterCheck) {
            EXPECT_TRUE(statusBecomes("Ni povezave s strežnikom."));
        }
        // Changed numbers show that the whole save goes through, not just a close without changes.
        type(0, "30");
        type(1, "45");
        click(command(0));
        EXPECT_EQ(closedWith(), QDialog::Accepted);
        EXPECT_EQ(stored("PoveziSstreznikom"), "30");
        EXPECT_EQ(stored("ZamenjajNovico"), "45");
        EXPECT_EQ(stored("Kanal"), "4");
        EXPECT_EQ(stored("Link"), c.link);
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
}

// A new address that cannot be checked for the network's sake is kept only
// when the user says so; until then nothing is saved.
TEST_F(ConfigfrmTest, ANewAddressThatCannotBeCheckedAsksWhetherToKeepIt)
{
    // Compared byte for byte below, to prove that refusing the address also holds back the changed
    // minutes.
    const QByteArray before = "[Nastavitve]\nKanal=4\n";
    putFile(before);
    openWithStoredLink();
    type(0, "30");
    typeOwn(" nobody.example/rss ");
    answerMessages(QMessageBox::No);
    click(command(0));  // while the check runs: asked once it ends
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages_.isEmpty(); }, 5000));
    EXPECT_EQ(status()->text(), "Ni povezave s strežnikom.");
    // A reference into messages_, so it is to be used before the next answer is appended.
    const QString& question = messages_.first();
    EXPECT_TRUE(question.contains("«nobody.example/rss»")) << question.toStdString();
    EXPECT_TRUE(question.contains("ni povezave s strežnikom")) << question.toStdString();
    EXPECT_TRUE(question.contains("Ga vseeno shranim kot lastni vir?")) << question.toStdString();
    // Gives a dialog that wrongly goes on to close after No the time to do so before the next
    // checks.
    QTest::qWait(50);
    EXPECT_EQ(closedWith(), -1);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(dialog_->focusWidget(), ownBox());

    // The check's result is known by now, so the second Potrdi asks straight away and needs no
    // wait.
    answerMessages(QMessageBox::Yes);
    click(command(0));
    EXPECT_EQ(closedWith(), QDialog::Accepted);
    // One question per press of Potrdi.
    EXPECT_EQ(messages_.size(), 2);
    // Kept as typed apart from the spaces: no scheme is added to an address that could not be
    // checked.
    EXPECT_EQ(stored("Link"), "nobody.example/rss");
    EXPECT_EQ(stored("PoveziSstreznikom"), "30");
    EXPECT_EQ(stored("Kanal"), "4");
}

// Covers the outcomes of a check: a feed, a page without one, a missing page, a file of another
// kind and no connection. The rows that are not feeds go on to try Potrdi.
TEST_F(ConfigfrmTest, StatusLineTellsTheFeedsTitleAndItemsOrWhyItCannotBeRead)
{
    const QString page = "<html><head><title>Stran</title></head><body>Brez virov</body></html>";
    web_->serve("https://site.example/", {page.toUtf8(), "text/html"});
    web_->serve("https://gone.example/x.xml", {{}, "text/html", 404});
    web_->serve("https://picture.example/p.png", {"\x89PNG\r\n\x1a\n", "image/png"});
    // A certain non-feed stays without a word; only the network's failure asks.
    const struct { QString typed; QString status; bool asks; } cases[] = {
        {kOwnFeed, "Vir: «Novice & dogodki» – 2 novici", false},
        {"feed:" + kOwnFeed, "Vir: «Novice & dogodki» – 2 novici", false},
        {"https://site.example/", "Stran ne navaja nobenega vira novic.", false},
        {"https://gone.example/x.xml", "Naslova ni mogoče najti.", false},
        {"https://picture.example/p.png", "Na tem naslovu ni vira novic.", false},
        {"nobody.example", "Ni povezave s strežnikom.", true},
    };
    answerMessages(QMessageBox::No);
    putFile("[Nastavitve]\nKanal=4\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        openWithStoredLink();
        // The same channel file serves all rows, so the typed address is new each time and its
        // check decides.
        typeOwn(c.typed);
        EXPECT_TRUE(statusBecomes(c.status)) << status()->text().toStdString();
        // A screen reader gets the same words as the visible line.
        EXPECT_EQ(status()->accessibleDescription(), c.status);
        // A feed's row ends here, because confirming it would save it and change the file that the
        // later rows compare.
        if (c.status.startsWith("Vir:"))
            continue;
        // Potrdi keeps the dialog open, the reason still shown, nothing saved.
        messages_.clear();
        click(command(0));
        QTest::qWait(50);
        // Exactly one question when the network failed; none when the check is certain that there
        // is no feed.
        EXPECT_EQ(messages_.size(), c.asks ? 1 : 0);
        EXPECT_EQ(closedWith(), -1);
        EXPECT_EQ(status()->text(), c.status);
        EXPECT_EQ(dialog_->focusWidget(), ownBox());
        EXPECT_EQ(fileBytes(), "[Nastavitve]\nKanal=4\n");
    }
    EXPECT_EQ(status()->accessibleName(), "Stanje lastnega vira");
}

// The last text wins: an older check still running is dropped, and the
// pause means a text typed letter by letter is asked about once.
TEST_F(ConfigfrmTest, NewerTextDropsTheOlderCheck)
{
    // Hangs until it is cancelled, so the first check is certain to be still running when newer
    // text arrives.
    web_->serve("https://slow.example/rss", {kFeed, "application/rss+xml", 200, true});
    putFile("[Nastavitve]\nKanal=4\n");
    openWithStoredLink();
    typeOwn("https://slow.example/rss");
    // Waits for the request itself. Typing earlier would replace a check still in its pause and
    // miss the case of a running one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return web_->asked().contains("https://slow.example/rss"); }, 5000));
    typeOwn(kOwnFeed);
    EXPECT_EQ(status()->text(), "Preverjam …");
    EXPECT_TRUE(statusBecomes("Vir: «Novice & dogodki» – 2 novici"));
    // Time for a late result of the dropped check to overwrite the line, if it were let through.
    QTest::qWait(100);
    EXPECT_EQ(status()->text(), "Vir: «Novice & dogodki» – 2 novici");
    // Typed one key at a time: only the whole address is fetched.
    EXPECT_EQ(web_->asked(), (QStringList{"https://slow.example/rss", kOwnFeed}));
    // Closing while a check hangs cuts it short, and nothing stays behind.
    typeOwn("https://slow.example/rss");
    // The slow address is asked anew, as the third request; from here the worker is known to hang.
    ASSERT_TRUE(QTest::qWaitFor([&] { return web_->asked().size() == 3; }, 5000));
    QElapsedTimer closing;
    closing.start();
    // Destroying the dialog cancels the check, and the time taken shows that it does not wait for
    // an answer that would not come.
    dialog_.reset();
    EXPECT_TRUE(test::WithinMs("closing during a check", closing.elapsed(), 1000));
    EXPECT_TRUE(checkFolders().isEmpty());
}

// The line sits in the room below the address box, inside the frame, and
// a long title gives way to the count.
TEST_F(ConfigfrmTest, StatusLineFitsBelowTheBoxAndShortensALongTitle)
{
    // 132 characters, far more than the line can show.
    const QString longTitle = QString("Zelo dolg naslov vira ").repeated(6);
    web_->serve("https://long.example/rss",
                {"<rss><channel><title>" + longTitle.toUtf8() + "</title><item><title>A</title></item></channel></rss>"});
    putFile("[Nastavitve]\nKanal=4\n");
    openWithStoredLink();
    typeOwn("https://long.example/rss");
    ASSERT_TRUE(QTest::qWaitFor([&] { return status()->text().startsWith("Vir:"); }, 5000));
    // The ellipsis stands inside the quotation marks: the title is cut, the count stays whole.
    EXPECT_TRUE(status()->text().endsWith("…» – 1 novica")) << status()->text().toStdString();
    // Measured with the label's own font, so a text one pixel too wide fails.
    EXPECT_LE(QFontMetrics(status()->font()).horizontalAdvance(status()->text()), status()->width());
    // The description keeps the full title, without the trailing space that the repetition leaves.
    EXPECT_EQ(status()->accessibleDescription(), "Vir: «" + longTitle.trimmed() + "» – 1 novica");
    // QRect::bottom() is the last row inside a rectangle, so a line that starts below bottom() + 1
    // leaves at least one free row under the box.
    const QRect box = ownBox()->geometry();
    const QRect line = status()->geometry();
    // A row of its own: clear of the box above it and of the frame's border below.
    EXPECT_GT(line.top(), box.bottom() + 1);
    EXPECT_EQ(line.left(), box.left());
    EXPECT_LT(line.bottom(), control("Frame2")->height() - 4);
    EXPECT_GE(line.height(), QFontMetrics(status()->font()).height());
}

// The further feeds of "Viri": seen in the list, added through the box as
// "Lastni vir" is checked (a site's address gives its feed), removed with
// Delete or Odstrani, all from the keyboard, and saved by Potrdi.
TEST_F(ConfigfrmTest, FurtherFeedsAreSeenAddedAndRemovedFromTheKeyboard)
{
    web_->serve("https://www.primer.si", {"<html><head><link rel=\"alternate\" type=\"application/rss+xml\""
                                          " href=\"/novice.xml\"></head><body></body></html>", "text/html"});
    web_->serve("https://www.primer.si/novice.xml", {kFeed});
    // Two spaces separate the addresses, and the list must not show an empty entry between them.
    putFile("[Nastavitve]\nKanal=4\nViri=https://a.example/rss  www.b.example\n");
    openWithStoredLink();
    auto* list = control<QListWidget>("List1");
    auto* box = control<QLineEdit>("Text3");
    auto* line = control<QLabel>("Label3");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "https://a.example/rss");
    EXPECT_EQ(list->item(1)->text(), "www.b.example");
    EXPECT_EQ(list->accessibleName(), "Dodatni viri novic");
    EXPECT_EQ(box->accessibleName(), "Naslov novega vira");
    EXPECT_EQ(line->accessibleName(), "Stanje novega vira");

    box->setFocus();
    QTest::keyClicks(box, "www.primer.si");
    // Dodaj is pressed after the check has found the feed, so the entry appears at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->text() == "Vir: «Novice & dogodki» – 2 novici"; }, 5000));
    // Dodaj is the stop right after the box, and Space presses it.
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control("Command2(0)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(list->count(), 3);
    // The entry is the feed that the site leads to, not the typed address.
    EXPECT_EQ(list->item(2)->text(), "https://www.primer.si/novice.xml");
    EXPECT_EQ(list->item(2)->data(Qt::AccessibleDescriptionRole).toString(), "Vir: «Novice & dogodki» – 2 novici");
    EXPECT_TRUE(box->text().isEmpty());

    list->setFocus();
    // Delete acts on the current row. Afterwards the next entry moves up and becomes current, so
    // repeated presses go on removing.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "www.b.example");
    EXPECT_EQ(list->currentRow(), 0);
    click(command(0));
    EXPECT_EQ(closedWith(), QDialog::Accepted);
    // Saved with one space between the addresses, in the order of the list.
    EXPECT_EQ(stored("Viri"), "www.b.example https://www.primer.si/novice.xml");
    EXPECT_EQ(stored("Kanal"), "4");
    EXPECT_EQ(stored("Link"), feed(4));

    // Odstrani takes the rest; the key stays, empty.
    openWithStoredLink();
    // Opening again destroyed the old dialog and its controls, so the pointer has to be looked up
    // anew.
    list = control<QListWidget>("List1");
    // No row is chosen between the two clicks, so the button has to find an entry to remove by
    // itself.
    for (int i = 0; i < 2; ++i)
        click(control<QPushButton>("Command2(1)"));
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(control("Command2(1)")->isEnabled());
    click(command(0));
    // Empty and not "<missing>": the key was in the file and is kept.
    EXPECT_EQ(stored("Viri"), "");
}

// Potrdi adds what the box holds as Dodaj would: a feed once its check found
// it; offline, when the user says so; never a certain non-feed.
TEST_F(ConfigfrmTest, PotrdiAddsTheTypedFeedAsDodajWould)
{
    web_->serve("https://gone.example/x.xml", {{}, "text/html", 404});
    const QByteArray before = "[Nastavitve]\nKanal=4\nViri=https://a.example/rss\n";
    // Each row opens a new dialog on the same file, types into the box for a further feed and
    // presses Enter, which confirms the whole dialog.
    const struct {
        const char* what;
        QString typed;
        QMessageBox::StandardButton answer;
        QString viri;  // empty: nothing saved
    } cases[] = {
        {"a feed, while its check runs", kOwnFeed, QMessageBox::No, "https://a.example/rss " + kOwnFeed},
        {"unreachable, kept", "nobody.example/rss", QMessageBox::Yes, "https://a.example/rss nobody.example/rss"},
        {"unreachable, not kept", "nobody.example/rss", QMessageBox::No, {}},
        {"certainly no feed", "https://gone.example/x.xml", QMessageBox::Yes, {}},
        {"no web address", "ftp://a.example/rss", QMessageBox::Yes, {}},
        {"the one on the list already", "https://A.example/rss#x", QMessageBox::Yes, "https://a.example/rss"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putFile(before);
        // Serves the last row: host case and fragment differ from the stored entry, but both mean
        // the same feed, so the list stays as it was.
        web_->serve("https://A.example/rss#x", {kFeed});
        openWithStoredLink();
        answerMessages(c.answer);
        auto* box = control<QLineEdit>("Text3");
        box->setFocus();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        if (c.viri.isEmpty()) {
            // Nothing signals that the dialog stays open, so the test waits out the check's pause
            // and a margin of 200 ms.
            QTest::qWait(FeedCheck::kPauseMs + 200);
            EXPECT_EQ(closedWith(), -1);
            EXPECT_EQ(fileBytes(), before);
            // The focus is back in the box that needs mending.
            EXPECT_EQ(dialog_->focusWidget(), box);
        } else {
            EXPECT_EQ(closedWithin(5000), QDialog::Accepted);
            EXPECT_EQ(stored("Viri"), c.viri);
        }
    }
}

// Ten at most: a full list says so and takes no more until one goes; a
// feed that is Link itself is not kept twice.
TEST_F(ConfigfrmTest, TheListHoldsTenFeedsAndNoneTwice)
{
    // As many different addresses as the list can take, so the dialog opens full.
    QStringList ten;
    for (int i = 1; i <= kMaxExtraFeeds; ++i)
        ten << QStringLiteral("https://vir%1.example/rss").arg(i);
    putFile("[Nastavitve]\nLink=" + kOwnFeed.toUtf8() + "\nViri=" + ten.join(' ').toUtf8() + "\n");
    openWithStoredLink();
    auto* list = control<QListWidget>("List1");
    auto* line = control<QLabel>("Label3");
    EXPECT_EQ(list->count(), kMaxExtraFeeds);
    // Already said on opening, before anything is typed.
    EXPECT_EQ(line->text(), "Seznam je poln: dodaš lahko največ 10 virov.");
    auto* box = control<QLineEdit>("Text3");
    box->setFocus();
    QTest::keyClicks(box, "https://news.example.org/drugi");
    // The check asks after a pause in typing, so the answer can be added after the keys were sent.
    web_->serve("https://news.example.org/drugi", {kFeed});
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->text().startsWith("Vir:"); }, 5000));
    click(control<QPushButton>("Command2(0)"));
    // The refused address stays in the box, so the click on Dodaj below can add it once a row is
    // free.
    EXPECT_EQ(list->count(), kMaxExtraFeeds);
    EXPECT_EQ(line->text(), "Seznam je poln: dodaš lahko največ 10 virov.");
    list->setCurrentRow(0);
    click(control<QPushButton>("Command2(1)"));
    click(control<QPushButton>("Command2(0)"));
    ASSERT_EQ(list->count(), kMaxExtraFeeds);
    // New entries go to the end of the list.
    EXPECT_EQ(list->item(kMaxExtraFeeds - 1)->text(), "https://news.example.org/drugi");
    // The feed of one's own in the list as well: kept once, as Link.
    box->setFocus();
    list->setCurrentRow(0);
    click(control<QPushButton>("Command2(1)"));
    // The address equals "Link". The list accepts it here, and saving leaves it out.
    QTest::keyClicks(box, kOwnFeed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->text().startsWith("Vir:"); }, 5000));
    click(control<QPushButton>("Command2(0)"));
    ASSERT_EQ(list->count(), kMaxExtraFeeds);
    click(command(0));
    EXPECT_EQ(closedWithin(5000), QDialog::Accepted);
    EXPECT_EQ(stored("Link"), kOwnFeed);
    const QStringList saved = stored("Viri").split(' ');
    // The list shows ten; the one that equals "Link" is dropped on saving, which leaves nine.
    EXPECT_EQ(saved.size(), kMaxExtraFeeds - 1);
    EXPECT_FALSE(saved.contains(kOwnFeed));
    EXPECT_TRUE(saved.contains("https://news.example.org/drugi"));
}

// Slovene has one form for 1, one for 2, one for 3 and 4, and another for the rest.
TEST(NewsCountText, SloveneFormsByTheLastTwoDigits)
{
    // The last two digits decide: 101 counts as 1 and gives "novica", 1003 as 3 and gives
    // "novice", but 111 counts as 11 and gives "novic", as 21 does.
    const struct { int count; const char* text; } cases[] = {
        {0, "0 novic"},     {1, "1 novica"},     {2, "2 novici"},     {3, "3 novice"},     {4, "4 novice"},
        {5, "5 novic"},     {11, "11 novic"},    {12, "12 novic"},    {21, "21 novic"},    {25, "25 novic"},
        {101, "101 novica"}, {102, "102 novici"}, {104, "104 novice"}, {111, "111 novic"}, {1003, "1003 novice"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewsCountText(c.count), QString::fromUtf8(c.text)) << c.count;
}

// Each address is refused without a network check; the same open dialog then saves a channel,
// which shows that the refusal leaves it usable.
TEST_F(ConfigfrmTest, AddressNotHttpIsRefusedWithAMessageAndNothingSaved)
{
    // Blank text, other schemes, web addresses without a host, and a feed: prefix around a scheme
    // that is not http.
    const char* const refused[] = {
        "", "   ", "ftp://news.example.org/rss.xml", "file:///etc/passwd", "mailto:urednik@primer.si",
        "javascript:alert(1)", "http://", "https:///rss.xml", "feed:ftp://news.example.org/",
    };
    const QByteArray before = "[Nastavitve]\nPoveziSstreznikom=15\nKanal=2\n";
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        putFile(before);
        openWithStoredLink();
        // A valid change beside the refused address: it must stay unsaved until the dialog is
        // confirmed.
        type(0, "30");
        typeOwn(QString::fromUtf8(address));
        ownOption()->setChecked(true);  // an empty box is chosen by its option
        // Blank text gets no complaint in the status line; the message box speaks up on Potrdi.
        EXPECT_EQ(status()->text(), QString(address).trimmed().isEmpty()
                                        ? QString()
                                        : "To ni spletni naslov; vpiši na primer www.primer.si.");
        const QString message = confirmAndReadMessage();
        EXPECT_TRUE(message.contains("http:// ali https://")) << message.toStdString();
        EXPECT_TRUE(message.contains("Nastavitve niso shranjene.")) << message.toStdString();
        EXPECT_EQ(closedWith(), -1);  // the dialog stays open for a correction
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_EQ(dialog_->focusWidget(), ownBox());  // where the focus goes back to
        EXPECT_EQ(fileBytes(), before);
        // Picking a channel then saves it, and the box's text is left behind.
        click(option(9));
        click(command(0));
        EXPECT_EQ(closedWith(), QDialog::Accepted);
        EXPECT_EQ(stored("Link"), feed(9));
        EXPECT_EQ(stored("Kanal"), "9");
        // The minutes typed before the refusal were kept in the box and are saved now.
        EXPECT_EQ(stored("PoveziSstreznikom"), "30");
    }
}

// Where the design gives no text, Qt's own comes in Slovene, and a message
// box speaks in the dialog's font.
TEST_F(ConfigfrmTest, QtsOwnTextsAreSloveneAndMessagesUseTheDialogsFont)
{
    putFile("[Nastavitve]\nKanal=2\n");
    open();
    const QString dialogFont = option(0)->font().family();
    QStringList buttons;
    QString font;
    // Has to be called before the click that opens a box, since that click does not return until
    // the box closes. It appends to `buttons`, so the list is cleared between uses.
    const auto look = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // "qt_msgbox_label" is the object name that Qt gives to the label with the message
            // text.
            font = box->findChild<QLabel*>("qt_msgbox_label")->font().family();
            // Two buttons mean a question, answered No so that nothing is saved; a single button
            // is the plain message's Ok.
            box->button(box->buttons().size() > 1 ? QMessageBox::No : QMessageBox::Ok)->click();
        });
    };
    // 0 minutes is below the least allowed, which brings up the message with one button.
    type(0, "0");
    look();
    click(command(0));
    EXPECT_EQ(buttons, QStringList{"V redu"});
    EXPECT_EQ(font, dialogFont);

    // Mended first, or the message about the number would come up again in place of the question.
    type(0, "10");
    typeOwn("nobody.example");
    ASSERT_TRUE(statusBecomes("Ni povezave s strežnikom."));
    buttons.clear();
    look();
    click(command(0));
    // The order of the buttons depends on the platform's style, so they are compared sorted.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Da", "&Ne"}));
    EXPECT_EQ(font, dialogFont);

    // createStandardContextMenu() leaves the menu to the caller, hence the owning pointer.
    const std::unique_ptr<QMenu> menu(box(0)->createStandardContextMenu());
    QStringList items;
    for (const QAction* a : menu->actions())
        items << a->text();
    // Compared by its beginning, because a menu text can carry its shortcut after the words.
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const QString& t) { return t.startsWith("Izberi vse"); }))
        << items.join(" | ").toStdString();
}

// Every control the keyboard reaches shows it has the focus, Potrdi too,
// whose default look (Enter presses it) is not its focus: at least the
// least area of a focus indicator (a 1 px perimeter, or a 4 px line along
// the shorter side) turns 3:1 in contrast from its look without the focus.
TEST_F(ConfigfrmTest, FocusShowsOnEveryControl)
{
    putFile("[Nastavitve]\nKanal=5\nLink=https://news.example.org/rss\n");
    web_->serve("https://news.example.org/rss", {kFeed});
    openWithStoredLink();
    // Relative luminance as the web's accessibility guidelines define it: each sRGB channel is
    // made linear, then weighted. Black gives 0, white 1.
    const auto luminance = [](QRgb c) {
        const auto lin = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
    };
    const auto shown = [](QWidget* w) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->deselect();  // the selection is no focus ring, nor the scroll to the cursor
            edit->setCursorPosition(0);
        }
        // One pixel format for both pictures, so that the colours read from them can be compared.
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Each control without the focus: the focus on the first box, or for
    // that box on the second.
    QHash<QWidget*, QImage> unfocused;
    QList<QWidget*> chain;
    // The focus chain is a ring that also holds widgets Tab does not stop at. The walk starts at
    // the second box and ends after the first one, so it goes round once.
    for (QWidget* w = box(1);; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(dialog_.get()))
            chain << w;
        if (w == box(0))
            break;
    }
    // The first box is pictured while the second has the focus; the others are pictured with the
    // focus on the first.
    box(1)->setFocus();
    unfocused.insert(box(0), shown(box(0)));
    box(0)->setFocus();
    for (QWidget* w : chain)
        if (w != box(0))
            unfocused.insert(w, shown(w));
    // Makes sure that the walk reached the controls that matter most; an empty chain would let the
    // loop below pass without checking anything.
    ASSERT_TRUE(chain.contains(command(0)) && chain.contains(ownOption()) && chain.contains(ownBox()));

    // The focus is on the first box here, and as many Tabs as the chain has widgets make at least
    // a full round.
    for (int step = 0; step < chain.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        // A stop without an earlier picture cannot be compared, so it fails by name.
        ASSERT_TRUE(unfocused.contains(w)) << w->objectName().toStdString();
        const QImage before = unfocused.value(w);
        const QImage after = shown(w);
        ASSERT_EQ(before.size(), after.size());
        int contrasting = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                const double a = luminance(before.pixel(x, y)), b = luminance(after.pixel(x, y));
                // The contrast ratio of one pixel before and after. Black turning white gives 1.05
                // / 0.05 = 21; an unchanged pixel gives 1 and does not count.
                contrasting += (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3 ? 1 : 0;
            }
        }
        const int side = std::min(w->width(), w->height());
        // For 81 by 33 pixels the perimeter is 2 * 114 - 4 = 224 and the line along the short side
        // 4 * 33 = 132, so 132 are needed. For 17 by 17 the perimeter's 64 is less than 68.
        const int least = std::min(2 * (w->width() + w->height()) - 4, 4 * side);
        EXPECT_GE(contrasting, least) << w->objectName().toStdString();
    }
}

TEST_F(ConfigfrmTest, ArrowsMoveTheSelectionInsideTheGroup)
{
    putFile("[Nastavitve]\nKanal=11\n");
    open();
    option(11)->setFocus();
    // Down and Right go forward, Up and Left back, and the ends join: Right from 12 reaches 0, Up
    // from 0 returns to 12.
    const struct { Qt::Key key; int option; } steps[] = {
        {Qt::Key_Down, 12}, {Qt::Key_Right, 0}, {Qt::Key_Up, 12}, {Qt::Key_Left, 11}, {Qt::Key_Up, 10},
    };
    for (const auto& s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_EQ(QApplication::focusWidget(), option(s.option));
        EXPECT_TRUE(option(s.option)->isChecked());
        // The values in memory follow the selection at once, before Potrdi.
        EXPECT_EQ(values_.ChannelIndex, s.option);
        EXPECT_EQ(values_.FeedUrl, feed(s.option));
    }
}

// Preklic is the one place where Enter does not save, because the focused button gets the key.
TEST_F(ConfigfrmTest, EnterConfirmsUnlessOnPreklicEscCancelsAnywhere)
{
    const struct { const char* focus; Qt::Key key; bool saves; } cases[] = {
        {"Text1(0)", Qt::Key_Return, true}, {"Text1(1)", Qt::Key_Enter, true},
        {"Option1(0)", Qt::Key_Return, true}, {"Command1(0)", Qt::Key_Return, true},
        {"Command1(1)", Qt::Key_Return, false},
        {"Text1(0)", Qt::Key_Escape, false}, {"Text1(1)", Qt::Key_Escape, false},
        {"Option1(0)", Qt::Key_Escape, false}, {"Command1(0)", Qt::Key_Escape, false},
        {"Command1(1)", Qt::Key_Escape, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " key " + std::to_string(c.key));
        // With the file gone at the start, its existence afterwards tells whether the dialog wrote
        // anything.
        QFile::remove(iniPath());
        open();
        QWidget* target = control(c.focus);
        target->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), target);
        QTest::keyClick(target, c.key);
        EXPECT_EQ(closedWith(), c.saves ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(QFile::exists(iniPath()), c.saves);
    }
}

TEST_F(ConfigfrmTest, ClosingWithoutPotrdiLeavesTheFileByteIdentical)
{
    // The comment, the CRLF line ends and the spaces around the value would hardly survive a
    // rewrite, so a needless save shows up as a difference.
    const QByteArray before = "; by hand\r\n[Nastavitve]\r\nKanal=1\r\nLink= http://x \r\n";
    // Three ways out: the Preklic button, Esc, and closing the window. In all three a channel and
    // a number were changed first.
    for (int way = 0; way < 3; ++way) {
        putFile(before);
        open();
        click(option(6));
        type(0, "50");
        if (way == 0)
            click(command(1));
        else if (way == 1)
            QTest::keyClick(option(6), Qt::Key_Escape);
        else
            dialog_->close();  // the window manager's close
        EXPECT_EQ(closedWith(), QDialog::Rejected) << way;
        EXPECT_EQ(fileBytes(), before) << way;
    }
}

// A number within the bounds is stored as read; one outside them is told,
// with the bounds, and nothing is saved until it is mended.
TEST_F(ConfigfrmTest, NumbersWithinTheBoundsAreStoredOthersAreTold)
{
    // These texts state the bounds, both ends included: 1 and 99 minutes, 10 and 99 seconds are
    // stored below.
    const char* const minutesTold = "Čas med povezavo s strežnikom novic je lahko od 1 do 99 minut.";
    const char* const secondsTold = "Čas med zamenjavo novic je lahko od 10 do 99 sekund.";
    // The number at the start of the text counts: "15 min" gives 15, and "2,5" stops at the comma
    // and gives 2. Spaces between digits are skipped, so "1 5" is 15; "&H14" is hexadecimal for
    // 20, and "1e1" is 10.
    const struct { const char* minutes; const char* seconds; const char* storedMin; const char* storedSec; } stored[] = {
        {"2.5", "20", "2.5", "20"}, {"15 min", "30 sec", "15", "30"}, {"2,5", "1 5", "2", "15"},
        {"&H14", "1e1", "20", "10"}, {"1", "10", "1", "10"}, {"99", "99", "99", "99"},
    };
    for (const auto& c : stored) {
        SCOPED_TRACE(std::string(c.minutes) + " / " + c.seconds);
        open();
        type(0, QString::fromUtf8(c.minutes));
        type(1, QString::fromUtf8(c.seconds));
        // An empty text means that no message box came up.
        EXPECT_EQ(confirmAndReadMessage(), QString());
        EXPECT_EQ(closedWith(), QDialog::Accepted);
        // `this->` is needed because the local table named `stored` hides the method.
        EXPECT_EQ(this->stored("PoveziSstreznikom"), c.storedMin);
        EXPECT_EQ(this->stored("ZamenjajNovico"), c.storedSec);
    }
    // The flags say which of the two messages must appear. 99.5 and 9.99 miss their bounds by a
    // fraction and are not rounded into range; empty text and letters hold no number and are told
    // as well.
    const struct { const char* minutes; const char* seconds; bool minutesOut; bool secondsOut; } told[] = {
        {"0", "5", true, true}, {"500", "500", true, true}, {"-3", "abc", true, true}, {"", "", true, true},
        {"99.5", "20", true, false}, {"10", "9.99", false, true}, {"1e999", "-1e999", true, true},
        {"0.99", "99.01", true, true},
    };
    const QByteArray before = "[Nastavitve]\nKanal=2\n";
    for (const auto& c : told) {
        SCOPED_TRACE(std::string(c.minutes) + " / " + c.seconds);
        putFile(before);
        open();
        type(0, QString::fromUtf8(c.minutes));
        type(1, QString::fromUtf8(c.seconds));
        const QString message = confirmAndReadMessage();
        EXPECT_EQ(message.contains(QString::fromUtf8(minutesTold)), c.minutesOut) << message.toStdString();
        EXPECT_EQ(message.contains(QString::fromUtf8(secondsTold)), c.secondsOut) << message.toStdString();
        EXPECT_TRUE(message.endsWith("Nastavitve niso shranjene.")) << message.toStdString();
        EXPECT_EQ(closedWith(), -1);
        EXPECT_EQ(fileBytes(), before);
        // The focus goes to the first box at fault: with 0 and 5 that is the minutes, with 10 and
        // 9.99 the seconds.
        EXPECT_EQ(dialog_->focusWidget(), box(c.minutesOut ? 0 : 1));
        // As typed, for the user to mend.
        EXPECT_EQ(box(0)->text(), QString::fromUtf8(c.minutes));
        EXPECT_EQ(box(1)->text(), QString::fromUtf8(c.seconds));
    }
    // A damaged store shows 0, and a confirmation as it is tells it too.
    putFile("[Nastavitve]\nPoveziSstreznikom=abc\n");
    open();
    EXPECT_EQ(box(0)->text(), "0");
    EXPECT_TRUE(confirmAndReadMessage().contains(QString::fromUtf8(minutesTold)));
    EXPECT_EQ(closedWith(), -1);
}

// Under a decimal comma a typed 2.5 was stored as "2,5" and came back as 2.
TEST_F(ConfigfrmTest, DecimalCommaLocaleKeepsTheFractionRegression)
{
    // Set before the dialog opens. It applies to the whole process, so the last line of the test
    // puts the C locale back for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    for (const char* typed : {"2.5", "2,5"}) {
        SCOPED_TRACE(typed);
        open();
        type(0, typed);
        type(1, "12,75");
        click(command(0));
        // The file has a point whatever the locale, so it reads the same under another one.
        EXPECT_EQ(stored("PoveziSstreznikom"), "2.5");
        EXPECT_EQ(stored("ZamenjajNovico"), "12.75");
        // The next opening shows the user's separator, and confirming it
        // unchanged keeps the fraction.
        open();
        EXPECT_EQ(box(0)->text(), "2,5");
        EXPECT_EQ(box(1)->text(), "12,75");
        click(command(0));
        EXPECT_EQ(stored("PoveziSstreznikom"), "2.5");
        EXPECT_EQ(stored("ZamenjajNovico"), "12.75");
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(ConfigfrmTest, GeometryFollowsTwipsPerPixel)
{
    // The design is measured in twips: 423 px at 15 twips each is 6345, and 6345 / 12 = 528.75
    // gives the 529 px of the second row. Height, option and button scale in the same way.
    const struct { double tpp; QSize client; QRect lastOption; QRect potrdi; } cases[] = {
        {15, {423, 547}, {256, 96, 129, 17}, {127, 500, 81, 33}},
        {12, {529, 684}, {320, 120, 161, 21}, {159, 625, 101, 41}},
    };
    for (const auto& c : cases) {
        // Set before open(), so that the dialog is laid out with the new scale.
        screens_.tppX = screens_.tppY = c.tpp;
        open();
        EXPECT_EQ(dialog_->size(), c.client);
        EXPECT_EQ(option(12)->geometry(), c.lastOption);
        EXPECT_EQ(command(0)->geometry(), c.potrdi);
    }
    // A tool window without a system menu or title bar buttons, so Preklic and Esc are the ways
    // out that it shows.
    const Qt::WindowFlags flags = dialog_->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(dialog_->windowTitle(), "Nastavitve Zelmora");
}

TEST_F(ConfigfrmTest, ConfigureModeIsModalAtItsFixedPlace)
{
    putFile("[Nastavitve]\nKanal=4\n");
    QPoint place;
    bool modal = false;
    bool iconless = false;
    // ShowConfigureDialog() blocks until the dialog closes, so the look at it and the key that
    // closes it run from a timer inside its event loop.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        // Copied into locals, because the dialog can no longer be asked once the call has
        // returned.
        place = w->pos();
        modal = w->isModal();
        iconless = w->windowIcon().isNull();
        click(w->findChild<QRadioButton*>("Option1(6)"));
        QTest::keyClick(w, Qt::Key_Return);
    });
    ShowConfigureDialog(*store_, values_, screens_);
    EXPECT_EQ(place, QPoint(245, 318));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(iconless);
    // Saved by the time the call returns, so a caller can end the program right after it.
    EXPECT_EQ(stored("Kanal"), "6");
}

// The settings program shows the same dialog in another way: not modal, centred, and with an icon
// and a logo.
TEST_F(ConfigfrmTest, SettingsProgramOpensCentredAndModeless)
{
    // The second monitor is there to show that the window is centred on the primary one and not on
    // the whole desktop.
    screens_ = FakeScreens({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)});
    const auto window = OpenSettingsWindow(*store_, values_, screens_);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    // Integer division: (1920 - 423) / 2 = 748 and (1080 - 547) / 2 = 266.
    EXPECT_EQ(window->pos(), QPoint((1920 - 423) / 2, (1080 - 547) / 2));
    // Nothing is stored, so opening the window fills in the feed of channel 0.
    EXPECT_EQ(values_.FeedUrl, feed(0));
    EXPECT_FALSE(window->windowIcon().isNull());
    const QWidget* logo = window->findChild<QWidget*>("PictureLogoOrvik");
    // Stops here when the logo is missing, as the next line reads its size.
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(78, 22));
}

}  // namespace
}  // namespace vs
