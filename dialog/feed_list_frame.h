#pragma once

#include "dialog/feed_check.h"
#include "platform/twips.h"

#include <QGroupBox>
#include <QStringList>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vs {

// "Frame3", below the design's frames: the further feeds of one's own that
// "Viri" keeps. "List1" shows them; an address typed in "Text3" is checked
// as "Lastni vir" is (a FeedCheck of its own, told in "Label3") and added by
// "Command2(0)" (Dodaj), or by Potrdi; "Command2(1)" (Odstrani) and Delete
// in the list take the chosen one away. Controls carry these object names.
class FeedListFrame : public QGroupBox {
    Q_OBJECT
public:
    // Its height in twips, for the window that holds it.
    static constexpr int kHeight = 2400;

    FeedListFrame(const TwipScale& scale, FeedCheck::MakeFetcher makeFetcher, QWidget* parent);

    // The feeds as stored: they stay without a check.
    void setFeeds(const QStringList& feeds);
    QStringList feeds() const;

    enum class Addition {
        Done,     // nothing typed, or it is on the list now
        Waiting,  // its check runs; additionEnded() tells how it went
        Stays,    // not added: the status line says why, or the user said no
    };
    // Adds what Text3 holds, as Dodaj does.
    Addition addTyped();

    // For the window's keyboard order: the first and last of its controls.
    QWidget* firstControl() const;
    QWidget* lastControl() const;

signals:
    // An addition that waited for its check has ended.
    void additionEnded(bool added);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(const TwipScale& scale);
    void describeForScreenReaders();
    void add(const QString& address, const QString& status);
    void removeCurrent();
    void checkChanged();
    void refuse(const QString& why);
    void showRoom();

    QListWidget* List1 = nullptr;
    QLineEdit* Text3 = nullptr;
    std::array<QPushButton*, 2> Command2{};
    QLabel* Label3 = nullptr;
    FeedCheck* check_ = nullptr;
    bool addWaiting_ = false;
};

}  // namespace vs
