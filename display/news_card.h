#pragma once

#include "display/card_controls.h"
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

    CardStacking stacking() const { return stacking_; }
    const QImage& cardPicture() const { return cardPicture_; }

    DesignLabel* Label1;  // title
    DesignLabel* Label2;  // description: fixed size, wraps, cut off below
    TagLabel* Label3;     // footer; its tag holds the card's link
    DesignLabel* Label4;  // publication date
    ImageBox* Image1;     // item picture, stretched into its frame
    LineControl* Line1;   // silver top edge of the picture frame
    LineControl* Line2;   // the cross beneath the picture
    LineControl* Line3;
    LineControl* Line5;   // silver left edge of the picture frame

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void stack();

    CardStacking stacking_;
    QImage cardPicture_;
};

}  // namespace vs
