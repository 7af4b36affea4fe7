#include <QCoreApplication>
#include <gtest/gtest.h>

// Waits run in an event loop, so the tests need an application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
