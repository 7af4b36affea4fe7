#include "display/news_card.h"

#include "artwork/artwork.h"
#include "artwork/design_fonts.h"
#include "display/palette.h"

#include <QApplication>
#include <QPainter>

namespace vs {

using namespace palette;

namespace {

DesignLabel* makeLabel(const char* name, bool autoSize, QRect place, DesignFont font,
                       const QColor& color, const QString& text, QWidget* parent)
{
    auto* label = new DesignLabel(QString(), autoSize, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(designFont(font));
    label->setTextColor(color);
    label->setGeometry(place);
    label->setText(text);
    return label;
}

LineControl* makeLine(const char* name, QPoint from, QPoint to, const QColor& color,
                      QWidget* parent)
{
    auto* line = new LineControl(from, to, color, parent);
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

}  // namespace

NewsCard::NewsCard(CardStacking stacking, QWidget* parent, TwipScale s)
    : QWidget(parent), stacking_(stacking), cardPicture_(LoadArtwork(kCardArtwork))
{
    setObjectName(QStringLiteral("Picture1"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);  // moves over the card are not the window's
    resize(s.size(7050, 2700));
    if (!cardPicture_.isNull())
        resize(cardPicture_.size());

    Label1 = makeLabel("Label1", true, s.rect(90, 510, 5955, 360), DesignFont::Title, kOrange,
                       QStringLiteral("Naslov novice"), this);
    Label4 = makeLabel("Label4", true, s.rect(2370, 930, 2415, 165), DesignFont::Date,
                       kFooterBlue, QStringLiteral("datum"), this);
    Label2 = makeLabel("Label2", false, s.rect(2370, 1155, 4590, 1155), DesignFont::Description,
                       Qt::black, QStringLiteral("Opis novice"), this);

    Label3 = new TagLabel(QString(), true, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(designFont(DesignFont::Default));
    Label3->setTextColor(kFooterBlue);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label3->setGeometry(s.rect(3705, 2400, 3210, 195));
    Label3->setText(QStringLiteral("< prikaži prejšnjo in prikaži naslednjo novico >"));

    Image1 = new ImageBox(true, true, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(s.rect(75, 945, 2205, 1665));

    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    Line1 = makeLine("Line1", s.point(75, 945), s.point(2265, 945), kSilver, this);
    Line5 = makeLine("Line5", s.point(75, 930), s.point(75, 2595), kSilver, this);
    Line2 = makeLine("Line2", s.point(330, 2325), s.point(1890, 1245), windowText, this);
    Line3 = makeLine("Line3", s.point(1890, 2325), s.point(450, 1245), windowText, this);

    stack();
    hide();
}

// Raising each control in turn, bottom first, gives the design's stacking.
void NewsCard::stack()
{
    const QList<QWidget*> bottomUp = stacking_ == CardStacking::Main
        ? QList<QWidget*>{Label1, Label2, Label4, Line2, Line3, Image1, Label3, Line5, Line1}
        : QList<QWidget*>{Line1, Line5, Label3, Line3, Line2, Label4, Label2, Label1, Image1};
    for (QWidget* w : bottomUp)
        w->raise();
}

void NewsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kPanelBack);
    if (!cardPicture_.isNull())
        painter.drawImage(0, 0, cardPicture_);
}

}  // namespace vs
