#pragma once

#include "saver_process.h"
#include "x_display.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Rectangles in failure messages as X11 geometry: WxH+X+Y.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}

namespace vs::e2e {

// A fresh X server and private home per test; programs started through run()
// are stopped before the server goes.
template <class Server>
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.isRunning()) << display_.startError().toStdString();
        ASSERT_TRUE(x_.isOpen());
        ASSERT_TRUE(home_.isValid());
        // Nothing listens on the discard port: downloads fail at once and the
        // tests never reach out to the network.
        writeSettings({{"Link", "http://127.0.0.1:9/feeds/00.xml"}});
    }

    // Replaces the settings file of this test's user with these keys.
    void writeSettings(const QList<QPair<QString, QString>>& keys)
    {
        ASSERT_TRUE(WriteSettingsFile(home_.path(), keys));
    }

    void TearDown() override { runs_.clear(); }

    // Starts a program; every run of one test shares the same home, like one user.
    ProgramRun& run(const QString& program, const QStringList& arguments)
    {
        runs_.push_back(std::make_unique<ProgramRun>(program, display_.name(), home_.path()));
        EXPECT_TRUE(runs_.back()->start(arguments)) << program.toStdString();
        return *runs_.back();
    }

    // The one viewable window with this title, 0 until there is exactly one.
    quint64 viewableWindowTitled(const QString& title) const
    {
        quint64 found = 0;
        for (quint64 w : x_.findByTitle(title)) {
            if (x_.isViewable(w)) {
                if (found)
                    return 0;
                found = w;
            }
        }
        return found;
    }

    int viewableTopLevels() const
    {
        int n = 0;
        for (quint64 w : x_.children(x_.root()))
            n += x_.isViewable(w) ? 1 : 0;
        return n;
    }

    Server display_;
    XClient x_{display_.name()};
    QTemporaryDir home_;
    std::vector<std::unique_ptr<ProgramRun>> runs_;
};

// On Xvfb: one 1280x800 screen.
using E2eTest = ServerTest<VirtualDisplay>;

}  // namespace vs::e2e
