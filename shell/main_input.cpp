#include "shell/main_input.h"

#include "display/main_frm.h"
#include "feed/read/present_text.h"
#include "feed/saver_state.h"
#include "platform/native_window.h"
#include "platform/platform.h"
#include "shell/open_document.h"
#include "shell/program_end.h"


namespace vs {

bool MouseMoveEnds(float& baseline, double x, double y)
{
    const float sum = static_cast<float>(x + y);
    // 0 means "not set": a first sighting at the top left corner sets nothing.
    if (baseline == 0.0f) {
        baseline = sum;
        return false;
    }
    return std::fabs(sum - baseline) > 50.0f;
}

MainInput::MainInput(MainFrm& frm, SaverState& state, const Platform& platform, ProgramEnd& end,
                     std::function<void()> unload)
    : QObject(&frm),
      frm_(frm),
      state_(state),
      platform_(platform),
      end_(end),
      unload_(std::move(unload)),
      articleWait_(platform.clock)
{
    connect(&articleWait_, &DeadlineTimer::expired, this, [this] {
        if (!end_.ended())
            unload_();
    });
    connect(&frm, &MainFrm::keyReleased, this, &MainInput::keyReleased);
    connect(&frm, &MainFrm::backgroundMouseMoved, this, &MainInput::mouseMoved);
    connect(&frm, &MainFrm::resized, this, &MainInput::resized);
}

void MainInput::keyReleased(int keyCode)
{
    if (end_.ended())
        return;
    switch (keyCode) {
    case kKeySpace:
        openArticleAndLeave();
        break;
    case kKeyLeft:
        state_.news.CurrentIndex -= 1;
        frm_.showCurrentItem();
        break;
    case kKeyRight:
        state_.news.CurrentIndex += 1;
        frm_.showCurrentItem();
        break;
    default:
        leave();
        break;
    }
}

void MainInput::mouseMoved(double x, double y)
{
    if (end_.ended())
        return;
    if (MouseMoveEnds(mouseBaseline_, x, y))
        leave();
}

void MainInput::resized()
{
    if (end_.ended())
        return;
    // An embedded preview is a child window: topmost means nothing there, and
    // changing its window flags would take it out of the host's window.
    if (state_.Mode != RunMode::Preview)
        native::SetTopmost(&frm_);
    frm_.centreLoadingPanel();
}

void MainInput::openArticleAndLeave()
{
    // The link as the feed wrote it: "&amp;" must reach the browser as "&".
    QString link = PresentLink(frm_.cardLink());
    link.replace(QLatin1Char(';'), QLatin1Char('&'));
    OpenDocument(platform_.browser, link);
    frm_.hide();
    end_.showCursor();
    // The engine, painting and the secondary windows' mouse rule go on
    // meanwhile; the last may end the run before the wait is over.
    articleWait_.start(kArticleWaitSeconds);
}

void MainInput::leave()
{
    end_.showCursor();
    unload_();
}

}  // namespace vs
