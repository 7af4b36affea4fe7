#include "display/accessibility.h"

#include "display/news_card.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace vs {
namespace {

// Qt lists every child widget, hidden ones too, so a reader would speak the
// texts of panels that no one sees.
class ShownChildren : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> list = shown();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index))
                                                 : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(shown().indexOf(child->object())) : -1;
    }

protected:
    virtual QList<QWidget*> candidates() const { return widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }

private:
    QList<QWidget*> shown() const
    {
        QList<QWidget*> list;
        for (QWidget* w : candidates()) {
            if (w && !w->isWindow() && !w->isHidden())
                list.append(w);
        }
        return list;
    }
};

// The card's texts in reading order. The designs stack them differently
// (raising a widget also moves it in Qt's child list), and the picture frame
// and its lines carry nothing to read.
class CardChildren : public ShownChildren {
public:
    explicit CardChildren(QWidget* card)
        : ShownChildren(card, QAccessible::Grouping, QStringLiteral("Novica"))
    {
    }

    // Of several feeds, the card says whose news it shows.
    QString text(QAccessible::Text t) const override
    {
        const auto* card = qobject_cast<const NewsCard*>(widget());
        if (t == QAccessible::Name && card && !card->text().source.isEmpty())
            return QStringLiteral("Novica – ") + card->text().source;
        return ShownChildren::text(t);
    }

protected:
    QList<QWidget*> candidates() const override
    {
        QList<QWidget*> list;
        for (const char* name : {"Label1", "Label4", "Label2", "Label3"})
            list.append(widget()->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly));
        return list;
    }
};

QAccessibleInterface* saverInterfaces(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("vs::NewsCard"))
        return new CardChildren(widget);
    if (className == QLatin1String("vs::MainFrm") || className == QLatin1String("vs::DualMonFrm"))
        return new ShownChildren(widget, QAccessible::Window);
    if (className == QLatin1String("vs::LoadingPanel") || className == QLatin1String("vs::HintBar") ||
        className == QLatin1String("vs::PicturePanel"))
        return new ShownChildren(widget, QAccessible::Pane);
    return nullptr;
}

}  // namespace

void InstallSaverAccessibility()
{
    QAccessible::installFactory(saverInterfaces);
}

}  // namespace vs
