#include <gtest/gtest.h>

#include <QStandardPaths>
#ifdef SOLVENDARA_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    // Settings and application data of a test run never touch the user's own.
    QStandardPaths::setTestModeEnabled(true);
#ifdef SOLVENDARA_TEST_GUI
    // Headless unless told otherwise, also when ctest only lists the tests.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("SolvendaraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("SolvendaraTests"));
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
