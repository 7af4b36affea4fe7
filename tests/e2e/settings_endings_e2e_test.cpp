// The settings dialog ends by every way a user or a session has while its
// check of a feed of one's own still waits for a server that never answers:
// the program ends by itself, saves nothing and leaves nothing behind.
#include "e2e_fixture.h"
#include "saver_process.h"
#include "test_http_server.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace vs::e2e {
namespace {

enum class Way { Key, ClickPreklic, CloseWindow, Signal };

struct Ending {
    const char* name;
    const char* program;  // VITRASOLSET_PATH or VITRASOL_PATH
    QStringList arguments;
    Way way;
    int signal = 0;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

const Ending kEndings[] = {
    {"SettingsEsc", VITRASOLSET_PATH, {}, Way::Key},
    {"SettingsPreklic", VITRASOLSET_PATH, {}, Way::ClickPreklic},
    {"SettingsWindowClose", VITRASOLSET_PATH, {}, Way::CloseWindow},
    {"SettingsSigterm", VITRASOLSET_PATH, {}, Way::Signal, SIGTERM},
    {"SettingsSigint", VITRASOLSET_PATH, {}, Way::Signal, SIGINT},
    {"SettingsSighup", VITRASOLSET_PATH, {}, Way::Signal, SIGHUP},
    // The same dialog in the saver's configure mode.
    {"ConfigureEsc", VITRASOL_PATH, {"/c"}, Way::Key},
    {"ConfigureSigterm", VITRASOL_PATH, {"/c"}, Way::Signal, SIGTERM},
};

// Preklic's centre from the dialog's lower left corner, in pixels at 15
// twips to the pixel: the buttons keep their place above the bottom edge.
constexpr int kPreklicCentreX = (3240 + 1215 / 2) / 15;
constexpr int kPreklicCentreUp = (210 + 495 / 2) / 15;

class SettingsEndingE2eTest : public E2eTest, public ::testing::WithParamInterface<Ending> {
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        server_.setRoute("/hang", {.behaviour = test::Behaviour::NeverAnswer});
        ASSERT_TRUE(server_.start());
        writeSettings({{"PoveziSstreznikom", "15"}, {"Kanal", "3"}, {"Link", server_.url("/hang")}});
    }

    QByteArray ini() const
    {
        QFile f(home_.filePath("config/Zelmora.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList runFolders() const
    {
        QStringList found;
        for (const char* place : {"run", "tmp"})
            for (const QString& name : QDir(home_.filePath(place)).entryList({"vitrasol-*"}, QDir::Dirs | QDir::Hidden))
                found << QString(place) + "/" + name;
        return found;
    }
    bool xdotool(const QStringList& arguments) const { return e2e::xdotool(display_.name(), arguments); }

    void end(SaverProcess& program, quint64 dialog, const Ending& e)
    {
        switch (e.way) {
        case Way::Key:
            ASSERT_TRUE(xdotool({"windowfocus", "--sync", QString::number(dialog)}));
            ASSERT_TRUE(xdotool({"key", "Escape"}));
            break;
        case Way::ClickPreklic: {
            const QRect frame = x_.rootGeometry(dialog);
            ASSERT_TRUE(xdotool({"mousemove", "--sync", QString::number(frame.left() + kPreklicCentreX),
                                 QString::number(frame.bottom() - kPreklicCentreUp)}));
            ASSERT_TRUE(xdotool({"click", "1"}));
            break;
        }
        case Way::CloseWindow:
            x_.closeWindow(dialog);
            break;
        case Way::Signal:
            ASSERT_EQ(::kill(pid_t(program.process.processId()), e.signal), 0);
            break;
        }
    }

    test::TestHttpServer server_;
};

TEST_P(SettingsEndingE2eTest, EndsDuringTheCheckSavingNothingLeavingNothing)
{
    const Ending& e = GetParam();
    const QByteArray before = ini();
    SaverProcess program(e.program, display_.name(), home_.path());
    ASSERT_TRUE(program.start(e.arguments));
    quint64 dialog = 0;
    ASSERT_TRUE(waitUntil([&] { return (dialog = viewableWindowTitled("Nastavitve Zelmora")) != 0; }, 15000));
    // The stored address is checked once the dialog runs its events, and its
    // server holds it; from then on the dialog reads what it is sent.
    ASSERT_TRUE(waitUntil([&] { return server_.requestCount("/hang") == 1; }, 15000)) << server_.requests().join(' ').toStdString();
    ASSERT_EQ(runFolders().size(), 1) << runFolders().join(' ').toStdString();

    end(program, dialog, e);
    // The check is cut short at once; an end takes a fraction of a second.
    EXPECT_TRUE(program.process.waitForFinished(5000)) << "still running";
    EXPECT_TRUE(program.endedCleanly()) << "exit " << program.process.exitCode() << " status "
                                        << program.process.exitStatus() << program.process.readAll().toStdString();
    EXPECT_TRUE(runFolders().isEmpty()) << runFolders().join(' ').toStdString();
    EXPECT_EQ(ini(), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, SettingsEndingE2eTest, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vs::e2e
