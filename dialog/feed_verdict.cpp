/*
 * Turns the state of a FeedCheck into what the user meets: a verdict on the typed address, the
 * question and message box it can lead to, and the status line.
 */
#include "dialog/feed_verdict.h"

#include "artwork/design_fonts.h"

#include <QLabel>

namespace vs {

FeedVerdict JudgeFeed(FeedCheck::State state, const FeedCheckResult& result, const QString& typed,
                      const QString& savedBefore)
{
    // The state is asked first: setAddress leaves the previous result in place, so while Pending
    // it may belong to an older address.
    if (state == FeedCheck::State::Done && result.readable())
        return {FeedVerdict::Keep, result.address};
    // Stands before the Pending test, so an unchanged saved address does not wait, and it is kept
    // even when its check failed.
    if (!savedBefore.isEmpty() && typed == savedBefore)
        return {FeedVerdict::Keep, typed};
    if (state == FeedCheck::State::Pending)
        return {FeedVerdict::Wait, {}};
    if (state == FeedCheck::State::Done && (result.timedOut || result.problem == FeedProblem::NoConnection))
        return {FeedVerdict::Ask, typed};
    return {FeedVerdict::Refuse, {}};
}

QString UncheckedFeedQuestion(const QString& address, const FeedCheckResult& result)
{
    const QString why = result.timedOut ? QStringLiteral("strežnik se ni pravočasno odzval")
                                        : QStringLiteral("ni povezave s strežnikom");
    // Both markers are filled in one pass, so a %20 in the address is not taken for one.
    return QStringLiteral("Vira «%1» zdaj ni mogoče preveriti: %2.\n\n"
                          "Ga vseeno shranim kot lastni vir? Ohranjevalnik zaslona ga bo bral, "
                          "ko bo povezava spet na voljo.")
        .arg(address, why);
}

int TellUser(QWidget* dialog, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, dialog->window()->windowTitle(), text, buttons, dialog);
    box.setFont(DesignedFont(DesignFont::Default));
    return box.exec();
}

void ShowCheckIn(QLabel* line, const FeedCheck& check)
{
    const QFontMetrics metrics(line->font());
    const int room = line->width();
    const auto fit = [&](const QString& title, const QString& rest) {
        // With 300 pixels of room and a rest of 120 the title gets 180; a rest wider than the line
        // gives 0.
        return metrics.elidedText(title, Qt::ElideRight, qMax(0, room - metrics.horizontalAdvance(rest)));
    };
    line->setText(FeedStatusText(check.state(), check.result(), fit));
    line->setAccessibleDescription(FeedStatusText(check.state(), check.result()));
}

}  // namespace vs
