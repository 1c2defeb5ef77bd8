// The application's event loop: it ends when the main form closes, and
// Terminate ends it at the first chance, also from inside a modal form, or
// before it has started.

#include "platform/Application.h"
#include "platform/Form.h"

#include <QTimer>
#include <QtTest>

namespace {
Application* app = nullptr;
}

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void runEndsWhenTheMainFormCloses();
    void terminateEndsNestedLoopsToo();
    void runAfterTerminateShowsNothing();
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

int main(int argc, char** argv)
{
    Application application(argc, argv);
    app = &application;
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
