// The CSV reader: RFC 4180 records, the line breaks other programs write, the
// line on which each record starts, malformed input with its line, and the
// separator that a header line uses.

#include "vmobs/CsvReader.h"

#include <QtTest>

namespace {

// The records as text: fields joined by "|", records by "/", each record
// prefixed by its line and ":".
QByteArray Records(const QByteArray& input)
{
    // The view is given its length, so a zero byte in the input does not end it.
    CsvReader reader(std::string_view(input.constData(), std::size_t(input.size())));
    TCsvRecord record;
    QByteArrayList records;
    while (reader.Next(record)) {
        QByteArrayList fields;
        for (const std::string& field : record.Fields)
            fields << QByteArray::fromStdString(field);
        records << QByteArray::number(record.Line) + ":" + fields.join('|');
    }
    return records.join('/');
}

} // namespace

// Qt Test runs each _data slot first, then the slot of the same name once per row. QFETCH finds a
// column by its name, so the variable names in the tests must match those given to addColumn.
class TestCsvReader : public QObject {
    Q_OBJECT

private slots:
    void records_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("records");
        // No record at all, unlike a blank line, which makes a record of its own.
        QTest::newRow("empty input") << QByteArray("") << QByteArray("");
        QTest::newRow("CRLF") << QByteArray("a,b\r\nc,d\r\n") << QByteArray("1:a|b/2:c|d");
        QTest::newRow("LF") << QByteArray("a,b\nc,d\n") << QByteArray("1:a|b/2:c|d");
        QTest::newRow("CR") << QByteArray("a,b\rc,d\r") << QByteArray("1:a|b/2:c|d");
        QTest::newRow("no final line break") << QByteArray("a,b\r\nc,d") << QByteArray("1:a|b/2:c|d");
        // Two separators make three empty fields, and the final line break starts no further
        // record.
        QTest::newRow("empty fields") << QByteArray(",,\r\n") << QByteArray("1:||");
        QTest::newRow("blank line is one empty field") << QByteArray("a\r\n\r\nb\r\n") << QByteArray("1:a/2:/3:b");
        QTest::newRow("quoted comma") << QByteArray("\"a,b\",c\r\n") << QByteArray("1:a,b|c");
        QTest::newRow("doubled quote") << QByteArray("\"say \"\"hi\"\"\",x") << QByteArray("1:say \"hi\"|x");
        QTest::newRow("empty quoted field") << QByteArray("\"\",x") << QByteArray("1:|x");
        QTest::newRow("line breaks inside quotes, lines counted")
            << QByteArray("\"a\r\nb\nc\",d\r\ne,f\r\n") << QByteArray("1:a\r\nb\nc|d/4:e|f");
        // The lengths 6 and 8 are needed because both literals hold a zero byte, at which a plain
        // C string would end.
        QTest::newRow("bytes pass as they stand") << QByteArray("\x00\xff,`@\x81", 6) << QByteArray("1:\x00\xff|`@\x81", 8);
    }
    void records()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, records);
        QCOMPARE(Records(input), records);
    }

    void separator_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<char>("separator");
        // The semicolon stands below the header, so it has no say in the choice.
        QTest::newRow("commas") << QByteArray("number,name\r\n1;2,x\r\n") << ',';
        QTest::newRow("semicolons, quoted") << QByteArray("\"number\";\"name\";\"gold\"\r\n") << ';';
        QTest::newRow("tabs") << QByteArray("number\tgold\n") << '\t';
        // Two semicolons within quotes count for nothing against the one comma outside them.
        QTest::newRow("only inside quotes") << QByteArray("\"a;b;c\",d\n") << ',';
        // A header without any separator falls back to the comma, whatever the next line holds.
        QTest::newRow("one column") << QByteArray("number\n1;2;3\n") << ',';
    }
    void separator()
    {
        QFETCH(QByteArray, input);
        QFETCH(char, separator);
        const std::string_view text(input.constData(), std::size_t(input.size()));
        QCOMPARE(SeparatorOfHeader(text), separator);
        CsvReader reader(text, separator);
        TCsvRecord record;
        QVERIFY(reader.Next(record));
        QVERIFY(record.Fields.size() >= 1);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("quote never closed") << QByteArray("a\r\n\"b,c\r\nd\r\n") << 2 << "never closed";
        QTest::newRow("quote inside an unquoted field") << QByteArray("a\r\nb\"c\r\n") << 2 << "does not begin with one";
        QTest::newRow("text after the closing quote") << QByteArray("a\r\n\"b\nc\"d\r\n") << 3 << "after the closing quote";
    }
    void malformed()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, line);
        QFETCH(QString, message);
        try {
            // Reads all records, since the first one, "a", is well formed in each row and the
            // error comes only with the second. QFAIL is reached when nothing was thrown.
            Records(input);
            QFAIL("no error");
        } catch (const ECsvError& e) {
            QCOMPARE(e.Line(), line);
            // Only a part of the message is compared, so its other wording may change; on a
            // mismatch the whole message is printed.
            QVERIFY2(QString(e.what()).contains(message), e.what());
        }
    }
};

QTEST_APPLESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
