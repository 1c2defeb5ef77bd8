// Which window system the program starts on, from its environment and
// arguments, and what it says when no display opens.

#include "platform/desktop/DisplayChoice.h"

#include <QtTest>

#include <optional>
#include <string>
#include <vector>

namespace {

// Keeps an unset variable (null) apart from one set to an empty value, as getenv does. The null
// must be caught first, because a std::string cannot be built from it.
std::optional<std::string> UnlessNull(const char* value)
{
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

class TestDisplayChoice : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
};

// In each row an empty problem means that the program can start. The platform is filled in only
// where the choice is left to the program; it stays empty where the user has named one, and where
// nothing opens.
void TestDisplayChoice::choice_data()
{
    QTest::addColumn<QByteArrayList>("variables");  // DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM; "-" unset
    QTest::addColumn<QStringList>("arguments");      // after the program's name
    QTest::addColumn<QStringList>("opening");        // the displays that open, by address
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QStringList>("probed");         // in the order tried

    const QStringList none;
    // The directory that a plain WAYLAND_DISPLAY name is looked up in; choice() passes the same
    // path in the environment, and the two must agree.
    const QString run = "/run/user/1000";
    // A Wayland desktop with XWayland: X11, and Wayland is not even tried.
    QTest::newRow("both offered") << QByteArrayList{":0", "wayland-0", "-"} << none << QStringList{":0", run + "/wayland-0"}
                                  << "xcb" << "" << QStringList{":0"};
    QTest::newRow("X display only") << QByteArrayList{":1", "-", "-"} << none << QStringList{":1"} << "xcb" << ""
                                    << QStringList{":1"};
    QTest::newRow("Wayland only") << QByteArrayList{"-", "wayland-1", "-"} << none << QStringList{run + "/wayland-1"}
                                  << "wayland" << "" << QStringList{run + "/wayland-1"};
    // The empty DISPLAY counts as not set and is not probed. A WAYLAND_DISPLAY that is an absolute
    // path is used as it stands, without the run directory before it.
    QTest::newRow("Wayland socket by path") << QByteArrayList{"", "/tmp/w/socket", "-"} << none
                                            << QStringList{"/tmp/w/socket"} << "wayland" << ""
                                            << QStringList{"/tmp/w/socket"};
    // X11 is tried first, and its failure leaves no problem behind once Wayland opens.
    QTest::newRow("X display fails, Wayland opens")
        << QByteArrayList{":99", "wayland-0", "-"} << none << QStringList{run + "/wayland-0"} << "wayland" << ""
        << QStringList{":99", run + "/wayland-0"};
    // A named platform limits the probing to its own window system: :0 is not tried although
    // DISPLAY offers it.
    QTest::newRow("chosen by QT_QPA_PLATFORM") << QByteArrayList{":0", "wayland-0", "wayland"} << none
                                               << QStringList{run + "/wayland-0"} << "" << ""
                                               << QStringList{run + "/wayland-0"};
    // The argument wins over the variable's xcb, and wayland-egl counts as Wayland when the
    // display to probe is picked.
    QTest::newRow("chosen by -platform, over QT_QPA_PLATFORM")
        << QByteArrayList{":0", "wayland-0", "xcb"} << QStringList{"-platform", "wayland-egl"}
        << QStringList{run + "/wayland-0"} << "" << "" << QStringList{run + "/wayland-0"};
    // Two dashes work like one, and what follows the colon does not hide that the platform is xcb.
    QTest::newRow("chosen by --platform with options") << QByteArrayList{":0", "wayland-0", "-"}
                                                       << QStringList{"--platform", "xcb:nograb"} << QStringList{":0"}
                                                       << "" << "" << QStringList{":0"};
    // The option replaces DISPLAY, so :0 is never probed, but it does not name a platform: xcb is
    // still the program's choice.
    QTest::newRow("-display names the X display") << QByteArrayList{":0", "-", "-"}
                                                  << QStringList{"-display", ":5"} << QStringList{":5"} << "xcb" << ""
                                                  << QStringList{":5"};
    QTest::newRow("a platform that needs no display") << QByteArrayList{"-", "-", "offscreen"} << none << none << ""
                                                      << "" << none;
    // No display that opens: one reason, naming what failed.
    QTest::newRow("nothing set") << QByteArrayList{"-", "-", "-"} << none << none << ""
                                 << "DISPLAY and WAYLAND_DISPLAY are not set" << none;
    QTest::newRow("empty values") << QByteArrayList{"", "", ""} << none << none << ""
                                  << "DISPLAY and WAYLAND_DISPLAY are not set" << none;
    QTest::newRow("X display fails") << QByteArrayList{":99", "-", "-"} << none << none << ""
                                     << "DISPLAY=:99 could not be opened" << QStringList{":99"};
    // The reasons are joined in the order of the attempts, and each quotes the variable's value,
    // not the full socket path that was probed.
    QTest::newRow("both fail") << QByteArrayList{":99", "wayland-9", "-"} << none << none << ""
                               << "DISPLAY=:99 could not be opened; WAYLAND_DISPLAY=wayland-9 could not be opened"
                               << QStringList{":99", run + "/wayland-9"};
    QTest::newRow("-display fails") << QByteArrayList{":0", "-", "-"} << QStringList{"-display", ":7"} << none << ""
                                    << "-display :7 could not be opened" << QStringList{":7"};
    // A named platform has no fallback: wayland-0 is on offer but is not tried, and without an
    // address for X11 there is nothing to probe.
    QTest::newRow("X11 chosen without DISPLAY") << QByteArrayList{"-", "wayland-0", "xcb"} << none << none << ""
                                                << "DISPLAY is not set" << none;
    // Once Wayland is named, an unset WAYLAND_DISPLAY stands for wayland-0, which is probed and
    // reported by its full path. In the row with nothing set, that default is not tried.
    QTest::newRow("Wayland chosen without WAYLAND_DISPLAY")
        << QByteArrayList{":0", "-", "wayland"} << none << none << ""
        << run + "/wayland-0 (WAYLAND_DISPLAY is not set) could not be opened"
        << QStringList{run + "/wayland-0"};
}

void TestDisplayChoice::choice()
{
    QFETCH(QByteArrayList, variables);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, opening);
    QFETCH(QString, platform);
    QFETCH(QString, problem);
    QFETCH(QStringList, probed);

    // Turns the table's "-" into an unset variable; an empty entry stays a variable that is set
    // but empty.
    auto variable = [&](int i) { return UnlessNull(variables[i] == "-" ? nullptr : variables[i].constData()); };
    // The members do not follow the table's column order: QT_QPA_PLATFORM, the third column, goes
    // last, after the run directory.
    const DisplayEnvironment environment{variable(0), variable(1), false, "/run/user/1000", variable(2)};
    // The first element is the program's name, as in main's argv; the row's arguments follow it.
    std::vector<std::string> argv{"monedit"};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    QStringList tried;
    // Stands in for opening a display, so no row depends on the machine it runs on. An empty
    // result means that the display opened; any other text is the reason, which ends up in the
    // problem after the display's name.
    const DisplayChoice choice = ChooseDisplay(environment, argv, [&](WindowSystem, const std::string& address) {
        tried += QString::fromStdString(address);
        return opening.contains(QString::fromStdString(address)) ? std::string() : "could not be opened";
    });
    QCOMPARE(QString::fromStdString(choice.platform), platform);
    QCOMPARE(QString::fromStdString(choice.problem), problem);
    // Compares the number and order of the probes too, so a needless attempt fails the row even
    // when the platform chosen is right.
    QCOMPARE(tried, probed);
}

QTEST_MAIN(TestDisplayChoice)
#include "tst_displaychoice.moc"
