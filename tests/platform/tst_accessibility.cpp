// What a screen reader is told: pictures that run commands and the focus
// proxies that stand for them are push buttons with the picture's name and a
// press action, a proxy in its picture's place and the picture then left out;
// decoration stays a graphic, lines are not shown at all; fields are texts of
// one line, numbers also values; a form is a frame, and a dialog with the
// modal state while it is shown modally; a message box a modal alert. What a
// reader asks for (a press, a focus, an edit) runs from the event loop after
// its call, as input, and never under an open modal box. The real program's
// tree over AT-SPI is checked end to end (e2e_accessibility).

#include "platform/Accessibility.h"
#include "platform/core/Errors.h"
#include "platform/core/Types.h"
#include "platform/Dialogs.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/LineShape.h"
#include "platform/Picture.h"
#include "platform/RichEdit.h"
#include "platform/qt/TestAccess.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/UserInput.h"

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
    void proxyStandsInItsPicturesPlace();
    void fieldsAreOneLineTextsAndNumbersValues();
    void editIsInputFromTheEventLoop_data();
    void editIsInputFromTheEventLoop();
    void focusIsInputFromTheEventLoop();
    void messageBoxIsAModalAlert();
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

    Control& ControlNamed(const QString& name)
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
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(WidgetOf(f.ControlNamed(control)));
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
        QAccessible::queryAccessibleInterface(WidgetOf(*control))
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
        QAccessible::queryAccessibleInterface(WidgetOf(control))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
    };
    Edit field(f.form, "Field");
    field.SetText("1");
    int entered = 0;
    field.OnEnter = [&] { ++entered; };
    QTimer::singleShot(50, [&] {
        press(f.command);
        press(f.proxy);
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(WidgetOf(field));
        text->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        text->editableTextInterface()->replaceText(0, 1, "2");
        QTimer::singleShot(50, [&] { press(ok); });
    });
    QCOMPARE(box.ShowModal(), 1);
    QCOMPARE(oks, 1);
    QCoreApplication::processEvents();
    QCOMPARE(f.clicks, 0);
    QCOMPARE(f.enters, 0);
    QCOMPARE(entered, 0);
    QCOMPARE(field.Text(), std::string("1"));
}

void TestAccessibility::formIsAFrameOrAModalDialog()
{
    Form window("Window");
    window.SetCaption("     Varnholt Monster Editor 1.02 scrolling");
    window.SetAccessibleName("Varnholt Monster Editor");
    window.Show();
    Form box("Box");
    box.SetCaption("About");

    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(WidgetOf(window));
    QCOMPARE(frame->role(), QAccessible::Window);  // AT-SPI's "frame"
    QCOMPARE(frame->text(QAccessible::Name), QString("Varnholt Monster Editor"));
    QVERIFY(!frame->state().modal);

    QAccessible::Role roleWhileShown = QAccessible::NoRole;
    bool modalWhileShown = false;
    QString nameWhileShown;
    QTimer::singleShot(50, [&] {
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(WidgetOf(box));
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

namespace {

QList<QObject*> ChildObjects(QAccessibleInterface* parent)
{
    QList<QObject*> objects;
    for (int i = 0; i < parent->childCount(); ++i)
        objects.append(parent->child(i)->object());
    return objects;
}

QRect OnScreen(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

// The proxy is the command's one push button, where its picture is; the
// picture and the highlight line are not among the window's children.
void TestAccessibility::proxyStandsInItsPicturesPlace()
{
    Form form("Window");
    form.SetClientSize(300, 200);
    Picture picture(form, "Next");
    picture.SetBounds(20, 30, 97, 29);
    picture.SetAccessibleName("Next");
    LineShape line(form, "NextLine");
    line.SetBounds(20, 58, 97, 1);
    Edit proxy(form, "TabNext");
    proxy.SetBounds(400, 30, 17, 19);  // beyond the window's right edge
    proxy.SetAccessibleName("Next");
    ReportAsPushButton(proxy, picture);
    form.Show();

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(WidgetOf(form));
    const QList<QObject*> children = ChildObjects(window);
    QVERIFY(children.contains(WidgetOf(proxy)));
    QVERIFY(!children.contains(WidgetOf(picture)));
    QVERIFY(!children.contains(WidgetOf(line)));
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(WidgetOf(proxy));
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->rect(), OnScreen(WidgetOf(picture)));
    QVERIFY(!button->state().invisible && !button->state().offscreen);
    QVERIFY(button->state().focusable);
    QCOMPARE(window->childAt(button->rect().center().x(), button->rect().center().y()), button);
}

void TestAccessibility::fieldsAreOneLineTextsAndNumbersValues()
{
    Form form("Window");
    Edit number(form, "Number");
    Edit text(form, "Text");
    RichEdit rich(form, "Rich");
    ReportAsNumber(number);
    number.SetText("2147483646");
    text.SetText("12");
    rich.SetLine0("Old Troll");

    for (Control* control : std::initializer_list<Control*>{&number, &text, &rich}) {
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(WidgetOf(*control));
        QCOMPARE(field->role(), QAccessible::EditableText);
        QVERIFY(!field->state().multiLine);
        QVERIFY(field->state().editable);
        QCOMPARE(field->childCount(), 0);  // no scroll bars
        QVERIFY(field->editableTextInterface());
        QCOMPARE(bool(field->valueInterface()), control == &number);
    }
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(WidgetOf(number));
    QCOMPARE(field->textInterface()->text(0, 10), QString("2147483646"));
    QCOMPARE(field->text(QAccessible::Value), QString("2147483646"));
    QCOMPARE(field->valueInterface()->currentValue().toLongLong(), 2147483646LL);
    int start = -1, end = -1;
    QCOMPARE(field->textInterface()->textAtOffset(0, QAccessible::LineBoundary, &start, &end), QString("2147483646"));
    // One run of attributes over the whole text: a reader reading run by
    // run gets every digit.
    field->textInterface()->attributes(3, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, 10));
    QCOMPARE(QAccessible::queryAccessibleInterface(WidgetOf(rich))->textInterface()->text(0, 9), QString("Old Troll"));
}

void TestAccessibility::editIsInputFromTheEventLoop_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("shown");  // what the field holds afterwards
    QTest::addColumn<QString>("error");  // the box its change step raised

    // The change step raises for what is no number, as the editor's do; the
    // text stays, and leaving the field would raise again.
    QTest::newRow("an invalid number") << false << "12abc" << "12abc" << "'12abc' is not a valid floating point value";
    QTest::newRow("a number") << false << "42" << "42" << "";
    QTest::newRow("cut at the most characters") << false << "123456789" << "123456" << "";
    // The text field's enter step shows the raw text first; the edit of the
    // whole text replaces that.
    QTest::newRow("a text field, whole") << true << "Grim" << "Grim" << "";
    QTest::newRow("a text field, cut") << true << "A Very Long Name" << "A Very" << "";
}

void TestAccessibility::editIsInputFromTheEventLoop()
{
    QFETCH(bool, rich);
    QFETCH(QString, set);
    QFETCH(QString, shown);
    QFETCH(QString, error);

    Form form("Window");
    form.SetClientSize(300, 100);
    Edit other(form, "Other");
    other.SetBounds(0, 0, 100, 20);
    std::unique_ptr<CustomEdit> field;
    if (rich) {
        auto edit = std::make_unique<RichEdit>(form, "Field");
        edit->SetLine0("Troll");
        edit->OnEnter = [raw = edit.get()] { raw->SetLine0("`2Troll"); };
        field = std::move(edit);
    } else {
        auto edit = std::make_unique<Edit>(form, "Field");
        edit->SetText("500");
        edit->OnChange = [raw = edit.get()] {
            const QString text = QString::fromStdString(raw->Text());
            bool number = false;
            text.toLongLong(&number);
            if (!number)
                throw EConvertError("'" + raw->Text() + "' is not a valid floating point value");
        };
        field = std::move(edit);
    }
    field->SetBounds(0, 30, 200, 20);
    field->SetMaxLength(6);
    const auto textOf = [&] {
        if (rich)
            return static_cast<RichEdit&>(*field).Line0();
        return static_cast<Edit&>(*field).Text();
    };
    const std::string before = textOf();
    std::vector<std::string> log;
    other.OnExit = [&] { log.push_back("Other exit"); };
    field->OnExit = [&] { log.push_back("Field exit"); };
    const NotifyEvent enter = field->OnEnter;
    field->OnEnter = [&, enter] {
        log.push_back("Field enter");
        if (enter)
            enter();
    };
    ShowAndExpose(form);
    other.SetFocus();
    log.clear();

    BoxAnswerer answer(BoxAnswerer::PressEnter);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(WidgetOf(*field));
    iface->editableTextInterface()->replaceText(0, iface->textInterface()->characterCount(), set);
    // The call has returned with nothing done yet, and no box open.
    QCOMPARE(textOf(), before);
    QVERIFY(log.empty());
    QCOMPARE(answer.Count(), 0);

    QTRY_COMPARE(QString::fromStdString(textOf()), shown);
    QCOMPARE(log, (std::vector<std::string>{"Other exit", "Field enter"}));  // as typing would
    QVERIFY(field->Focused());
    if (error.isEmpty()) {
        QCoreApplication::processEvents();
        QCOMPARE(answer.Count(), 0);
    } else {
        QTRY_COMPARE(answer.Count(), 1);
        QCOMPARE(QString::fromStdString(answer.Seen().text), error);
    }
}

// A reader's focus moves the form's focus, from the event loop: the exit of
// the field left, which may raise, runs after the reader's call returned.
void TestAccessibility::focusIsInputFromTheEventLoop()
{
    Form form("Window");
    form.SetClientSize(300, 100);
    Edit a(form, "A");
    Edit b(form, "B");
    a.SetBounds(0, 0, 100, 20);
    b.SetBounds(0, 30, 100, 20);
    std::vector<std::string> log;
    a.OnExit = [&] {
        log.push_back("A exit");
        throw EConvertError("'12abc' is not a valid integer value");
    };
    b.OnEnter = [&] { log.push_back("B enter"); };
    ShowAndExpose(form);
    a.SetFocus();

    BoxAnswerer answer(BoxAnswerer::PressEnter);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(WidgetOf(b));
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QVERIFY(log.empty());
    QCOMPARE(form.ActiveControl(), &a);
    QTRY_COMPARE(form.ActiveControl(), &b);
    QCOMPARE(log, (std::vector<std::string>{"A exit", "B enter"}));
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(answer.Seen().text, std::string("'12abc' is not a valid integer value"));
}

void TestAccessibility::messageBoxIsAModalAlert()
{
    Form window("Window");
    window.Show();
    QAccessible::Role role = QAccessible::NoRole;
    bool modal = false;
    QString description;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown)
            return;
        look.stop();
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(shown);
        role = box->role();
        modal = box->state().modal;
        description = box->text(QAccessible::Description);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    look.start();
    ShowErrorBox("'12abc' is not a valid integer value");
    QCOMPARE(role, QAccessible::AlertMessage);
    QVERIFY(modal);
    QCOMPARE(description, QString("'12abc' is not a valid integer value"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
