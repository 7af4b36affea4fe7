// The settings dialog's side of the settings: what its controls show when it
// opens, what choosing an option sets, and what Potrdi checks, waits for and
// saves. The controls themselves are built in configfrm.cpp.
#include "dialog/configfrm.h"

#include "dialog/configfrm_rows.h"
#include "dialog/feed_list_frame.h"
#include "dialog/feed_verdict.h"
#include "feed/fetch/feed_address.h"
#include "platform/spaces.h"
#include "settings/channels.h"
#include "settings/feed_list.h"
#include "settings/load_settings.h"
#include "settings/numbers.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStringList>

#include <cmath>
#include <optional>

namespace vs {

using namespace configfrm_detail;

void Configfrm::load()
{
    const QString storedLink = values_.FeedUrl;
    Frame3->setFeeds(values_.ExtraFeedUrls);
    feedsStored_ = store_.contains(kKeyFeeds);
    ReadNumberSettings(store_, values_);
    Text1[0]->setText(NumberText(values_.RefreshMinutes));
    Text1[1]->setText(NumberText(values_.ChangeSeconds));

    // Ties go to the even number, as the default rounding mode does.
    const double channel = std::nearbyint(double(values_.ChannelIndex));
    const bool named = channel >= 0 && channel < double(kChannels.size());
    const int index = named ? int(channel) : 0;
    if (!FeedAddressForms(storedLink).isEmpty() && !IsChannelFeed(storedLink)) {
        // A feed of the user's own stays chosen, also one written by hand as a
        // site's bare address; "Kanal" keeps the last channel.
        values_.ChannelIndex = float(index);
        savedOwnFeed_ = TrimSpaces(storedLink);
        Text2->setText(savedOwnFeed_);
        Option2->setChecked(true);  // runs the option step
    } else if (index != 0) {
        Option1[index]->setChecked(true);  // runs the option step
    } else {
        // Option 0 is selected already. The step still runs, so what is shown
        // selected is what a confirmation saves, also for an unknown channel.
        optionSelected(0);
    }
}

void Configfrm::optionSelected(int index)
{
    if (waitingFor_ == check_)
        waitingFor_ = nullptr;
    if (index == kOwnFeed) {
        values_.FeedUrl = Text2->text();
    } else {
        values_.FeedUrl = PortalAddress(QLatin1String(kChannels[index].feedPath));
        values_.ChannelIndex = float(index);
    }
    // Tab enters the group at its selected option only; arrows move inside it.
    for (int i = 0; i < int(Option1.size()); ++i)
        Option1[i]->setFocusPolicy(i == index ? Qt::StrongFocus : Qt::ClickFocus);
    Option2->setFocusPolicy(index == kOwnFeed ? Qt::StrongFocus : Qt::ClickFocus);
}

void Configfrm::buttonPressed(int index)
{
    if (index == 0 && !save())
        return;
    done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

bool Configfrm::ownFeedAccepted()
{
    if (!FeedAddressForms(Text2->text()).isEmpty())
        return true;
    TellUser(this, QMessageBox::Warning,
             QStringLiteral("Naslov lastnega vira mora biti spletni naslov (http:// ali "
                                        "https://), na primer www.primer.si ali "
                                        "https://www.primer.si/novice.xml.\n\n"
                                        "Nastavitve niso shranjene."));
    Text2->setFocus(Qt::OtherFocusReason);
    Text2->selectAll();
    return false;
}

// The address Potrdi keeps for the feed of one's own, or none when the
// dialog stays open: for a check under way (the confirmation waits for it),
// and for an address that gives no feed.
std::optional<QString> Configfrm::ownFeedToKeep()
{
    const QString typed = TrimSpaces(Text2->text());
    const FeedVerdict verdict = JudgeFeed(check_->state(), check_->result(), typed, savedOwnFeed_);
    switch (verdict.kind) {
    case FeedVerdict::Keep:
        return verdict.address;
    case FeedVerdict::Wait:
        waitingFor_ = check_;
        check_->hurry();
        return std::nullopt;
    case FeedVerdict::Ask:
        if (TellUser(this, QMessageBox::Question, UncheckedFeedQuestion(typed, check_->result()),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            return typed;
        break;
    case FeedVerdict::Refuse:
        break;  // the status line says why
    }
    Text2->setFocus(Qt::OtherFocusReason);
    Text2->selectAll();
    return std::nullopt;
}

void Configfrm::checkChanged()
{
    ShowCheckIn(Label2, *check_);
    confirmIfWaitingFor(check_);
}

// Potrdi pressed while this check ran takes effect once it has ended.
void Configfrm::confirmIfWaitingFor(const QObject* ended)
{
    if (waitingFor_ != ended)
        return;
    if (const auto* check = qobject_cast<const FeedCheck*>(ended); check && check->state() == FeedCheck::State::Pending)
        return;
    waitingFor_ = nullptr;
    buttonPressed(0);
}

// A number outside its bounds is told and left for the user to mend, not
// raised or lowered to them behind the user's back.
bool Configfrm::numbersInRange()
{
    QStringList told;
    QLineEdit* first = nullptr;
    for (int box = 0; box < 2; ++box) {
        const NumberSetting& s = kNumberSettings[box];
        const float v = ToSingle(TypedNumber(Text1[box]->text()));
        if (v >= s.least && v <= s.most)  // false for NaN too
            continue;
        told << QStringLiteral("%1 je lahko od %2 do %3 %4.")
                    .arg(QString::fromUtf8(kNumberRows[box].caption), NumberText(s.least), NumberText(s.most),
                         QString::fromUtf8(kNumberRows[box].unitsOfRange));
        if (!first)
            first = Text1[box];
    }
    if (!first)
        return true;
    TellUser(this, QMessageBox::Warning, told.join(u'\n') + QStringLiteral("\n\nNastavitve niso shranjene."));
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
    return false;
}

bool Configfrm::save()
{
    if (!numbersInRange())
        return false;
    // A refused address of one's own leaves everything as it was.
    if (Option2->isChecked()) {
        if (!ownFeedAccepted())
            return false;
        const std::optional<QString> own = ownFeedToKeep();
        if (!own)
            return false;
        values_.FeedUrl = *own;
    }
    switch (Frame3->addTyped()) {
    case FeedListFrame::Addition::Done:
        break;
    case FeedListFrame::Addition::Waiting:
        waitingFor_ = Frame3;
        return false;
    case FeedListFrame::Addition::Stays:
        return false;
    }
    values_.ExtraFeedUrls = FeedList(FeedListText(Frame3->feeds()), values_.FeedUrl);
    // The boxes show the user's separator, so they are read with it.
    // The two boxes edit the first two settings of the table.
    for (int box = 0; box < 2; ++box)
        values_.*kNumberSettings[box].value = ToSingle(TypedNumber(Text1[box]->text()));
    // A write that fails is not reported: the dialog closes as it would anyway.
    // Always the point: a comma would read back as the whole part only.
    for (const NumberSetting& s : kNumberSettings)
        store_.write(s.key, StoredNumberText(values_.*s.value));
    store_.write(kKeyLink, TrimSpaces(values_.FeedUrl));
    // Without further feeds the file stays as it always was.
    if (feedsStored_ || !values_.ExtraFeedUrls.isEmpty())
        store_.write(kKeyFeeds, FeedListText(values_.ExtraFeedUrls));
    return true;
}

}  // namespace vs
