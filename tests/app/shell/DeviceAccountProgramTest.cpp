#include "app/shell/KeyringNotice.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PrivateSecretService.h"
#include "tests/support/TestRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using Answer = LoopbackHttpServer::Answer;

namespace {

const QByteArray issuedToken = "t-issued-1";
const QString notKeptLine = QStringLiteral("the keyring could not keep this computer's device token");
const QString noNewAccountLine = QStringLiteral("no new device account is asked for");

// Whether any file below `folder` holds `bytes`; the first such file's path.
QString fileHolding(const QString &folder, const QByteArray &bytes)
{
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            return file.fileName();
    }
    return {};
}

} // namespace

// The program started twice on a desktop whose keyring can't keep its token:
// gnome-keyring started by D-Bus activation with no login collection, so every write
// fails. The first start asks the loopback service for a device account and says that
// the token was not kept; the second asks for none. Each start tells the user once, in
// plain words, that the sign-in can't be remembered. The token is written nowhere.
class DeviceAccountProgramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoStartsAskForOneAccount()
    {
        // The private Secret Service takes the display away from this process (nothing of
        // the test may prompt); the program needs it to start.
        const QString display = qEnvironmentVariable("DISPLAY");
        PrivateSecretService *secrets = PrivateSecretService::instance();
        QVERIFY(secrets);
        QVERIFY(secrets->activateOnDemand());

        LoopbackHttpServer service;
        int accountsAsked = 0;
        service.setHandler([&](const LoopbackHttpServer::Request &request) {
            if (request.path == "/health")
                return Answer::json(200, R"({"ok":true})");
            if (request.path == "/auth/device") {
                ++accountsAsked;
                return Answer::json(200, R"({"token":")" + issuedToken + R"(","user_id":"u-1"})");
            }
            return Answer::json(404, R"({"error":"not_found"})");
        });

        ProgramRun program;
        {
            QSettings standard(program.settingsFile(), QSettings::IniFormat);
            standard.setValue(QStringLiteral("baseURL"), service.baseUrl().toString());
            standard.setValue(QStringLiteral("aiConsentVersion"), 1);
        }
        QProcessEnvironment env = program.environment();
        env.insert(QStringLiteral("DISPLAY"), display);

        // First start: one account, and the failed write said.
        program.start({QStringLiteral("--in-memory")}, env);
        QVERIFY2(AsyncTest::waitUntil([&] { return program.standardError().contains(notKeptLine); }, std::chrono::seconds(30)),
                 qPrintable(program.standardError()));
        QCOMPARE(accountsAsked, 1);
        QVERIFY2(AsyncTest::waitUntil([&] { return program.standardError().contains(KeyringNotice::consoleLine()); },
                                      std::chrono::seconds(30)),
                 qPrintable(program.standardError()));
        program.process().terminate();
        QVERIFY2(program.waitForExit(std::chrono::seconds(15)) == 0, qPrintable(program.standardError()));
        QCOMPARE(program.standardError().count(KeyringNotice::consoleLine()), 1);

        // Second start: the router reaches the point where it would ask, and does not.
        const qsizetype firstRun = program.standardError().size();
        program.start({QStringLiteral("--in-memory")}, env);
        AsyncTest::waitUntil([&] { return accountsAsked > 1 || program.standardError().mid(firstRun).contains(noNewAccountLine); },
                             std::chrono::seconds(30));
        QCOMPARE(accountsAsked, 1);
        QVERIFY2(program.standardError().mid(firstRun).contains(noNewAccountLine), qPrintable(program.standardError().mid(firstRun)));
        const auto &requests = service.requests();
        const auto devices = std::count_if(requests.cbegin(), requests.cend(), [](const auto &r) { return r.path == "/auth/device"; });
        QCOMPARE(devices, 1);
        program.process().terminate();
        QVERIFY2(program.waitForExit(std::chrono::seconds(15)) == 0, qPrintable(program.standardError()));
        QCOMPARE(program.standardError().mid(firstRun).count(KeyringNotice::consoleLine()), 1);

        // Nothing was written in the clear: not in the program's folders, not in the keyring's.
        const QString programHome = QFileInfo(program.settingsFile()).dir().absolutePath() + QStringLiteral("/..");
        QCOMPARE(fileHolding(programHome, issuedToken), QString());
        QCOMPARE(fileHolding(secrets->home(), issuedToken), QString());
        QVERIFY(!program.standardError().contains(QString::fromLatin1(issuedToken)));
    }
};

FEXLO_TEST_X11(DeviceAccountProgramTest)
#include "DeviceAccountProgramTest.moc"
