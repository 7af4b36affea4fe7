// The settings dialog as a window: its frames and controls as designed,
// what screen readers say of them, the keys, and the configure mode's
// showing of it. What the controls hold is read and saved in
// configfrm_settings.cpp.
#include "dialog/configfrm.h"

#include "artwork/design_fonts.h"
#include "dialog/configfrm_rows.h"
#include "dialog/feed_list_frame.h"
#include "dialog/qt_slovene.h"
#include "platform/job_runner.h"
#include "platform/screens.h"
#include "platform/termination_signals.h"
#include "settings/channels.h"
#include "settings/load_settings.h"
#include "settings/numbers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace vs {
namespace {

using namespace configfrm_detail;

// Below the channels, the row of the feed of one's own and a row of its
// own for the status line of its check: Frame2 grows by them, and the
// buttons and the window with it.
constexpr int kOwnFeedTop = 2520;
constexpr int kStatusTop = 2865;
constexpr int kStatusHeight = 225;
constexpr int kFrame2Height = kStatusTop + kStatusHeight + 120;
// Below Frame2, the frame of the further feeds; the window grows by both.
constexpr int kFrameGap = 105;
constexpr int kFrame3Top = 1560 + kFrame2Height + kFrameGap;
constexpr int kGrowth = kFrame2Height - 2655 + kFrameGap + FeedListFrame::kHeight;
constexpr int kClientWidth = 6345;
constexpr int kClientHeight = 5145 + kGrowth;
constexpr int kFixedLeft = 3675;
constexpr int kFixedTop = 4770;
constexpr int kOptionHeight = 255;

// The frames white with their captions on the border line (the style's own
// frame comes with a grey fill that no palette changes), the buttons with
// the design's face, and a focus that shows on every control: a ring of
// 7:1 against white and 5:1 against the buttons' face, where the style's
// own is a pale tint and Potrdi's is its default look.
const char* const kStyleSheet =
    "QGroupBox { background: white; border: 1px solid #A0A0A0; border-radius: 2px; margin-top: 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }"
    "QPushButton { background-color: #E0E0E0; border: 1px solid #8A8A8A; border-radius: 3px; }"
    "QPushButton:default { border: 1px solid #303030; }"
    "QPushButton:focus { border: 2px solid #1E5AA8; }"
    "QPushButton:pressed { background-color: #C8C8C8; }"
    "QPushButton:disabled { color: #808080; }"
    "QRadioButton { border: 1px solid transparent; border-radius: 2px; }"
    "QRadioButton:focus { border-color: #1E5AA8; }"
    "QLineEdit:focus { border: 2px solid #1E5AA8; border-radius: 2px; }"
    "QListWidget:focus { border: 2px solid #1E5AA8; }";

void paintWhite(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Button, Qt::white);  // buttons fill with this role
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QString indexed(const char* name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

}  // namespace

Configfrm::Configfrm(SettingsStore& store, SettingsValues& values, const Screens& screens,
                     FeedCheck::MakeFetcher makeFetcher, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      store_(store), values_(values), scale_(screens.twipScale()),
      check_(new FeedCheck(makeFetcher, this))
{
    setObjectName(QStringLiteral("Configfrm"));
    setWindowTitle(QStringLiteral("Nastavitve Zelmora"));
    setFont(DesignedFont(DesignFont::Default));
    paintWhite(this);
    setStyleSheet(QLatin1String(kStyleSheet));
    UseQtSlovene();
    setFixedSize(scale_.size(kClientWidth, kClientHeight));

    buildFrame1();
    buildFrame2();
    Frame3 = new FeedListFrame(scale_, std::move(makeFetcher), this);
    Frame3->setGeometry(scale_.rect(240, kFrame3Top, 5895, FeedListFrame::kHeight));
    connect(Frame3, &FeedListFrame::additionEnded, this, [this](bool added) {
        if (added)
            confirmIfWaitingFor(Frame3);
        else if (waitingFor_ == Frame3)
            waitingFor_ = nullptr;
    });
    buildButtons();
    setTabOrder(Text1[0], Text1[1]);
    setTabOrder(Text1[1], Option1[0]);
    for (int i = 0; i + 1 < int(Option1.size()); ++i)
        setTabOrder(Option1[i], Option1[i + 1]);
    setTabOrder(Option1.back(), Option2);
    setTabOrder(Option2, Text2);
    setTabOrder(Text2, Frame3->firstControl());
    setTabOrder(Frame3->lastControl(), Command1[0]);
    setTabOrder(Command1[0], Command1[1]);
    describeForScreenReaders();

    load();
    Text1[0]->setFocus();
}

void Configfrm::buildFrame1()
{
    Frame1 = new QGroupBox(QStringLiteral("Osnovne nastavitve"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(scale_.rect(240, 120, 5895, 1335));

    const char* designText[] = {"10", "20"};
    // Caption, box, unit: the order a screen reader reads them in.
    // Label1(0) and (1) are the captions, (2) and (3) the units.
    for (int i = 0; i < 2; ++i) {
        const NumberRow& row = kNumberRows[i];
        QLabel* caption = rowLabel(i, row.caption, 240, row.top);
        Text1[i] = new QLineEdit(QLatin1String(designText[i]), Frame1);
        Text1[i]->setObjectName(indexed("Text1", i));
        Text1[i]->setFont(DesignedFont(DesignFont::DefaultBold));
        Text1[i]->setGeometry(scale_.rect(3720, row.top, 735, 285));
        paintWhite(Text1[i]);
        QLabel* unit = rowLabel(i + 2, row.unit, 4560, row.top);
        caption->setBuddy(Text1[i]);
        unit->setBuddy(Text1[i]);
    }
}

QLabel* Configfrm::rowLabel(int index, const char* text, int left, int top)
{
    auto* label = new QLabel(QString::fromUtf8(text), Frame1);
    label->setObjectName(indexed("Label1", index));
    label->setFont(DesignedFont(DesignFont::DefaultBold));
    label->move(scale_.point(left, top));
    label->adjustSize();
    return label;
}

void Configfrm::buildFrame2()
{
    Frame2 = new QGroupBox(QStringLiteral("Naročeno poglavje"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(scale_.rect(240, 1560, 5895, kFrame2Height));

    auto* question =
        new QLabel(QStringLiteral("Katere novice želiš prikazovati v ohranjevalniku zaslona?"), Frame2);
    question->setObjectName(QStringLiteral("Label1(4)"));
    question->setFont(DesignedFont(DesignFont::DefaultBold));
    question->move(scale_.point(240, 360));
    question->adjustSize();

    options_ = new QButtonGroup(this);
    for (int i = 0; i < int(kChannels.size()); ++i) {
        const Channel& c = kChannels[i];
        Option1[i] = new QRadioButton(QString::fromUtf8(c.caption), Frame2);
        Option1[i]->setObjectName(indexed("Option1", i));
        Option1[i]->setFont(DesignedFont(DesignFont::Default));  // a styled frame does not pass its font on
        Option1[i]->setGeometry(scale_.rect(c.left, c.top, c.width, kOptionHeight));
        Option1[i]->installEventFilter(this);
        paintWhite(Option1[i]);
        options_->addButton(Option1[i], i);
    }
    buildOwnFeedRow();
    Option1[0]->setChecked(true);  // the design's selection; load moves it
    connect(options_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            optionSelected(id);
    });

    PictureLogoOrvik = new QLabel(Frame2);
    PictureLogoOrvik->setObjectName(QStringLiteral("PictureLogoOrvik"));
    PictureLogoOrvik->move(scale_.point(4200, 2040));
    const QPixmap logo(QStringLiteral(":/artwork/logo.gif"));
    if (logo.isNull()) {
        PictureLogoOrvik->resize(scale_.size(1170, 330));
    } else {
        PictureLogoOrvik->setPixmap(logo);
        PictureLogoOrvik->resize(logo.size());
    }
}

void Configfrm::buildOwnFeedRow()
{
    Option2 = new QRadioButton(QStringLiteral("Lastni vir:"), Frame2);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setFont(DesignedFont(DesignFont::Default));
    Option2->setGeometry(scale_.rect(240, kOwnFeedTop + 15, 1275, kOptionHeight));
    paintWhite(Option2);
    options_->addButton(Option2, kOwnFeed);

    Text2 = new QLineEdit(Frame2);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFont(DesignedFont(DesignFont::DefaultBold));
    Text2->setGeometry(scale_.rect(1560, kOwnFeedTop, 4095, 285));
    Text2->setPlaceholderText(QStringLiteral("https://www.primer.si/novice.xml"));
    paintWhite(Text2);
    // Typing or pasting an address chooses it.
    connect(Text2, &QLineEdit::textEdited, this, [this] {
        if (Option2->isChecked())
            values_.FeedUrl = Text2->text();
        else
            Option2->setChecked(true);
    });

    Label2 = new QLabel(Frame2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(DesignedFont(DesignFont::Default));
    Label2->setGeometry(scale_.rect(1560, kStatusTop, 4095, kStatusHeight));
    // Typed, pasted or shown at the start: checked after a pause.
    connect(Text2, &QLineEdit::textChanged, check_, [this](const QString& text) {
        if (waitingFor_ == check_)
            waitingFor_ = nullptr;
        check_->setAddress(text);
    });
    connect(check_, &FeedCheck::changed, this, &Configfrm::checkChanged);
}

void Configfrm::buildButtons()
{
    const char* captions[] = {"Potrdi", "Preklic"};
    const int lefts[] = {1905, 3240};
    for (int i = 0; i < 2; ++i) {
        Command1[i] = new QPushButton(QLatin1String(captions[i]), this);
        Command1[i]->setObjectName(indexed("Command1", i));
        Command1[i]->setGeometry(scale_.rect(lefts[i], 4440 + kGrowth, 1215, 495));
        // Enter on a focused Preklic presses Preklic; everywhere else the default.
        Command1[i]->setAutoDefault(true);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { buttonPressed(i); });
    }
    Command1[0]->setDefault(true);
}

void Configfrm::describeForScreenReaders()
{
    // Without names of their own the boxes would be spoken by their frame's
    // caption, both alike, and the logo by the channels' frame.
    for (int i = 0; i < 2; ++i) {
        const NumberRow& row = kNumberRows[i];
        const NumberSetting& s = kNumberSettings[i];
        Text1[i]->setAccessibleName(QString::fromUtf8(row.caption) + QStringLiteral(", ") +
                                    QString::fromUtf8(row.spokenUnit));
        Text1[i]->setAccessibleDescription(
            QString::fromUtf8(row.spokenRange).arg(NumberText(s.least), NumberText(s.most)));
    }
    const QString question = findChild<QLabel*>(QStringLiteral("Label1(4)"))->text();
    for (QRadioButton* option : Option1)
        option->setAccessibleDescription(question);
    Option2->setAccessibleName(QStringLiteral("Lastni vir"));
    Option2->setAccessibleDescription(QStringLiteral("Novice iz vira z naslovom, ki ga vpišeš sam"));
    Text2->setAccessibleName(QStringLiteral("Naslov lastnega vira"));
    Text2->setAccessibleDescription(
        QStringLiteral("Spletni naslov vira novic ali strani, ki ga navaja, na primer www.primer.si"));
    Label2->setAccessibleName(QStringLiteral("Stanje lastnega vira"));
    Command1[0]->setAccessibleDescription(QStringLiteral("Shrani nastavitve in zapri okno"));
    Command1[1]->setAccessibleDescription(QStringLiteral("Zapri okno, ne da bi shranil nastavitve"));
    PictureLogoOrvik->setAccessibleName(QStringLiteral("Logotip portala"));
}

void Configfrm::moveSelection(int step)
{
    const int count = int(Option1.size());
    const int next = (options_->checkedId() + step + count) % count;
    Option1[next]->setChecked(true);
    Option1[next]->setFocus(Qt::OtherFocusReason);
}

bool Configfrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QRadioButton*>(watched)) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            moveSelection(-1);
            return true;
        case Qt::Key_Down:
        case Qt::Key_Right:
            moveSelection(1);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Configfrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Command1[1]->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EndOnTerminationSignals(Configfrm& dialog)
{
    // The handler itself only cuts the check's download short; the dialog
    // closes when the event loop reads the signal.
    new TerminationSignals([&dialog] { dialog.reject(); }, &CancelEveryJob, &dialog);
}

void ShowConfigureDialog(SettingsStore& store, SettingsValues& values, const Screens& screens,
                         FeedCheck::MakeFetcher makeFetcher)
{
    Configfrm dialog(store, values, screens, std::move(makeFetcher));
    dialog.setWindowIcon(QIcon());
    dialog.move(screens.twipScale().point(kFixedLeft, kFixedTop));
    EndOnTerminationSignals(dialog);
    dialog.exec();
}

}  // namespace vs
