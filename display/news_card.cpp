#include "display/news_card.h"

#include "artwork/artwork.h"
#include "artwork/design_fonts.h"
#include "display/palette.h"
#include "display/title_fit.h"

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
    label->setFont(DesignedFont(font));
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

    title_ = makeLabel("Label1", true, s.rect(90, 510, 5955, 360), DesignFont::Title, kOrange,
                       QStringLiteral("Naslov novice"), this);
    date_ = makeLabel("Label4", true, s.rect(2370, 930, 2415, 165), DesignFont::Date,
                       kFooterBlue, QStringLiteral("datum"), this);
    description_ = makeLabel("Label2", false, s.rect(2370, 1155, 4590, 1155), DesignFont::Description,
                       Qt::black, QStringLiteral("Opis novice"), this);

    footer_ = new TagLabel(QString(), true, this);
    footer_->setObjectName(QStringLiteral("Label3"));
    footer_->setFont(DesignedFont(DesignFont::Default));
    footer_->setTextColor(kFooterBlue);
    footer_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    footerPlace_ = s.rect(3705, 2400, 3210, 195);
    footer_->setGeometry(footerPlace_);
    footer_->setText(QStringLiteral("< prikaži prejšnjo in prikaži naslednjo novico >"));

    itemPicture_ = new ImageBox(true, true, this);
    itemPicture_->setObjectName(QStringLiteral("Image1"));
    itemPicture_->setGeometry(s.rect(75, 945, 2205, 1665));

    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    frameTop_ = makeLine("Line1", s.point(75, 945), s.point(2265, 945), kSilver, this);
    frameLeft_ = makeLine("Line5", s.point(75, 930), s.point(75, 2595), kSilver, this);
    crossDown_ = makeLine("Line2", s.point(330, 2325), s.point(1890, 1245), windowText, this);
    crossUp_ = makeLine("Line3", s.point(1890, 2325), s.point(450, 1245), windowText, this);

    stack();
    hide();
}

// Raising each control in turn, bottom first, gives the design's stacking.
void NewsCard::stack()
{
    // The last control raised ends on top. Both lists raise the picture after the two cross lines,
    // so it hides them; in Main the silver rules still come above the picture, in the other design
    // they lie below it.
    const QList<QWidget*> bottomUp = stacking_ == CardStacking::Main
        ? QList<QWidget*>{title_, description_, date_, crossDown_, crossUp_, itemPicture_, footer_,
                          frameLeft_, frameTop_}
        : QList<QWidget*>{frameTop_, frameLeft_, footer_, crossUp_, crossDown_, date_,
                          description_, title_, itemPicture_};
    for (QWidget* w : bottomUp)
        w->raise();
}

void NewsCard::clearPicture()
{
    itemPicture_->clearPicture();
}

void NewsCard::showItem(const QImage& picture, const CardText& text, const QString& link)
{
    if (!picture.isNull())
        itemPicture_->setPicture(picture);
    text_ = text;
    pictureKey_ = text.title.toCaseFolded();
    // The title label grows with its text and the card cuts it off; a
    // whole title of 300 characters would end mid-word at the card's edge.
    const int titleWidth = width() - 2 * title_->x();
    const QString title = TitleThatFits(text.title, title_->fontMetrics(), titleWidth);
    title_->setText(title);
    title_->setAccessibleName(title == text.title ? QString() : text.title);  // a reader gets it whole
    date_->setText(text.date);
    // The description's label cuts off below what does not fit, mid-word
    // and mid-line, where its text ends at a word as the title's does.
    const QString description =
        DescriptionThatFits(text.description, description_->fontMetrics(), description_->size());
    description_->setText(description);
    description_->setAccessibleName(description == text.description ? QString() : text.description);
    footer_->setTag(link);
    footer_->hide();
}

void NewsCard::showPictureOf(const QString& key, const QImage& picture)
{
    if (!picture.isNull() && key.toCaseFolded() == pictureKey_)
        itemPicture_->setPicture(picture);
}

QString NewsCard::link() const
{
    return footer_->tag();
}

// The design's footer is right-aligned and sizes itself to its text; the
// portal's prompt fits its place. A feed's host may be far longer: its
// prompt keeps the footer's right edge and may take the room to the left as
// far as the description's edge, beside the picture frame, so that the key
// hint at its end always shows.
void NewsCard::showFooterPrompt(const QString& text, const QColor& color)
{
    const QFontMetrics metrics = footer_->fontMetrics();
    const int room = footerPlace_.right() + 1 - description_->x();
    const QString shown =
        metrics.horizontalAdvance(text) <= room ? text : metrics.elidedText(text, Qt::ElideMiddle, room);
    footer_->setText(shown);
    footer_->move(footer_->width() <= footerPlace_.width() ? footerPlace_.left()
                                                           : footerPlace_.right() + 1 - footer_->width(),
                  footerPlace_.top());
    footer_->setAccessibleName(shown == text ? QString() : text);
    footer_->show();
    footer_->setTextColor(color);
}

void NewsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painted before the artwork, so the panel colour shows where the artwork is missing or
    // transparent.
    painter.fillRect(rect(), kPanelBack);
    if (!cardPicture_.isNull())
        painter.drawImage(0, 0, cardPicture_);
}

}  // namespace vs
