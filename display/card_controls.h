#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QWidget>

namespace vs {

// A transparent label of the designs. Callers set texts through this type so
// that a self-sizing label follows every change of its text.
class DesignLabel : public QLabel {
    Q_OBJECT
public:
    // autoSize: the label takes the width and height of its text on one line
    // whenever the text changes; otherwise it keeps its size and wraps.
    DesignLabel(const QString& text, bool autoSize, QWidget* parent);

    void setText(const QString& text);  // hides QLabel::setText on purpose
    bool autoSize() const { return autoSize_; }

    void setTextColor(const QColor& color);
    QColor textColor() const;

private:
    bool autoSize_;
};

// The footer label: it also carries a free text slot, the link of the card.
class TagLabel : public DesignLabel {
    Q_OBJECT
public:
    using DesignLabel::DesignLabel;
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

private:
    QString tag_;
};

// An image control: shows its picture stretched to its own size (or at the
// picture's size when not stretching), optionally inside a one-pixel border.
// Without a picture it draws nothing but the border, so what lies beneath shows.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    ImageBox(bool stretch, bool border, QWidget* parent);

    void setPicture(const QImage& picture);
    void clearPicture();
    const QImage& picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
    bool stretch_;
    bool border_;
};

// A picture panel sized to its picture, without a border.
class PicturePanel : public QWidget {
    Q_OBJECT
public:
    explicit PicturePanel(QWidget* parent, const QColor& background = Qt::black);

    void setPicture(const QImage& picture);  // resizes the panel to the picture
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
    QColor background_;
};

// A line control: a transparent widget over the line's bounding box, so that
// it takes its own place in the stacking order of its siblings.
class LineControl : public QWidget {
    Q_OBJECT
public:
    // Ends in the parent's pixels, both included.
    LineControl(QPoint from, QPoint to, const QColor& color, QWidget* parent);

    QPoint from() const { return from_; }
    QPoint to() const { return to_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPoint from_, to_;
    QColor color_;
};

}  // namespace vs
