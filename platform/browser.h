#pragma once

#include <QString>
#include <QStringList>

namespace vs {

// Hands an address to the desktop's URL handler; returns without waiting for it.
class Browser {
public:
    virtual ~Browser() = default;
    virtual void open(const QString& address) = 0;
};

class DesktopBrowser final : public Browser {
public:
    void open(const QString& address) override;
};

class RecordingBrowser final : public Browser {
public:
    void open(const QString& address) override { opened << address; }
    QStringList opened;
};

}  // namespace vs
