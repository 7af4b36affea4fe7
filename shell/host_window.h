#pragma once

#include <QObject>
#include <QSize>
#include <QTimer>
#include <QtGlobal>
#include <memory>
#include <optional>

class QWidget;

namespace vs {

class SaverSession;
struct Platform;
struct SaverState;

// Keeps an embedded main window at its host's client size: the host may
// resize its window (a settings program's preview pane, a screen change).
class HostSizeFollower : public QObject {
    Q_OBJECT
public:
    HostSizeFollower(QWidget& window, qint64 hostWindow, QObject* parent = nullptr);

    // Reads the host's size once and takes it on when it changed.
    void poll();

    static constexpr int kPollMs = 500;

private:
    QWidget& window_;
    qint64 host_;
    QTimer timer_;
};

// Runs the saver inside the host's window as the preview does, following
// its size; null when the number names no window.
std::unique_ptr<SaverSession> StartHosted(qint64 hostWindow, SaverState& state, const Platform& platform);

}  // namespace vs
