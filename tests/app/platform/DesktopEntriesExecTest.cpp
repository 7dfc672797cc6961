#include "app/platform/DesktopEntriesExec.h"
#include "tests/support/TestRegistry.h"

// An entry's Exec line read as the words of its command, as the desktop entry rules say.
class DesktopEntriesExecTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void execWords_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("a field code alone") << "mousepad %U" << QStringList{"mousepad"};
        QTest::newRow("fixed arguments kept") << "featherpad --win" << QStringList{"featherpad", "--win"};
        QTest::newRow("a word holding a field code") << "prog --file=%f -x" << QStringList{"prog", "-x"};
        QTest::newRow("an escaped percent") << "prog 100%%" << QStringList{"prog", "100%"};
        QTest::newRow("env settings before the program")
            << "env LANG=C GDK_BACKEND=x11 /opt/app/bin/app %u" << QStringList{"/opt/app/bin/app"};
        QTest::newRow("a quoted path with a space")
            << "\"/opt/My App/bin/app\" -o" << QStringList{"/opt/My App/bin/app", "-o"};
        // The file's "\\" is one backslash once the value is read; inside quotes it then
        // keeps the quote, dollar or backslash after it.
        QTest::newRow("escapes inside quotes")
            << "prog \"a \\\\\"b\\\\\" \\\\$c \\\\\\\\\"" << QStringList{"prog", "a \"b\" $c \\"};
        QTest::newRow("a value escape") << "prog\\tone" << QStringList{"prog", "one"};
        QTest::newRow("an open quote") << "prog \"open" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only env") << "env A=1" << QStringList{};
    }
    void execWords()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, words);
        QCOMPARE(DesktopEntries::execWords(exec), words);
    }
};

FEXLO_TEST(DesktopEntriesExecTest)
#include "DesktopEntriesExecTest.moc"
