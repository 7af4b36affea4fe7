#pragma once

#include "display/card_controls.h"
#include "feed/read/news_record.h"
#include "platform/twips.h"

#include <QWidget>

namespace vs {

// The two designs stack the card's controls differently (see NewsCard).
enum class CardStacking { Main, DualMon };

// The news card panel: the card picture with the item's picture, title,
// date, description and footer. Both window designs use it; it measures
// its interior in pixels.
class NewsCard : public QWidget {
    Q_OBJECT
public:
    // scale converts the design's twips to the pixels the card measures in.
    explicit NewsCard(CardStacking stacking, QWidget* parent = nullptr, TwipScale scale = {});

    // Empties the picture frame, so the cross beneath shows until an item fills it.
    void clearPicture();
    // An item's texts and link, with the footer hidden; a null picture leaves
    // the frame as it is. A title or description too long for its label ends
    // at a whole word with "…", and a screen reader gets it whole.
    void showItem(const QImage& picture, const CardText& text, const QString& link);
    // What the card was last given to show, whole.
    const CardText& text() const { return text_; }
    // The picture of the item titled key (letter case aside), when the card
    // shows that item; filed after the card was filled, it fills the frame now.
    void showPictureOf(const QString& key, const QImage& picture);
    // Where the item shown files its picture, when that is not its title
    // (NewsStore::PictureKey of a further feed).
    void setPictureKey(const QString& key) { pictureKey_ = key.toCaseFolded(); }
    // The article address of the item shown.
    QString link() const;
    // The footer's prompt, shown in the given colour. One wider than the
    // design's footer grows to the left, and one too wide for the room beside
    // the picture frame is shortened in the middle; a reader gets it whole.
    void showFooterPrompt(const QString& text, const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void stack();

    CardStacking stacking_;
    QImage cardPicture_;
    QString pictureKey_;        // the trimmed title of the item shown, case folded
    CardText text_;
    DesignLabel* title_;        // Label1
    DesignLabel* description_;  // Label2: fixed size, wraps, cut off below
    TagLabel* footer_;          // Label3; its tag holds the card's link
    QRect footerPlace_;         // Label3's place in the design
    DesignLabel* date_;         // Label4
    ImageBox* itemPicture_;     // Image1: the picture as loaded for its frame
    LineControl* frameTop_;     // Line1, silver
    LineControl* crossDown_;    // Line2: the cross beneath the picture
    LineControl* crossUp_;      // Line3
    LineControl* frameLeft_;    // Line5, silver
};

}  // namespace vs
