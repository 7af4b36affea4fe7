#include <QLocale>
#include <gtest/gtest.h>

#if defined(VS_TEST_CORE_APP)
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

int main(int argc, char** argv)
{
#if !defined(VS_TEST_CORE_APP)
    // Widget tests run without a display unless told to use one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());  // tests that need a comma set it themselves
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
