/*
 * Places two extra windows beside the primary monitor, fills a monitor with each, and closes one
 * whose left edge lands on the primary's. The constructor creates, maximizes and shows them in
 * that order; from then on the windows' signals and the monitor-change callback drive the rest.
 * Both probe() and followMonitors() end in closeIfOnPrimary(), which clears the window's
 * SecondaryActive flag in the shared state. After the program end the handlers do nothing.
 */
#include "shell/secondary_windows.h"

#include "display/dual_mon_frm.h"
#include "feed/saver_state.h"
#include "feed/read/text_scan.h"
#include "platform/native_window.h"
#include "platform/screens.h"
#include "settings/numbers.h"
#include "shell/main_input.h"
#include "shell/program_end.h"

namespace vs {

QPoint SecondaryPlace(int index, QSize primary)
{
    constexpr int kTop = 200;
    // On a primary 1920 px wide, window 1 goes to (2020, 200); window 0 goes to (-800, 200)
    // whatever the size.
    return index == 0 ? QPoint(-800, kTop) : QPoint(primary.width() + 100, kTop);
}

QString SecondaryCaption(int index)
{
    return QStringLiteral("Dual_Monitor_[%1]").arg(index);
}

double CaptionIndex(const QString& caption)
{
    return LeadingNumber(TextBetween(caption, QStringLiteral("["), QStringLiteral("]")));
}

bool ProbeCloses(const QString& caption, double leftTwips)
{
    const double idx = CaptionIndex(caption);
    return (idx == 0 || idx == 1) && leftTwips == 0;
}

SecondaryWindows::SecondaryWindows(SaverState& state, Screens& screens, ProgramEnd& end,
                                   std::function<void()> unload)
    : state_(state), screens_(screens), end_(end), unload_(std::move(unload))
{
    // Set before a window exists, because followMonitors() skips a window whose flag is false.
    state_.SecondaryActive[0] = true;
    state_.SecondaryActive[1] = true;
    for (int i = 0; i < kSecondaryCount; ++i)
        create(i);
    for (int i = 0; i < kSecondaryCount; ++i)
        maximize(i);
    for (int i = 0; i < kSecondaryCount; ++i)
        windows_[i]->show();
    screens_.onChanged(this, [this] { followMonitors(); });
}

SecondaryWindows::~SecondaryWindows() = default;

DualMonFrm* SecondaryWindows::window(int index) const
{
    return windows_.at(index).get();
}

void SecondaryWindows::create(int index)
{
    windows_[index] = std::make_unique<DualMonFrm>(screens_);
    DualMonFrm* w = windows_[index].get();
    // normalGeometry() reads the size from windows_[index], so the window must be stored there
    // first.
    w->setGeometry(normalGeometry(index));
    w->setWindowTitle(SecondaryCaption(index));
    native::SetSkipTaskbar(w);
    connect(w, &DualMonFrm::probeDue, this, [this, index] { probe(index); });
    connect(w, &DualMonFrm::mouseMovedTwips, this, [this, index](double x, double y) { mouseMoved(index, x, y); });
}

QRect SecondaryWindows::normalGeometry(int index) const
{
    return {screens_.toDesktop(SecondaryPlace(index, screens_.primary().size())), windows_[index]->normalSize()};
}

void SecondaryWindows::maximize(int index)
{
    // The window fills the monitor where most of its placed rectangle lies, or
    // the primary one when it lies on none; where it lands is read back by the
    // probe. Its placed rectangle, not its maximized one, decides again when
    // the monitors change.
    windows_[index]->setGeometry(MaximizedGeometry(screens_.monitors(), normalGeometry(index)));
    maximized_[index] = true;
}

void SecondaryWindows::probe(int index)
{
    DualMonFrm& w = *windows_.at(index);
    // Before maximize() the position is still the placed one and says nothing about the monitor.
    if (end_.ended() || !maximized_[index])
        return;
    closeIfOnPrimary(index);
    // One probe per window: once it has stopped, followMonitors() does the judging itself.
    w.stopProbe();
}

void SecondaryWindows::closeIfOnPrimary(int index)
{
    DualMonFrm& w = *windows_[index];
    // Measured from the primary's corner, so a monitor starting 1920 px further right gives a left
    // edge well above 0.
    const double leftTwips = w.toTwipsX(screens_.toDesign(w.pos()).x());
    if (ProbeCloses(w.windowTitle(), leftTwips)) {
        // The caption names the flag; only 0 and 1 get here.
        state_.SecondaryActive[static_cast<int>(CaptionIndex(w.windowTitle()))] = false;
        // The object stays in windows_, which keeps window(index) valid.
        w.closeForGood();
    }
}

void SecondaryWindows::followMonitors()
{
    if (end_.ended())
        return;
    for (int i = 0; i < kSecondaryCount; ++i) {
        if (!state_.SecondaryActive[i])
            continue;
        maximize(i);
        // A window not probed yet is judged by its own probe.
        if (!windows_[i]->probing())
            closeIfOnPrimary(i);
    }
}

void SecondaryWindows::mouseMoved(int index, double xTwips, double yTwips)
{
    if (end_.ended())
        return;
    if (MouseMoveEnds(mouseBaselines_.at(index), xTwips, yTwips)) {
        // The cursor comes back before unload_ starts ending the run.
        end_.showCursor();
        unload_();
    }
}

}  // namespace vs
