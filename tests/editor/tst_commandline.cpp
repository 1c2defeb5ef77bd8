// The command line of the real program, run without any display: --help and
// --version answer on standard output and end, the toolkit's own options pass,
// and anything else ends with one line on standard error and exit code 2. A
// run that wrongly started the window would abort for want of a display (or
// hang until the timeout), so every case also checks that none was needed.

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Each row starts the program once as a child process and gives its arguments, the exit code and
// one pattern for each output stream. Because the streams are matched separately, the right text
// on the wrong stream fails the row.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
};

void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // a pattern for all of standard output
    QTest::addColumn<QString>("err");  // and for all of standard error

    const QString version = "monedit " + QRegularExpression::escape(MONEDIT_VERSION) + "\\n";
    // The dot does not match a line break, so each (.*\n)* passes over whole lines: the usage line
    // must come first and the --help and --version lines last, with anything between.
    const QString help = QStringLiteral("Usage: monedit \\[--help \\| --version\\]\\n(.*\\n)*"
                                        ".*vmobs\\.dat in the current directory(.*\\n)*"
                                        "  --help .*\\n  --version .*\\n");
    // Once anchored, an empty pattern matches nothing but an empty stream.
    const QString none;
    // The argument is escaped because it becomes part of a pattern: the dot in vmobs.dat must
    // stand for itself. An empty argument leaves '' in the expected message.
    const auto refused = [](const QString& argument) {
        return QStringLiteral("monedit: [a-z ]+ '%1' [^\\n]+\\n").arg(QRegularExpression::escape(argument));
    };

    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << none;
    QTest::newRow("--help") << QStringList{"--help"} << 0 << help << none;
    // --help is given second here, so it must win by rank and not by coming first.
    QTest::newRow("--help wins over --version") << QStringList{"--version", "--help"} << 0 << help << none;
    QTest::newRow("after the toolkit's -platform") << QStringList{"-platform", "xcb", "--version"} << 0 << version
                                                   << none;
    QTest::newRow("toolkit option with two dashes") << QStringList{"--platform", "xcb", "--version"} << 0
                                                    << version << none;
    QTest::newRow("toolkit -style=") << QStringList{"-style=fusion", "--help"} << 0 << help << none;
    QTest::newRow("toolkit flags") << QStringList{"-reverse", "-nograb", "-widgetcount", "--version"} << 0 << version
                                   << none;
    // If the value were taken for an argument of its own, this row would end with code 2 and a
    // refusal of nowhere:0.
    QTest::newRow("display's value is no argument") << QStringList{"-display", "nowhere:0", "--version"} << 0
                                                    << version << none;

    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << none << refused("--bogus");
    QTest::newRow("single-dash version") << QStringList{"-version"} << 2 << none << refused("-version");
    QTest::newRow("short help") << QStringList{"-h"} << 2 << none << refused("-h");
    QTest::newRow("misspelt flag") << QStringList{"--versoin"} << 2 << none << refused("--versoin");
    QTest::newRow("a file name") << QStringList{"vmobs.dat"} << 2 << none << refused("vmobs.dat");
    QTest::newRow("a lone dash") << QStringList{"-"} << 2 << none << refused("-");
    QTest::newRow("end of options") << QStringList{"--"} << 2 << none << refused("--");
    QTest::newRow("empty argument") << QStringList{""} << 2 << none << refused("");
    QTest::newRow("refused even with --version") << QStringList{"--version", "--bogus"} << 2 << none
                                                 << refused("--bogus");
    // -style takes fusion as its value, which leaves extra as the argument to refuse.
    QTest::newRow("after a toolkit option's value") << QStringList{"-style", "fusion", "extra"} << 2 << none
                                                    << refused("extra");
    // --version alone would succeed; the option without its value must be refused before that
    // answer is printed.
    QTest::newRow("toolkit option without its value") << QStringList{"--version", "-platform"} << 2 << none
                                                      << refused("-platform");
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since a value such as offscreen would let a window open with no
    // display at all.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MONEDIT_PROGRAM), arguments);
    // False when the program could not be started, as well as when it still runs after 10 seconds.
    QVERIFY(program.waitForFinished(10000));

    const QString gotOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString gotErr = QString::fromLocal8Bit(program.readAllStandardError());
    // Compared before the texts, so an abort is reported as a crash and not as a mismatch of
    // output.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Anchored at both ends, so extra output before or after the expected text fails as well.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(out)).match(gotOut).hasMatch(), qPrintable(gotOut));
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(err)).match(gotErr).hasMatch(), qPrintable(gotErr));
    QCOMPARE(program.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
