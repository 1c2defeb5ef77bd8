// The application's event loop: it ends when the main form closes, and
// Terminate ends it at the first chance, also from inside a modal form, or
// before it has started. Ended from outside (a termination signal, or the
// toolkit's exit() when the display goes away), it runs OnEnding first, in a
// child copy of this test; a second signal ends it at once, unless OnEnding
// runs or an EndingHeld lives, which it then waits for. So does the session
// manager's end of the session (the toolkit's Quit event), which ends the
// loop without the close query.

#include "platform/Application.h"
#include "platform/Form.h"

#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {
Application* app = nullptr;
}

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void runEndsWhenTheMainFormCloses();
    void terminateEndsNestedLoopsToo();
    void runAfterTerminateShowsNothing();
    void endedFromOutsideRunsOnEndingFirst_data();
    void endedFromOutsideRunsOnEndingFirst();
};

void TestApplication::runEndsWhenTheMainFormCloses()
{
    Form main("Main");
    bool asked = false;
    main.OnCloseQuery = [&](bool&) { asked = true; };
    main.OnShow = [&] { QTimer::singleShot(10, [&] { main.Close(); }); };
    QCOMPARE(app->Run(main), 0);
    QVERIFY(asked);
    QVERIFY(!main.Visible());
}

void TestApplication::terminateEndsNestedLoopsToo()
{
    Form main("Main");
    Form box("Box");
    int modalResult = -1;
    main.OnShow = [&] {
        QTimer::singleShot(10, [] { app->Terminate(); });
        modalResult = box.ShowModal();
    };
    QCOMPARE(app->Run(main), 0);
    QCOMPARE(modalResult, 0);
    QVERIFY(!box.Visible());
}

void TestApplication::runAfterTerminateShowsNothing()
{
    Form main("Main");
    bool shown = false;
    main.OnShow = [&] { shown = true; };
    QCOMPARE(app->Run(main), 0);
    QVERIFY(!shown);
    QVERIFY(!main.Visible());
}

void TestApplication::endedFromOutsideRunsOnEndingFirst_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("bySignal");
    QTest::addColumn<int>("code");  // the signal, or the exit status
    QTest::addColumn<QByteArray>("output");
    for (const int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        QTest::addRow("%s", strsignal(number)) << QString::number(number) << true << number << QByteArray("ending\n");
    QTest::newRow("exit() of the toolkit") << "exit" << false << 1 << QByteArray("ending\n");
    QTest::newRow("main form closed") << "close" << false << 0 << QByteArray();
    QTest::newRow("a second signal while OnEnding runs")
        << "second-while-ending" << true << int(SIGTERM) << QByteArray("ending\nfinished\n");
    QTest::newRow("two signals while the loop is busy") << "two-while-busy" << true << int(SIGTERM) << QByteArray();
    QTest::newRow("two signals while an EndingHeld lives")
        << "two-while-held" << true << int(SIGTERM) << QByteArray("held\nending\n");
    // The session manager's Die: no close query (it would print "asked").
    QTest::newRow("end of the session") << "session" << false << 0 << QByteArray("ending\n");
}

void TestApplication::endedFromOutsideRunsOnEndingFirst()
{
    QFETCH(QString, how);
    QFETCH(bool, bySignal);
    QFETCH(int, code);
    QFETCH(QByteArray, output);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TST_APPLICATION_ENDING", how);
    child.setProcessEnvironment(env);
    // SIGQUIT dumps core by default: not here.
    child.setChildProcessModifier([] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus() == QProcess::CrashExit, bySignal);
    QCOMPARE(child.exitCode(), code);
    QCOMPARE(child.readAllStandardOutput(), output);
}

namespace {

// The child: a main form with a modal form open over it, as under a
// question, ended in the way that how names.
int EndedChild(int argc, char** argv, const QByteArray& how)
{
    Application application(argc, argv);
    application.OnEnding = [&how] {
        std::fputs("ending\n", stdout);
        std::fflush(stdout);
        if (how == "second-while-ending") {
            ::kill(::getpid(), SIGTERM);
            ::usleep(200000);
            std::fputs("finished\n", stdout);
            std::fflush(stdout);
        }
    };
    Form main("Main");
    Form box("Box");
    if (how == "session")
        main.OnCloseQuery = [](bool&) {
            std::fputs("asked\n", stdout);
            std::fflush(stdout);
        };
    main.OnShow = [&] {
        QTimer::singleShot(50, [&] {
            if (how == "exit") {
                std::exit(1);
            } else if (how == "session") {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &quit);
            } else if (how == "close") {
                main.Close();
            } else if (how == "two-while-busy" || how == "two-while-held") {
                std::optional<Application::EndingHeld> held;
                if (how == "two-while-held")
                    held.emplace();
                ::kill(::getpid(), SIGTERM);
                ::kill(::getpid(), SIGTERM);
                ::usleep(100000);
                std::fputs("held\n", stdout);
                std::fflush(stdout);
            } else if (how == "second-while-ending") {
                ::kill(::getpid(), SIGTERM);
            } else {
                ::kill(::getpid(), how.toInt());
            }
        });
        if (how != "close")
            box.ShowModal();
    };
    return application.Run(main);
}

}  // namespace

int main(int argc, char** argv)
{
    if (const QByteArray how = qgetenv("TST_APPLICATION_ENDING"); !how.isEmpty())
        return EndedChild(argc, argv, how);
    Application application(argc, argv);
    app = &application;
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
