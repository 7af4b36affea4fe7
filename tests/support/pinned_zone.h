#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace vs::test {

// The user's clock in a zone of the test's choosing while it lives, the
// machine's own zone back after: dates on cards are shown in local time.
class PinnedZone {
public:
    explicit PinnedZone(const char* zone = "Europe/Ljubljana")
        : had_(qEnvironmentVariableIsSet("TZ")), saved_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~PinnedZone()
    {
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }
    PinnedZone(const PinnedZone&) = delete;
    PinnedZone& operator=(const PinnedZone&) = delete;

private:
    bool had_;
    QByteArray saved_;
};

}  // namespace vs::test
