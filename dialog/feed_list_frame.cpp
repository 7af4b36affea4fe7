/*
 * Keeps a list of feed addresses in a group box and lets the user add and remove entries. Each
 * edit of the address box restarts a FeedCheck, whose changed() signal redraws the status line.
 * Adding asks JudgeFeed for a verdict: while the check is pending addWaiting_ is set, and
 * checkChanged repeats the attempt once the check has ended and reports it through additionEnded.
 * The rows of List1 are the only store of the feeds: setFeeds fills them and feeds() reads them
 * back. showRoom follows changes to the list or the status line, to keep the remove button and the
 * full-list message in step.
 */
#include "dialog/feed_list_frame.h"

#include "artwork/design_fonts.h"
#include "dialog/feed_verdict.h"
#include "platform/spaces.h"
#include "settings/address_forms.h"
#include "settings/feed_list.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vs {

namespace {

// Places inside the frame, in twips: the list, the address box with its two
// buttons under it, and the status line of the box's check.
constexpr int kLeft = 240;
constexpr int kWidth = 5415;
constexpr int kListTop = 360;
constexpr int kListHeight = 1230;
constexpr int kBoxTop = 1710;
constexpr int kBoxWidth = 3435;
constexpr int kButtonTop = 1695;
constexpr int kButtonWidth = 870;
constexpr int kButtonHeight = 315;
// The second button ends where the list does: 4785 + 870 = 240 + 5415 = 5655. Box, first button
// and second button stand 120 apart.
constexpr int kButtonLefts[] = {3795, 4785};
constexpr int kStatusTop = 2055;
constexpr int kStatusHeight = 225;

// One source for the text, because showRoom recognises the message by comparing Label3 with it.
QString fullText() { return QStringLiteral("Seznam je poln: dodaš lahko največ %1 virov.").arg(kMaxExtraFeeds); }

}  // namespace

FeedListFrame::FeedListFrame(const TwipScale& scale, FeedCheck::MakeFetcher makeFetcher, QWidget* parent)
    : QGroupBox(QStringLiteral("Dodatni viri"), parent), check_(new FeedCheck(std::move(makeFetcher), this))
{
    setObjectName(QStringLiteral("Frame3"));
    build(scale);
    describeForScreenReaders();
    connect(Text3, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The flag goes first: setAddress emits changed() at once, and checkChanged could
        // otherwise take up the waiting addition with the new text.
        addWaiting_ = false;
        check_->setAddress(text);
    });
    connect(check_, &FeedCheck::changed, this, &FeedListFrame::checkChanged);
    connect(Command2[0], &QPushButton::clicked, this, [this] { addTyped(); });
    connect(Command2[1], &QPushButton::clicked, this, &FeedListFrame::removeCurrent);
    showRoom();
}

void FeedListFrame::build(const TwipScale& scale)
{
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(DesignedFont(DesignFont::Default));
    List1->setGeometry(scale.rect(kLeft, kListTop, kWidth, kListHeight));
    List1->setTextElideMode(Qt::ElideMiddle);
    List1->installEventFilter(this);

    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setFont(DesignedFont(DesignFont::DefaultBold));
    Text3->setGeometry(scale.rect(kLeft, kBoxTop, kBoxWidth, 285));
    Text3->setPlaceholderText(QStringLiteral("https://www.primer.si/novice.xml"));

    const char* captions[] = {"Dodaj", "Odstrani"};
    for (int i = 0; i < 2; ++i) {
        Command2[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        Command2[i]->setObjectName(QStringLiteral("Command2(%1)").arg(i));
        Command2[i]->setFont(DesignedFont(DesignFont::Default));
        Command2[i]->setGeometry(scale.rect(kButtonLefts[i], kButtonTop, kButtonWidth, kButtonHeight));
        // Enter on a focused button presses it, as on Preklic.
        Command2[i]->setAutoDefault(true);
    }

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(DesignedFont(DesignFont::Default));
    Label3->setGeometry(scale.rect(kLeft, kStatusTop, kWidth, kStatusHeight));

    setTabOrder(List1, Text3);
    setTabOrder(Text3, Command2[0]);
    setTabOrder(Command2[0], Command2[1]);
}

void FeedListFrame::describeForScreenReaders()
{
    List1->setAccessibleName(QStringLiteral("Dodatni viri novic"));
    List1->setAccessibleDescription(
        QStringLiteral("Viri, katerih novice se prikazujejo skupaj z izbranimi, največ %1; "
                       "tipka Delete odstrani izbranega")
            .arg(kMaxExtraFeeds));
    Text3->setAccessibleName(QStringLiteral("Naslov novega vira"));
    Text3->setAccessibleDescription(
        QStringLiteral("Spletni naslov vira novic ali strani, ki ga navaja; gumb Dodaj ga doda na seznam"));
    Command2[0]->setAccessibleDescription(QStringLiteral("Dodaj vpisani vir na seznam"));
    Command2[1]->setAccessibleDescription(QStringLiteral("Odstrani izbrani vir s seznama"));
    Label3->setAccessibleName(QStringLiteral("Stanje novega vira"));
}

void FeedListFrame::setFeeds(const QStringList& feeds)
{
    List1->clear();
    for (const QString& feed : feeds)
        add(feed, {});
    if (List1->count() > 0)
        List1->setCurrentRow(0);
}

QStringList FeedListFrame::feeds() const
{
    QStringList feeds;
    for (int i = 0; i < List1->count(); ++i)
        feeds << List1->item(i)->text();
    return feeds;
}

QWidget* FeedListFrame::firstControl() const { return List1; }
QWidget* FeedListFrame::lastControl() const { return Command2[1]; }

FeedListFrame::Addition FeedListFrame::addTyped()
{
    const QString typed = TrimSpaces(Text3->text());
    if (typed.isEmpty())
        return Addition::Done;
    // Tested before the verdict, so a full list neither starts a wait nor asks a question.
    if (List1->count() >= kMaxExtraFeeds) {
        refuse(fullText());
        return Addition::Stays;
    }
    const FeedVerdict verdict = JudgeFeed(check_->state(), check_->result(), typed);
    QString address = verdict.address;
    switch (verdict.kind) {
    case FeedVerdict::Keep:
        break;
    case FeedVerdict::Wait:
        addWaiting_ = true;
        check_->hurry();
        return Addition::Waiting;
    case FeedVerdict::Ask:
        if (TellUser(this, QMessageBox::Question, UncheckedFeedQuestion(typed, check_->result()),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            break;
        refuse({});
        return Addition::Stays;
    case FeedVerdict::Refuse:
        refuse({});  // the status line says why
        return Addition::Stays;
    }
    // Compared by key, so two spellings that give the same key count as one feed; the row keeps
    // the spelling it had.
    const QString key = FeedAddressKey(address);
    for (int i = 0; i < List1->count(); ++i) {
        if (FeedAddressKey(List1->item(i)->text()) == key) {
            List1->setCurrentRow(i);  // there already: shown, not doubled
            Text3->clear();
            return Addition::Done;
        }
    }
    // Must come before Text3 is cleared: clearing it empties the check and with it Label3, whose
    // description becomes the row's tooltip.
    add(address, Label3->accessibleDescription());
    List1->setCurrentRow(List1->count() - 1);
    Text3->clear();
    return Addition::Done;
}

// An empty status, as setFeeds passes for feeds it does not check, leaves the row without a
// tooltip.
void FeedListFrame::add(const QString& address, const QString& status)
{
    auto* item = new QListWidgetItem(address, List1);
    if (!status.isEmpty()) {
        item->setToolTip(status);
        item->setData(Qt::AccessibleDescriptionRole, status);
    }
    showRoom();
}

// When the last row goes, focus moves to the address box before showRoom disables the remove
// button, which may be holding it.
void FeedListFrame::removeCurrent()
{
    const int row = List1->currentRow();
    if (row < 0)
        return;
    // takeItem hands over the item, so it is deleted here.
    delete List1->takeItem(row);
    // The row that moved up is chosen next, or else the new last one: of three rows, removing row
    // 2 leaves two and picks min(2, 1) = 1.
    if (List1->count() > 0)
        List1->setCurrentRow(qMin(row, List1->count() - 1));
    else
        Text3->setFocus(Qt::OtherFocusReason);
    showRoom();
}

// An empty `why` leaves the status line as the check wrote it. Either way the text is selected, so
// typing replaces it.
void FeedListFrame::refuse(const QString& why)
{
    if (!why.isEmpty()) {
        Label3->setText(why);
        Label3->setAccessibleDescription(why);
    }
    Text3->setFocus(Qt::OtherFocusReason);
    Text3->selectAll();
}

// With the list full, the box says so before anything is typed.
void FeedListFrame::showRoom()
{
    const bool full = List1->count() >= kMaxExtraFeeds;
    Command2[1]->setEnabled(List1->count() > 0);
    // Typed text keeps the line for its own check. Once there is room again, the check's status
    // returns, but only if the line still shows the full-list message.
    if (full && Text3->text().trimmed().isEmpty()) {
        Label3->setText(fullText());
        Label3->setAccessibleDescription(fullText());
    } else if (!full && Label3->text() == fullText()) {
        ShowCheckIn(Label3, *check_);
    }
}

void FeedListFrame::checkChanged()
{
    ShowCheckIn(Label3, *check_);
    // ShowCheckIn has just overwritten the line, so with an empty box the full-list message is put
    // back.
    showRoom();
    if (!addWaiting_ || check_->state() == FeedCheck::State::Pending)
        return;
    // The check has ended, so addTyped gets a final verdict here and cannot answer Waiting again.
    addWaiting_ = false;
    const bool added = addTyped() == Addition::Done;
    emit additionEnded(added);
}

bool FeedListFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == List1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The key press is swallowed, so the list does not handle it as well.
        removeCurrent();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace vs
