#pragma once

#include "dialog/feed_check.h"

#include <QMessageBox>
#include <QString>

class QLabel;
class QWidget;

namespace vs {

// What a confirmation does with an address of a feed of one's own, from
// what its check found so far.
struct FeedVerdict {
    enum Kind {
        Keep,    // kept as `address`
        Wait,    // the check runs: the confirmation waits for it
        Ask,     // the network kept it from being checked: the user says
        Refuse,  // certainly no feed: the status line says why
    };
    Kind kind = Refuse;
    QString address;
};

// A feed found is kept under its own address. One saved before (`savedBefore`,
// empty for none) is kept as it was without waiting: the saver reads it again
// when the network is back, and a check would only hold the other settings.
// A new one waits for its check; one the network kept from being checked (no
// connection, no answer in time) is asked about; anything else is refused.
FeedVerdict JudgeFeed(FeedCheck::State state, const FeedCheckResult& result, const QString& typed,
                      const QString& savedBefore = {});

// The question for an Ask: whether to keep the address unchecked.
QString UncheckedFeedQuestion(const QString& address, const FeedCheckResult& result);

// A message box over the dialog, in the dialog's font (a window does not
// take its parent's). Gives the button pressed.
int TellUser(QWidget* dialog, QMessageBox::Icon icon, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The status line of a check: the title shortened to what the line holds,
// and the whole text for screen readers (sent as the description, since Qt
// has no live region on this platform).
void ShowCheckIn(QLabel* line, const FeedCheck& check);

}  // namespace vs
