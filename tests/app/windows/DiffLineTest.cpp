#include "app/windows/DiffLine.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

class DiffLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marksTheFirstOccurrence_data()
    {
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<QString>("fix");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QStringList>("parts"); // before, struck, fix text, after

        QTest::newRow("in the middle") << "goes" << "go" << "I goes home"
                                       << QStringList{"I ", "goes", " go", " home"};
        QTest::newRow("only the first of two") << "is" << "are" << "It is what it is"
                                               << QStringList{"It ", "is", " are", " what it is"};
        QTest::newRow("other capitals keep the sentence's") << "goes" << "go" << "Goes he home?"
                                                            << QStringList{"", "Goes", " go", " he home?"};
        QTest::newRow("at the end") << "goed" << "went" << "I goed"
                                    << QStringList{"I ", "goed", " went", ""};
        QTest::newRow("not in the sentence") << "teh" << "the" << "I saw a cat."
                                             << QStringList{"I saw a cat.", "", QString::fromUtf8("  \u2192  the"), ""};
        QTest::newRow("empty wrong part") << "" << "a" << "I saw cat."
                                          << QStringList{"I saw cat.", "", QString::fromUtf8("  \u2192  a"), ""};
        QTest::newRow("dotless capital I is not i") << "in" << "at" << "IN ıt"
                                                    << QStringList{"", "IN", " at", " ıt"};
    }
    void marksTheFirstOccurrence()
    {
        QFETCH(QString, wrong);
        QFETCH(QString, fix);
        QFETCH(QString, sentence);
        QFETCH(QStringList, parts);
        const DiffLine line = DiffLine::make(wrong, fix, sentence);
        QCOMPARE((QStringList{line.before, line.struck, line.fixText, line.after}), parts);
    }

    void htmlEscapesTheUsersText()
    {
        const QString html = DiffLine::make(QStringLiteral("<b>"), QStringLiteral("&"), QStringLiteral("a <b> c"))
                                 .html(QColor(10, 20, 30, 40));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        QVERIFY(html.contains(QStringLiteral("<s style=\"color: rgba(10, 20, 30, 40)\">&lt;b&gt;</s>")));
        QVERIFY(html.contains(QStringLiteral("&amp;")));
    }
};

FEXLO_TEST(DiffLineTest)
#include "DiffLineTest.moc"
