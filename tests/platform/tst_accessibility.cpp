// What a screen reader is told: pictures that run commands and the focus
// proxies that stand for them are push buttons with the picture's name and a
// press action; decoration stays a graphic; a form is a frame, and a dialog
// with the modal state while it is shown modally. The real program's tree
// over AT-SPI is checked end to end (e2e_accessibility).

#include "platform/Accessibility.h"
#include "platform/core/Types.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Picture.h"

#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QtTest>

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void controlsAreReported_data();
    void controlsAreReported();
    void pressRunsTheCommandFromTheEventLoop();
    void pressDoesNotReachUnderAModalBox();
    void formIsAFrameOrAModalDialog();
};

namespace {

struct Fixture {
    Form form{"Window"};
    Picture decoration{form, "Decoration"};
    Picture command{form, "Command"};
    Edit proxy{form, "Proxy"};
    int clicks = 0;
    int enters = 0;

    Fixture()
    {
        command.SetAccessibleName("Next");
        command.OnClick = [this] { ++clicks; };
        // The interface is built here, before the edit is reported as a
        // button: the report must replace it.
        proxy.SetAccessibleName("Next");
        proxy.SetText("TabSave");
        ReportAsPushButton(proxy);
        proxy.OnKeyPress = [this](char& key) {
            if (key == KeyEnter)
                ++enters;
            key = 0;
        };
    }

    Control& control(const QString& name)
    {
        for (Control* c : std::initializer_list<Control*>{&decoration, &command, &proxy})
            if (QString::fromStdString(c->Name()) == name)
                return *c;
        throw std::logic_error("no such control");
    }
};

} // namespace

void TestAccessibility::initTestCase()
{
    InstallAccessibility();
}

void TestAccessibility::controlsAreReported_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("press");

    QTest::newRow("a picture with a name") << "Command" << int(QAccessible::Button) << "Next" << true;
    QTest::newRow("a picture without one") << "Decoration" << int(QAccessible::Graphic) << "" << false;
    QTest::newRow("a focus proxy") << "Proxy" << int(QAccessible::Button) << "Next" << true;
}

void TestAccessibility::controlsAreReported()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(bool, press);

    Fixture f;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.control(control).Widget());
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QVERIFY(iface->text(QAccessible::Value).isEmpty());  // never "TabSave"
    QVERIFY(!iface->textInterface());
    QVERIFY(!iface->editableTextInterface());
    QAccessibleActionInterface* actions = iface->actionInterface();
    QCOMPARE(actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()), press);
}

void TestAccessibility::pressRunsTheCommandFromTheEventLoop()
{
    Fixture f;
    for (Control* control : std::initializer_list<Control*>{&f.command, &f.proxy})
        QAccessible::queryAccessibleInterface(control->Widget())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
    // The reader's call returns first; the commands run next.
    QCOMPARE(f.clicks, 0);
    QCOMPARE(f.enters, 0);
    QTRY_COMPARE(f.clicks, 1);
    QTRY_COMPARE(f.enters, 1);
    QCOMPARE(f.proxy.Text(), std::string("TabSave"));
}

// As a click cannot: a command of the window under an open modal box does
// not run, one of the box does.
void TestAccessibility::pressDoesNotReachUnderAModalBox()
{
    Fixture f;
    f.form.Show();
    Form box("Box");
    Picture ok(box, "OK");
    ok.SetAccessibleName("OK");
    int oks = 0;
    ok.OnClick = [&] {
        ++oks;
        box.SetModalResult(1);
    };
    const auto press = [](Control& control) {
        QAccessible::queryAccessibleInterface(control.Widget())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
    };
    QTimer::singleShot(50, [&] {
        press(f.command);
        press(f.proxy);
        QTimer::singleShot(50, [&] { press(ok); });
    });
    QCOMPARE(box.ShowModal(), 1);
    QCOMPARE(oks, 1);
    QCoreApplication::processEvents();
    QCOMPARE(f.clicks, 0);
    QCOMPARE(f.enters, 0);
}

void TestAccessibility::formIsAFrameOrAModalDialog()
{
    Form window("Window");
    window.SetCaption("     Varnholt Monster Editor 1.02 scrolling");
    window.SetAccessibleName("Varnholt Monster Editor");
    window.Show();
    Form box("Box");
    box.SetCaption("About");

    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window.Widget());
    QCOMPARE(frame->role(), QAccessible::Window);  // AT-SPI's "frame"
    QCOMPARE(frame->text(QAccessible::Name), QString("Varnholt Monster Editor"));
    QVERIFY(!frame->state().modal);

    QAccessible::Role roleWhileShown = QAccessible::NoRole;
    bool modalWhileShown = false;
    QString nameWhileShown;
    QTimer::singleShot(50, [&] {
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(box.Widget());
        roleWhileShown = dialog->role();
        modalWhileShown = dialog->state().modal;
        nameWhileShown = dialog->text(QAccessible::Name);
        box.SetModalResult(1);
    });
    QCOMPARE(box.ShowModal(), 1);
    QCOMPARE(roleWhileShown, QAccessible::Dialog);
    QVERIFY(modalWhileShown);
    QCOMPARE(nameWhileShown, QString("About"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
