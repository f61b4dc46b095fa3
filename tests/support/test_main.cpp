#include <gtest/gtest.h>

#include <QElapsedTimer>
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
    const int failed = RUN_ALL_TESTS();
    // Replies and connections a last test let go are deleted later, partly from Qt's own
    // network thread: give them a moment to go before the leak check reads what is left.
    QElapsedTimer drained;
    drained.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (drained.elapsed() < 100);
    return failed;
}
