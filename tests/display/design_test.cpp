/*
 * Builds the main window, the second-monitor window and single cards on a test platform and
 * compares them with the design's numbers: places, visibility, stacking, timers, labels and input.
 * Widgets are looked up by object name, so those names are part of what the tests fix. Input is
 * sent straight to a widget, and lambdas connected to the window's signals collect what it
 * reports. Where a window is built, the platform and state it is given are declared before it, so
 * that they outlive it.
 */
#include "controls.h"
#include "display/dual_mon_frm.h"
#include "display/hint_bar.h"
#include "display/key_codes.h"
#include "display/loading_panel.h"
#include "display/main_frm.h"
#include "display/news_card.h"
#include "display_fixture.h"
#include "settings/settings_values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::TestPlatform;

// A control as the design places it, in pixels inside its container.
// Width -1: the label sizes itself to its text.
struct Place {
    const char* name;
    const char* container;
    int x, y, w, h;
    // The control's own flag, not whether it can be seen: PictureLogoOrvik counts as visible
    // although its container Picture3a is hidden.
    bool visible;
};

void expectPlaces(QWidget& window, const std::vector<Place>& places)
{
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        auto* w = window.findChild<QWidget*>(QString::fromLatin1(p.name));
        // A failed assertion leaves only this helper: the remaining places go unchecked, while the
        // calling test carries on.
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->parentWidget(), nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(p.container));
        EXPECT_EQ(w->pos(), QPoint(p.x, p.y));
        // A negative width stands for both dimensions; the height is then not looked at.
        if (p.w < 0)
            EXPECT_EQ(w->size(), w->sizeHint());
        else
            EXPECT_EQ(w->size(), QSize(p.w, p.h));
        EXPECT_EQ(!w->isHidden(), p.visible);
    }
}

// Places inside the card, the same for both windows. The position of the card itself is left out,
// since it differs between them.
const std::vector<Place> kCardPlaces = {
    {"Label1", "Picture1", 6, 34, -1, -1, true},
    {"Label4", "Picture1", 158, 62, -1, -1, true},
    {"Label2", "Picture1", 158, 77, 306, 77, true},
    {"Label3", "Picture1", 247, 160, -1, -1, true},
    {"Image1", "Picture1", 5, 63, 147, 111, true},
    {"Line1", "Picture1", 5, 63, 147, 1, true},
    {"Line5", "Picture1", 5, 62, 1, 112, true},
    {"Line2", "Picture1", 22, 83, 105, 73, true},
    {"Line3", "Picture1", 30, 83, 97, 73, true},
};

TEST(MainFrmDesign, ControlsAtTheirPlacesAndVisibilityAtCreation)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    EXPECT_EQ(form.size(), QSize(1027, 542));

    std::vector<Place> places = {
        {"Picture3", "MainFrm", 32, 336, 470, 105, true},
        {"Picture2", "MainFrm", 0, 0, 1027, 32, true},
        {"Picture3a", "MainFrm", 512, 208, 390, 81, false},
        {"Picture1", "MainFrm", 32, 144, 470, 180, false},
        {"NiPovezaveImg", "MainFrm", 512, 80, 145, 109, false},
        {"Label7", "Picture3", 16, 40, -1, -1, true},
        {"Label6", "Picture3", 16, 56, -1, -1, true},
        {"Picture5", "Picture3", 16, 72, 420, 14, true},
        // 0, 0 of the track's interior, inside its two-pixel sunken border.
        {"Picture4", "Picture5", 2, 2, 9, 29, true},
        {"Picture6", "Picture2", 3, 2, 28, 26, true},
        {"PictureLogoOrvik", "Picture3a", 8, 8, 78, 22, true},
    };
    // The card's controls sit in Picture1, which is hidden at creation, yet their own flags are
    // expected to be set.
    places.insert(places.end(), kCardPlaces.begin(), kCardPlaces.end());
    expectPlaces(form, places);
}

TEST(MainFrmDesign, WindowTimersAndStateAtCreation)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Prva novica na Korvana"));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_TRUE(test::Child<QTimer>(form, "Timer1").isActive());
    EXPECT_EQ(test::Child<QTimer>(form, "Timer1").interval(), 250);
    EXPECT_TRUE(test::Child<QTimer>(form, "Timer2").isActive());
    EXPECT_EQ(test::Child<QTimer>(form, "Timer2").interval(), 20);
    EXPECT_EQ(test::Child<HintBar>(form, "Picture2").hintLevel(), 0.0);
    EXPECT_TRUE(test::Child<ImageBox>(form, "Image1").picture().isNull());
    EXPECT_EQ(form.offlinePicture().size(), QSize(145, 109));
    EXPECT_EQ(test::Child<TagLabel>(form, "Label3").text(),
              QStringLiteral("< prikaži prejšnjo in prikaži naslednjo novico >"));
    EXPECT_EQ(test::Child<DesignLabel>(form, "Label6").text(), QStringLiteral("..."));
    EXPECT_TRUE(test::Child<TagLabel>(form, "Label3").tag().isEmpty());
    EXPECT_EQ(test::Child<TagLabel>(form, "Label3").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(test::Child<DesignLabel>(form, "Label1").textColor(), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(test::Child<DesignLabel>(form, "Label1").font().family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(test::Child<DesignLabel>(form, "Label1").font().pointSizeF(), 15.75);
}

// Qt keeps child widgets in stacking order, lowest first, and raise() moves a widget to the end,
// so the list of children shows which one covers which. Other children, such as timers, are
// skipped.
QStringList childOrder(const QWidget& parent)
{
    QStringList names;
    for (QObject* child : parent.children())
        if (child->isWidgetType())
            names << child->objectName();
    return names;
}

TEST(DesignStacking, BottomToTopAsEachDesignHasIt)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    DualMonFrm dual(tp.screens);
    EXPECT_EQ(childOrder(form), QStringList({"NiPovezaveImg", "Picture1", "Picture3a",
                                             "Picture2", "Picture3"}));
    // The order decides what is drawn where controls overlap. On this card Line5 and Line1 lie
    // above Image1 and stay visible along its edges; on the second window's card Image1 is topmost
    // and covers them, except for the one pixel of Line5 that starts a row higher.
    EXPECT_EQ(childOrder(test::Child<NewsCard>(form, "Picture1")),
              QStringList({"Label1", "Label2", "Label4", "Line2", "Line3", "Image1",
                           "Label3", "Line5", "Line1"}));
    EXPECT_EQ(childOrder(test::Child<NewsCard>(dual, "Picture1")),
              QStringList({"Line1", "Line5", "Label3", "Line3", "Line2", "Label4", "Label2",
                           "Label1", "Image1"}));
}

TEST(DualMonFrmDesign, CardPlacedInTwipsAtEitherScale)
{
    // Full reach puts the 470 x 180 card in the far corner; half reach
    // rounds the room in twips to the nearest pixel.
    struct Case { double tpp; QPoint cardPx; QSize windowPx; QPoint fullReach; int halfReachX; };
    // At 15 twips per pixel the room is 659 - 470 = 189 pixels across and 242 - 180 = 62 down.
    // Half of 189 is 1417.5 twips, or 94.5 pixels, which rounds to 95. At 12 the room is 824 - 470
    // = 354 pixels, and half of it is exactly 177.
    for (const Case& c : {Case{15, {68, 12}, {659, 242}, {189, 62}, 95},
                          Case{12, {85, 15}, {824, 303}, {354, 123}, 177}}) {
        SCOPED_TRACE(c.tpp);
        TestPlatform tp;
        // The scale has to be set before the window is built, because the size and the card's
        // first position are checked straight after construction.
        tp.screens.tppX = tp.screens.tppY = c.tpp;
        DualMonFrm dual(tp.screens);
        EXPECT_EQ(dual.size(), c.windowPx);
        const NewsCard& card = test::Child<NewsCard>(dual, "Picture1");
        EXPECT_EQ(card.pos(), c.cardPx);
        dual.placeCard(1, 1);
        EXPECT_EQ(card.pos(), c.fullReach);
        EXPECT_FALSE(card.isHidden());
        dual.placeCard(0.5, 0);
        EXPECT_EQ(card.pos(), QPoint(c.halfReachX, 0));
    }
    TestPlatform tp;
    DualMonFrm dual(tp.screens);
    EXPECT_EQ(dual.windowTitle(), QStringLiteral("Dual Monitor"));
    EXPECT_TRUE(dual.isHidden());
    EXPECT_TRUE(test::Child<NewsCard>(dual, "Picture1").isHidden());
    EXPECT_TRUE(dual.probing());
    EXPECT_TRUE(test::Child<QTimer>(dual, "Timer1").isActive());
    EXPECT_EQ(test::Child<QTimer>(dual, "Timer1").interval(), 1000);
    // Repeats the places checked on the main window: the two cards differ in stacking, not in
    // layout.
    expectPlaces(dual, kCardPlaces);
}

TEST(CardLabels, SelfSizingFollowsTextAndDescriptionWrapsInItsFrame)
{
    NewsCard card(CardStacking::Main);
    test::Child<DesignLabel>(card, "Label1").setText(QString(60, QChar('W')));
    // A self-sizing label does not stop at the card's edge; its own width grows past the card's.
    EXPECT_GT(test::Child<DesignLabel>(card, "Label1").width(), card.width());  // the card cuts it off
    test::Child<DesignLabel>(card, "Label1").setText(QStringLiteral("Kratko"));
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label1").size(), test::Child<DesignLabel>(card, "Label1").sizeHint());
    EXPECT_LT(test::Child<DesignLabel>(card, "Label1").width(), 200);

    const QString longText = QString(QStringLiteral("beseda ")).repeated(200);
    test::Child<DesignLabel>(card, "Label2").setText(longText);
    // Unlike the title, the description keeps its frame of 306 x 77 however long the text is.
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label2").size(), QSize(306, 77));
    EXPECT_TRUE(test::Child<DesignLabel>(card, "Label2").wordWrap());
    // Proves that the text really needs more height than the frame has; with a shorter text the
    // size check above would show nothing.
    EXPECT_GT(test::Child<DesignLabel>(card, "Label2").heightForWidth(306), 77);

    // The footer prompt must end inside the card, or its key hint is cut off.
    test::Child<TagLabel>(card, "Label3").setText("več na " + PortalHost() + "   [pritisni presledek]");
    // right() is the last column a widget covers, x + width - 1, so the limit on a card 470 wide
    // is 469.
    EXPECT_LE(test::Child<TagLabel>(card, "Label3").geometry().right(), card.width() - 1);
}

TEST(MainFrmInput, KeysReachTheWindowAndOnlyBackgroundMovesAreReported)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    // A child that took the focus would receive the key events in place of the window, and
    // keyReleased might then never be sent.
    for (QWidget* child : form.findChildren<QWidget*>())
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();

    QList<int> keys;
    QObject::connect(&form, &MainFrm::keyReleased, [&](int code) { keys << code; });
    QKeyEvent right(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&form, &right);
    // The last argument marks the release as auto-repeat. It must not be reported, so the list
    // below holds only the 39 of the Right key.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&form, &repeat);
    EXPECT_EQ(keys, QList<int>({39}));

    QList<QPointF> moves;
    QObject::connect(&form, &MainFrm::backgroundMouseMoved,
                     [&](double x, double y) { moves << QPointF(x, y); });
    auto move = [](QWidget* target, QPointF at) {
        // The position is in the target's own coordinates. No button is held, as in a plain
        // movement of the mouse.
        QMouseEvent e(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    move(&form, {700, 400});
    // Qt offers a mouse move that a child does not accept to its parent, so each of these children
    // has to keep it from the window. One that let it through would add a second entry to the
    // list.
    move(&test::Child<NewsCard>(form, "Picture1"), {10, 10});
    move(&test::Child<DesignLabel>(form, "Label2"), {10, 10});
    move(&test::Child<HintBar>(form, "Picture2"), {100, 10});
    move(&test::Child<ProgressTrack>(form, "Picture5"), {5, 5});
    EXPECT_EQ(moves, QList<QPointF>({QPointF(700, 400)}));
}

TEST(DualMonFrmInput, BackgroundMovesReportedInTwips)
{
    TestPlatform tp;
    DualMonFrm dual(tp.screens);
    QList<QPointF> moves;
    QObject::connect(&dual, &DualMonFrm::mouseMovedTwips,
                     [&](double x, double y) { moves << QPointF(x, y); });
    // The same move goes to the window and then to its card, and only the first may be reported.
    // At 15 twips per pixel (10, 20) becomes (150, 300).
    for (QWidget* target : {static_cast<QWidget*>(&dual), static_cast<QWidget*>(&test::Child<NewsCard>(dual, "Picture1"))}) {
        QMouseEvent e(QEvent::MouseMove, QPointF(10, 20), QPointF(10, 20), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    EXPECT_EQ(moves, QList<QPointF>({QPointF(150, 300)}));
}

TEST(MainFrmResize, HintBarSpansAnyWidth)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    int resized = 0;
    QObject::connect(&form, &MainFrm::resized, [&] { ++resized; });
    // Qt holds back the resize event of a hidden widget until it is shown, so the window is shown
    // before its size is changed.
    form.show();
    form.resize(1600, 900);
    QApplication::sendPostedEvents();
    EXPECT_EQ(test::Child<HintBar>(form, "Picture2").geometry(), QRect(0, 0, 1600, 32));
    // Showing the window can bring a resize of its own, so the exact number is left open.
    EXPECT_GE(resized, 1);
}

TEST(KeyCodes, MappedToTheCodesOfTheInputRules)
{
    // Letters and digits keep their character codes, and both Return and Enter give 13. A key
    // without a code gives 255, even one whose Qt value would fit in a byte: Key_Eacute is 201 but
    // must not come out as 201.
    const std::pair<int, int> cases[] = {
        {Qt::Key_Space, 32}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38}, {Qt::Key_Right, 39},
        {Qt::Key_Down, 40}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Escape, 27},
        {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Alt, 18}, {Qt::Key_A, 65},
        {Qt::Key_Z, 90}, {Qt::Key_5, 53}, {Qt::Key_F1, 112}, {Qt::Key_unknown, 255},
        {Qt::Key_Eacute, 255},
    };
    for (auto [key, code] : cases)
        EXPECT_EQ(DesignKeyCode(key), code) << key;
}

}  // namespace
}  // namespace vs
