#include "display/accessibility.h"

#include "display/dual_mon_frm.h"
#include "display/main_frm.h"
#include "display/news_card.h"
#include "feed/saver_state.h"
#include "test_platform.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace vs {
namespace {

// What a reader finds under an object: each child's name, or its object name.
QStringList children(QObject* object, bool objectNames = false)
{
    QStringList names;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        return {QStringLiteral("<no interface>")};
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        names << (objectNames ? child->object()->objectName() : child->text(QAccessible::Name));
        EXPECT_EQ(iface->indexOfChild(child), i);
    }
    return names;
}

class SaverAccessibility : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallSaverAccessibility(); }

    static void showItem(QWidget& window)
    {
        auto* card = window.findChild<NewsCard*>(QStringLiteral("Picture1"));
        ASSERT_NE(card, nullptr);
        card->showItem(QImage(),
                       {QStringLiteral("Naslov"), QStringLiteral("sreda, 16. december 2026"),
                        QStringLiteral("Opis novice"), QStringLiteral("127.0.0.1")},
                       QStringLiteral("http://127.0.0.1/1"));
    }

    test::TestPlatform tp;
    SaverState state;
};

// Raising a control moves it in Qt's child list: the main window's stacking put
// the description before the date.
TEST_F(SaverAccessibility, CardIsReadTitleDateDescriptionOnBothWindows)
{
    MainFrm main(state, tp.platform);
    DualMonFrm dual(tp.screens);
    main.placeCard(0.5, 0.5);
    dual.placeCard(0.5, 0.5);
    for (QWidget* window : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&dual)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        showItem(*window);
        auto* card = window->findChild<NewsCard*>(QStringLiteral("Picture1"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(card)->text(QAccessible::Name), "Novica");
        EXPECT_EQ(children(card),
                  QStringList({"Naslov", "sreda, 16. december 2026", "Opis novice"}));
    }
}

// A card of one of several feeds says whose news it shows.
TEST_F(SaverAccessibility, ACardOfSeveralFeedsNamesItsSource)
{
    MainFrm main(state, tp.platform);
    main.placeCard(0.5, 0.5);
    auto* card = main.findChild<NewsCard*>(QStringLiteral("Picture1"));
    card->showItem({}, {QStringLiteral("Naslov"), {}, {}, {}, QStringLiteral("Znanost danes")}, {});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card)->text(QAccessible::Name), "Novica – Znanost danes");
}

TEST_F(SaverAccessibility, HiddenPanelsAndAnUnusedCardAreNotInTheTree)
{
    MainFrm main(state, tp.platform);
    main.show();
    // At creation the loading panel and the hint bar show; the card, the logo
    // holder and the offline picture do not.
    EXPECT_EQ(children(&main, true), QStringList({"Picture2", "Picture3"}));
    main.hideLoadingPanel();
    main.placeCard(0, 0);
    EXPECT_EQ(children(&main, true), QStringList({"Picture1", "Picture2"}));

    DualMonFrm dual(tp.screens);
    EXPECT_TRUE(children(&dual, true).isEmpty());
    dual.placeCard(0, 0);
    EXPECT_EQ(children(&dual, true), QStringList({"Picture1"}));
}

}  // namespace
}  // namespace vs
