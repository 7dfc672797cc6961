#include "app/platform/x11/X11SelectionProbe.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QTemporaryFile>

using namespace DesktopHelpers;
using Kind = X11SelectionProbe::TextAnswer::Kind;

namespace {

// Whether an image format plugin is loaded in this process.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

// The selection's text read on its own: as the owner keeps it, whole also when it comes
// in increments, and without Qt's list of every format it could convert (which loads the
// image plugins).
class X11SelectionTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheTextAlone_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        const QString line = QStringLiteral("Helo wrld, çğış 👨‍👩‍👧\r\n");
        QTest::newRow("short") << "UTF8_STRING" << line << int(Kind::text);
        // Over the owner's largest single answer (1 MiB for xclip): sent in increments.
        QTest::newRow("in increments") << "UTF8_STRING" << line.repeated(60'000) << int(Kind::text);
        QTest::newRow("no UTF8_STRING") << "STRING" << "plain" << int(Kind::refused);
    }
    void readsTheTextAlone()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(text.toUtf8());
        file.flush();
        Helper owner(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("primary"),
                                               QStringLiteral("-t"), target, file.fileName()});
        QVERIFY(AsyncTest::waitUntil([&] {
            return !run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                  QStringLiteral("primary"), QStringLiteral("-t"), target})
                        .isEmpty();
        }));
        const X11SelectionProbe::TextAnswer answer = X11SelectionProbe::readText(QClipboard::Selection);
        QCOMPARE(int(answer.kind), kind);
        if (answer.kind == Kind::text)
            QVERIFY(answer.text == text); // QCOMPARE would print 2 MB on a failure
        QVERIFY(!imagePluginLoaded());
        owner.process().kill();
        owner.process().waitForFinished(2000);
    }

    void nobodysSelectionHasNoText()
    {
        // xclip gives the selection up when it ends.
        QTRY_VERIFY(run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")})
                        .isEmpty());
        QCOMPARE(int(X11SelectionProbe::readText(QClipboard::Selection).kind), int(Kind::none));
    }
};

FEXLO_TEST_X11(X11SelectionTextTest)
#include "X11SelectionTextTest.moc"
