#pragma once

#include "dialog/feed_check.h"
#include "platform/twips.h"
#include "settings/settings_store.h"
#include "settings/settings_values.h"

#include <QDialog>
#include <array>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vs {

class FeedListFrame;
class Screens;

// The settings dialog. Its controls carry the design's names as object names
// ("Text1(0)", "Option1(12)", "Command1(1)"); places are the design's twips at
// the screen's twips per pixel. Works on the caller's SettingsValues directly.
// Closing it by any way emits finished(); the caller ends the program then.
// Below the channels the user can give a feed of their own ("Option2" and its
// address box "Text2"): it is kept in "Link" until a channel is picked again.
// The address is checked as it is typed (FeedCheck), the status line
// "Label2" under the box says what it holds. "Potrdi" keeps a feed that
// reads under the feed's own address, waiting for a check under way; the
// address saved before as it is, checked or not; and one that cannot be
// checked for the network's sake when the user says so. An address that
// certainly gives no feed keeps the dialog open, nothing saved. Below the
// design's frames, Frame3 (FeedListFrame) edits the further feeds of "Viri";
// Potrdi adds what its box holds the same way.
// The check's downloads come through `makeFetcher` (by default the real one).
class Configfrm : public QDialog {
    Q_OBJECT
public:
    Configfrm(SettingsStore& store, SettingsValues& values, const Screens& screens,
              FeedCheck::MakeFetcher makeFetcher = {}, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame1();
    QLabel* rowLabel(int index, const char* text, int left, int top);
    void buildFrame2();
    void buildOwnFeedRow();
    void buildButtons();
    void load();
    void optionSelected(int index);
    void buttonPressed(int index);
    bool numbersInRange();
    bool save();
    void moveSelection(int step);
    void describeForScreenReaders();
    bool ownFeedAccepted();
    std::optional<QString> ownFeedToKeep();
    void checkChanged();
    void confirmIfWaitingFor(const QObject* ended);

    SettingsStore& store_;
    SettingsValues& values_;
    TwipScale scale_;

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    FeedListFrame* Frame3 = nullptr;  // the further feeds of "Viri"
    std::array<QLineEdit*, 2> Text1{};
    std::array<QRadioButton*, 13> Option1{};
    std::array<QPushButton*, 2> Command1{};
    QButtonGroup* options_ = nullptr;
    QLabel* PictureLogoOrvik = nullptr;
    // The feed of the user's own: an option of the group, beside its address box.
    QRadioButton* Option2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label2 = nullptr;  // what the check found of Text2's address
    FeedCheck* check_ = nullptr;
    // The feed of one's own as the store held it when the dialog opened.
    QString savedOwnFeed_;
    bool feedsStored_ = false;  // "Viri" was in the store, maybe empty
    // Potrdi was pressed while this ran (a check, or the list's addition):
    // it takes effect when it ends.
    const QObject* waitingFor_ = nullptr;
};

// SIGTERM, SIGINT, SIGHUP and SIGQUIT close the dialog as Preklic does, for
// as long as it lives: a check under way is cut short and nothing is saved.
void EndOnTerminationSignals(Configfrm& dialog);

// The dialog of the screen saver's configure mode: modal, at its fixed place,
// no icon. Returns when it closes, by any way or a signal.
void ShowConfigureDialog(SettingsStore& store, SettingsValues& values, const Screens& screens,
                         FeedCheck::MakeFetcher makeFetcher = {});

}  // namespace vs
