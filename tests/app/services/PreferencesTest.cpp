/*
 * Tests the stored preferences against real INI files in a temporary settings location. A test
 * writes the file of an earlier run with writeIni() or changes values through the setters, then
 * looks at a Preferences object, at the file text, or at a second object from load() that plays
 * the next start. Loading also writes: a first start stores a user id and the legacy flag. The
 * native language is published to the whole process too, so NativeLanguage::current() is checked
 * beside the object's own value.
 */
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "core/client/Brand.h"
#include "core/text/MyWords.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FileWriteBlock.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

namespace {

const QString domain = QStringLiteral("test-domain");

// Writes the INI text of a previous run, so values come back as text the way a new
// process reads them.
void writeIni(const TempSettings &settings, const QString &name, const QString &body)
{
    QFile file(settings.fileFor(name));
    // Truncating drops the keys of earlier writes, so the body given here is all that the file
    // holds afterwards.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QSettings keeps keys without a group in the General section of an INI file.
    file.write("[General]\n" + body.toUtf8() + "\n");
}

// The argument plays the system's list of preferred languages. It is captured by value because the
// returned object outlives this call.
std::unique_ptr<Preferences> load(const QStringList &preferred = {})
{
    return std::make_unique<Preferences>(SettingsValues::openDomain(domain), [preferred] { return preferred; });
}

QString iniText(const TempSettings &settings, const QString &name)
{
    // QSettings objects for the same file share their data within a process, so syncing this
    // short-lived one also writes what a living Preferences object has set but not yet saved.
    QSettings(QSettings::IniFormat, QSettings::UserScope, name).sync();
    QFile file(settings.fileFor(name));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Gives a property as text, so that one table can cover properties of different types. A name it
// does not know gives a text that no row expects, so a misspelt row fails instead of passing.
QString field(const Preferences &p, const QString &name)
{
    if (name == QLatin1String("baseURL"))
        return p.baseURL();
    if (name == QLatin1String("level"))
        return p.level().rawValue();
    if (name == QLatin1String("explainIn"))
        return p.explainIn().rawValue();
    if (name == QLatin1String("drillReminderHour"))
        return QString::number(p.drillReminderHour());
    if (name == QLatin1String("userID"))
        return p.userID();
    if (name == QLatin1String("nativeLanguage"))
        return p.nativeLanguage().code();
    // An empty list becomes an empty text, which is what the row with the empty word list expects.
    if (name == QLatin1String("myWords"))
        return p.myWords().join(QLatin1Char('|'));
    if (name == QLatin1String("pause"))
        return p.pause().until ? p.pause().until->toString(Qt::ISODateWithMs) : QStringLiteral("none");
    if (name == QLatin1String("forceOffline"))
        return p.forceOffline() ? QStringLiteral("true") : QStringLiteral("false");
    if (name == QLatin1String("onboardingDone"))
        return p.onboardingDone() ? QStringLiteral("true") : QStringLiteral("false");
    if (name == QLatin1String("aiConsentVersion"))
        return QString::number(p.aiConsentVersion());
    if (name == QLatin1String("voiceEngine"))
        return p.voiceEngineChoice() ? p.voiceEngineChoice()->rawValue() : QStringLiteral("none");
    return QStringLiteral("<unknown field>");
}

} // namespace

class PreferencesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is an INI body, the name of a property for field(), and the text the property must
    // have after a start on that file.
    void storedValuesAndFallbacks_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString production = Brand::defaultBaseURL().toString();
        // Both development addresses read as the production one when found in the file. The
        // override and the invalid text further down are kept as they stand.
        QTest::newRow("base: dev server by name") << "baseURL=" + Brand::tailnetBaseURL().toString() << "baseURL" << production;
        QTest::newRow("base: dev server by address") << "baseURL=" + Brand::fallbackBaseURL().toString() << "baseURL" << production;
        QTest::newRow("base: absent") << "" << "baseURL" << production;
        QTest::newRow("base: override kept") << "baseURL=http://192.0.2.7:9000/" << "baseURL" << "http://192.0.2.7:9000/";
        QTest::newRow("base: invalid kept") << "baseURL=not an address" << "baseURL" << "not an address";
        QTest::newRow("level: A2") << "level=A2" << "level" << "A2";
        // Levels must match exactly: C2 is not among them and b2 has the wrong case, so both fall
        // back to B1.
        QTest::newRow("level: C2") << "level=C2" << "level" << "B1";
        QTest::newRow("level: lower case") << "level=b2" << "level" << "B1";
        // The stored language counts only together with the mark that the user chose it; either
        // key alone gives English.
        QTest::newRow("explain: tr without choice") << "explainIn=tr" << "explainIn" << "en";
        QTest::newRow("explain: choice without value") << "explainInChosen=true" << "explainIn" << "en";
        QTest::newRow("explain: chosen tr") << "explainIn=tr\nexplainInChosen=true" << "explainIn" << "tr";
        QTest::newRow("hour: integer") << "drillReminderHour=7" << "drillReminderHour" << "7";
        QTest::newRow("hour: not a number") << "drillReminderHour=seven" << "drillReminderHour" << "20";
        // Text that is no number falls back to 20, but a number is taken as it is, so 31 comes
        // through although no day has that hour.
        QTest::newRow("hour: no range check") << "drillReminderHour=31" << "drillReminderHour" << "31";
        // The key is present though empty, so the id stays empty and no new one is made.
        QTest::newRow("user: empty kept") << "userID=" << "userID" << "";
        QTest::newRow("user: kept") << "userID=u-17" << "userID" << "u-17";
        // QSettings writes values that are not plain text in this notation. The id must come back
        // as text, whether it was stored as a number or as bytes.
        QTest::newRow("user: stored as a number") << "userID=@Variant(\\0\\0\\0\\x2\\0\\0\\0*)" << "userID" << "42";
        QTest::newRow("user: stored as bytes") << "userID=@ByteArray(u-17)" << "userID" << "u-17";
        QTest::newRow("language: stored") << "nativeLanguage=de" << "nativeLanguage" << "de";
        // Codes are compared with their case, so pt-br is not accepted. The finished onboarding
        // marks an existing user, who gets tr.
        QTest::newRow("language: wrong case, existing user")
            << "nativeLanguage=pt-br\nonboardingDone=true" << "nativeLanguage" << "tr";
        // A stored user id is enough to count as an existing user, without the onboarding key.
        QTest::newRow("language: existing user by id") << "userID=u-1" << "nativeLanguage" << "tr";
        // The expected text is computed with MyWords itself, so this row checks that the id gets
        // the seed, not which words are in it.
        QTest::newRow("words: demo seed") << "userID=kiv" << "myWords" << MyWords::clean(MyWords::seed()).join('|');
        // QSettings stores an empty string list as @Invalid(). The key exists, so a list the user
        // emptied must not be filled with the seed again.
        QTest::newRow("words: empty list even for demo") << "userID=kiv\nmyWords=@Invalid()" << "myWords" << "";
        // The quotes carry the blanks around b through the INI parser. Cleaning then trims them
        // and drops A as a repeat of a, which leaves a and b.
        QTest::newRow("words: cleaned") << "myWords=a, \" b \", A" << "myWords" << "a|b";
        QTest::newRow("pause: date") << "pausedUntil=2026-03-02T10:00:00.000Z" << "pause" << "2026-03-02T10:00:00.000Z";
        // A text that is not a date gives no pause at all, so a damaged value cannot keep the
        // program paused.
        QTest::newRow("pause: not a date") << "pausedUntil=soon" << "pause" << "none";
        QTest::newRow("offline: not a Boolean") << "forceOffline=yes" << "forceOffline" << "false";
        QTest::newRow("offline: true") << "forceOffline=true" << "forceOffline" << "true";
        // Text that is no number reads as 0 and so does not pass for a consent to version 1.
        QTest::newRow("consent: not a number") << "aiConsentVersion=abc" << "aiConsentVersion" << "0";
        QTest::newRow("voice: server") << "voiceEngine=server" << "voiceEngine" << "server";
        // An unknown engine counts as no choice made and is not replaced by a known one.
        QTest::newRow("voice: unknown") << "voiceEngine=cloud" << "voiceEngine" << "none";
    }

    void storedValuesAndFallbacks()
    {
        QFETCH(QString, ini);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TempSettings settings;
        // The file has to be there before load(), because a start on an empty domain would write
        // keys of its own.
        writeIni(settings, domain, ini);
        // The system list is the same in each row, so the language rows differ by their file
        // alone.
        auto prefs = load({QStringLiteral("fr-FR")});
        QCOMPARE(field(*prefs, name), expected);
    }

    void firstStartWritesItsKeys_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        // English at the head of the list is passed over and de-DE is reduced to its language,
        // which gives de.
        QTest::newRow("supported language") << QStringList{"en-US", "de-DE"} << "de";
        // Neither entry gives a usable language, so the start falls back to tr.
        QTest::newRow("none supported") << QStringList{"en-US", "xx"} << "tr";
    }

    void firstStartWritesItsKeys()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        TempSettings settings;
        auto prefs = load(preferred);
        QCOMPARE(prefs->nativeLanguage().code(), language);
        QCOMPARE(NativeLanguage::current().code(), language);
        QVERIFY(prefs->userID().startsWith(QLatin1String("d-")));
        // The prefix d- takes two characters, so 36 more must follow it.
        QCOMPARE(prefs->userID().size(), 38);
        QCOMPARE(prefs->userID(), prefs->userID().toLower());
        QVERIFY(!prefs->legacyAuth());
        QCOMPARE(prefs->explainIn(), ExplainLanguage(ExplainLanguage::en));
        QCOMPARE(prefs->level(), Level(Level::b1));
        QCOMPARE(prefs->drillReminderHour(), qint64(20));
        QVERIFY(prefs->showMeaning());
        // The keys must be in the file after the first start. The id has to be the same next time,
        // and without the flag a later start could take the data it finds for a legacy
        // installation.
        const QString ini = iniText(settings, domain);
        QVERIFY(ini.contains(QStringLiteral("authLegacyInstall=false")));
        QVERIFY(ini.contains(QStringLiteral("userID=") + prefs->userID()));
    }

    void oldMacIdIsReplacedAtOnce()
    {
        TempSettings settings;
        writeIni(settings, domain, QStringLiteral("userID=mac-1234"));
        auto prefs = load();
        // A stored id is otherwise kept, as the row with u-17 shows; one of this form is replaced
        // while loading.
        QVERIFY(prefs->userID().startsWith(QLatin1String("d-")));
        // The new id must be in the file right away, or the next start would meet the old one and
        // make yet another.
        QVERIFY(iniText(settings, domain).contains(QStringLiteral("userID=") + prefs->userID()));
    }

    // The standard domain's file holds the user id and the feedback outbox: 0600, also
    // after a write replaced it, and an existing world-readable one is tightened.
    void standardSettingsFileIsPrivate_data()
    {
        QTest::addColumn<bool>("existedOpen");
        QTest::newRow("new") << false;
        QTest::newRow("existing, world-readable") << true;
    }
    void standardSettingsFileIsPrivate()
    {
        QFETCH(bool, existedOpen);
        TempSettings settings;
        const QString path = settings.fileFor(Brand::bundleID());
        if (existedOpen) {
            writeIni(settings, Brand::bundleID(), QStringLiteral("onboardingDone=true"));
            // Gives the file mode 0644, so that the test does not depend on the umask it runs
            // under.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const auto standard = SettingsValues::openStandardDomain();
        standard->setValue(QStringLiteral("userID"), QStringLiteral("d-1"));
        standard->sync();
        QCOMPARE(standard->status(), QSettings::NoError);
        // Qt reports the rights of the current user in bits of their own beside those of the
        // owner. They are masked out so that the rest can be compared with exactly 0600.
        QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Tightening the file must not lose what it held: the earlier key is still there, and in a
        // new file it is absent and reads as empty text.
        QCOMPARE(standard->value(QStringLiteral("onboardingDone")).toString(), existedOpen ? QStringLiteral("true") : QString());
    }

    void legacyInstallationStaysLegacy()
    {
        TempSettings settings;
        // A finished onboarding without the legacy flag is what an installation from before that
        // flag looks like.
        writeIni(settings, domain, QStringLiteral("onboardingDone=true"));
        QVERIFY(load()->legacyAuth());
        // The first load writes its verdict down, so that later starts read it instead of judging
        // again.
        QVERIFY(iniText(settings, domain).contains(QStringLiteral("authLegacyInstall=true")));
        QVERIFY(load()->legacyAuth()); // key present now: kept on every later start
    }

    void serverURL_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        // Blanks and tabs around the address are dropped, while the slash at its end stays.
        QTest::newRow("trimmed") << " \thttp://127.0.0.1:8787/ " << "http://127.0.0.1:8787/";
        QTest::newRow("https") << "https://example.org/api/" << "https://example.org/api/";
        // Of the schemes tried here http and https pass. This row and the two after it give no
        // address at all, not the production one.
        QTest::newRow("other scheme") << "ftp://example.org/" << "";
        QTest::newRow("no host") << "http:///path" << "";
        QTest::newRow("not an address") << "example" << "";
    }

    void serverURL()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        TempSettings settings;
        auto prefs = load();
        prefs->setBaseURL(base);
        const auto url = prefs->serverURL();
        // A missing address is compared as empty text, which the accepted rows do not expect.
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    void settersNotifyOnlyOnChangeButAlwaysWrite()
    {
        TempSettings settings;
        auto prefs = load();
        QSignalSpy offline(prefs.get(), &Preferences::forceOfflineChanged);
        QSignalSpy words(prefs.get(), &Preferences::myWordsChanged);
        QSignalSpy language(prefs.get(), &Preferences::nativeLanguageChanged);
        // The value is false already, so observers hear nothing, yet the key must reach the file.
        prefs->setForceOffline(false);
        QCOMPARE(offline.size(), 0);
        QVERIFY(iniText(settings, domain).contains(QStringLiteral("forceOffline=false")));
        prefs->setForceOffline(true);
        prefs->setForceOffline(true);
        // Two calls with the same value make one change and therefore one signal; the word list
        // below follows the same rule.
        QCOMPARE(offline.size(), 1);
        prefs->setMyWords({QStringLiteral("Fexlo")});
        prefs->setMyWords({QStringLiteral("Fexlo")});
        QCOMPARE(words.size(), 1);
        prefs->setNativeLanguage(NativeLanguage::ja);
        QCOMPARE(language.size(), 1);
        // The setter also has to update the process-wide language, which code without a
        // Preferences object can read.
        QCOMPARE(NativeLanguage::current(), NativeLanguage(NativeLanguage::ja));
        prefs->setPause(PauseState(QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc())));
        prefs->setAiConsentVersion(1);
        prefs->setLevel(Level::c1);

        // Loaded while the first object is still alive, so it shows what went into the settings
        // domain and not what the first object remembers.
        auto again = load();
        QVERIFY(again->forceOffline());
        QCOMPARE(again->myWords(), QStringList{QStringLiteral("Fexlo")});
        QCOMPARE(again->nativeLanguage(), NativeLanguage(NativeLanguage::ja));
        QCOMPARE(again->pause(), PauseState(QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc())));
        QCOMPARE(again->aiConsentVersion(), qint64(1));
        QCOMPARE(again->level(), Level(Level::c1));
        // A default PauseState means no pause. It removes the key instead of storing an empty
        // value.
        again->setPause(PauseState());
        QVERIFY(!iniText(settings, domain).contains(QStringLiteral("pausedUntil")));
    }

    // A setting changed while its file refuses writes (a full disk) reaches the file as soon
    // as it takes writes again, with no further change and no quit.
    void aChangeTheFileRefusedIsWrittenOnceItTakesWrites()
    {
        TempSettings settings;
        auto prefs = load();
        // A short interval keeps the test quick, since it has to wait for at least one retry.
        prefs->writer().setRetryInterval(std::chrono::milliseconds(1));
        QVERIFY(SettingsValues::writePending(prefs->defaults()));
        const QString path = settings.fileFor(domain);
        // Reads the file directly and not through iniText(), whose sync() would write the pending
        // change itself and hide whether the writer did.
        const auto fileText = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        FileWriteBlock block(path);
        QVERIFY(block.block());
        prefs->setLevel(Level::c1);
        // The writer must have met the refusal before the block is lifted. Otherwise an ordinary
        // first write could pass for a retry.
        QVERIFY(AsyncTest::waitUntil([&] { return prefs->writer().isFailing(); }));
        QVERIFY(block.unblock());
        QVERIFY2(AsyncTest::waitUntil([&] { return fileText().contains(QStringLiteral("level=C1")); }),
                 qPrintable(fileText()));
    }

    void serverDefaultsOnlyUntilTheUserChose()
    {
        TempSettings settings;
        auto prefs = load();
        QSignalSpy explain(prefs.get(), &Preferences::explainInChanged);
        // The server's tr is adopted as the native choice of ExplainLanguage and not as a language
        // code.
        prefs->adoptServerDefaults(QStringLiteral("A2"), QStringLiteral("tr"));
        QCOMPARE(prefs->level(), Level(Level::a2));
        QCOMPARE(prefs->explainIn(), ExplainLanguage(ExplainLanguage::native));
        QCOMPARE(explain.size(), 1);
        prefs->adoptServerDefaults(QStringLiteral("B1"), QStringLiteral("fr"));
        QCOMPARE(prefs->level(), Level(Level::a2)); // "level" exists now
        QCOMPARE(prefs->explainIn(), ExplainLanguage(ExplainLanguage::native)); // unknown text ignored
        // Not chosen by the user: the next start reads English again.
        QCOMPARE(load()->explainIn(), ExplainLanguage(ExplainLanguage::en));

        // Choosing English explicitly sets the mark, so the server's tr two lines below has no
        // effect, although it was adopted earlier in this test.
        prefs->chooseExplainIn(ExplainLanguage::en);
        QVERIFY(prefs->isExplainInChosen());
        // A missing level is allowed and means the server has nothing to say about it.
        prefs->adoptServerDefaults(std::nullopt, QStringLiteral("tr"));
        QCOMPARE(prefs->explainIn(), ExplainLanguage(ExplainLanguage::en));

        // Gives the next load() a fresh location, so that the level stored above plays no part in
        // what follows.
        TempSettings other;
        auto picked = load();
        // Setting the level creates its key, and the presence of that key is what keeps the
        // server's A2 out.
        picked->setLevel(Level::b2);
        picked->adoptServerDefaults(QStringLiteral("A2"), std::nullopt);
        QCOMPARE(picked->level(), Level(Level::b2));
    }

    void deletedRemoteIds()
    {
        TempSettings settings;
        auto prefs = load();
        QCOMPARE(prefs->deletedRemoteMistakeIDs(), QSet<qint64>());
        // Given out of order on purpose: the ids are written in ascending order, so the same set
        // gives the same text in the file.
        prefs->setDeletedRemoteMistakeIDs({9, 2, 5});
        QVERIFY(iniText(settings, domain).contains(QStringLiteral("deletedRemoteMistakeIDs=2, 5, 9")));
        QCOMPARE(load()->deletedRemoteMistakeIDs(), QSet<qint64>({2, 5, 9}));
        // One entry that is not a number voids the whole list. The result is empty, not the set of
        // 2 and 9.
        writeIni(settings, domain, QStringLiteral("deletedRemoteMistakeIDs=2, x, 9"));
        QCOMPARE(load()->deletedRemoteMistakeIDs(), QSet<qint64>());
    }

    void scratchSettings()
    {
        // With this mask a file made in the usual way comes out as 0644, so the private mode
        // checked at the end must be set by the program itself.
        const ScopedUmask commonMask(022);
        TempSettings settings;
        // The standard domain holds an address and a language but no user id. The scratch
        // preferences take over the address and bring an id of their own.
        writeIni(settings, Brand::bundleID(), QStringLiteral("baseURL=http://192.0.2.9:1234/\nnativeLanguage=es"));
        auto scratch = Preferences::makeScratchPreferences();
        QVERIFY(scratch->isScratch());
        QCOMPARE(scratch->userID(), QStringLiteral("fexlo-qa"));
        QCOMPARE(scratch->baseURL(), QStringLiteral("http://192.0.2.9:1234/"));
        // Onboarding and consent count as done from the start, so a scratch run meets neither
        // question.
        QVERIFY(scratch->onboardingDone());
        QCOMPARE(scratch->aiConsentVersion(), qint64(1));
        QVERIFY(scratch->aiConsentAsked());
        QCOMPARE(NativeLanguage::current(), NativeLanguage(NativeLanguage::es)); // the standard domain wrote last
        const QString suite = iniText(settings, QStringLiteral("app.fexlo.qa"));
        QVERIFY(suite.contains(QStringLiteral("userID=fexlo-qa")));
        QVERIFY(suite.contains(QStringLiteral("aiConsentVersion=1")));
        // Making scratch preferences also starts the standard domain, which stores its flag. An
        // address and a language alone do not make it a legacy installation.
        QVERIFY(iniText(settings, Brand::bundleID()).contains(QStringLiteral("authLegacyInstall=false")));

        auto shots = Preferences::makeScreenshotPreferences();
        QVERIFY(shots->isScratch());
        QCOMPARE(shots->aiConsentVersion(), qint64(1));
        // The screenshot preferences are scratch too, but must not share the user id of the first
        // suite.
        QVERIFY(shots->userID() != QLatin1String("fexlo-qa"));

        // Both hold a user id: the user's alone, like the standard file.
        for (const QString &suite : {Preferences::scratchSuite, Preferences::screenshotSuite}) {
            // Makes sure the values are on disk, so that there is a file whose mode can be
            // checked.
            QSettings(QSettings::IniFormat, QSettings::UserScope, suite).sync();
            const QFileInfo file(settings.fileFor(suite));
            QVERIFY2(file.exists(), qPrintable(suite));
            QCOMPARE(file.permissions() & 0x0077, QFileDevice::Permissions()); // group and others: nothing
        }
    }
};

FEXLO_TEST(PreferencesTest)
#include "PreferencesTest.moc"
