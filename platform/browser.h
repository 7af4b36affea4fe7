#pragma once

#include <QString>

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

}  // namespace vs
