#pragma once

#include "platform/twips.h"
#include "settings/settings_store.h"
#include "settings/settings_values.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vs {

class Screens;

// The settings dialog. Its controls carry the design's names as object names
// ("Text1(0)", "Option1(12)", "Command1(1)"); places are the design's twips at
// the screen's twips per pixel. Works on the caller's SettingsValues directly.
// Closing it by any way emits finished(); the caller ends the program then.
class Configfrm : public QDialog {
    Q_OBJECT
public:
    Configfrm(SettingsStore& store, SettingsValues& values, const Screens& screens,
              QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame1();
    void buildFrame2();
    void buildButtons();
    void load();
    void optionSelected(int index);
    void buttonPressed(int index);
    void save();
    void moveSelection(int step);

    SettingsStore& store_;
    SettingsValues& values_;
    TwipScale scale_;

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QLineEdit*, 2> Text1{};
    std::array<QRadioButton*, 13> Option1{};
    std::array<QPushButton*, 2> Command1{};
    QButtonGroup* options_ = nullptr;
    QLabel* PictureLogoOrvik = nullptr;
};

// The dialog of the screen saver's configure mode: modal, at its fixed place,
// no icon. Returns when it closes.
void ShowConfigureDialog(SettingsStore& store, SettingsValues& values, const Screens& screens);

}  // namespace vs
