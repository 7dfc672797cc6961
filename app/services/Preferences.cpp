/*
 * Loads the user's settings once into members, applying defaults and migrations, and writes
 * changes back key by key. The constructor's order matters, since some choices depend on whether
 * an id or a finished onboarding was already stored. After that the setters keep member, stored
 * key and observers in step and tell m_writer about the write. The deleted mistake ids and the
 * device token note have no member and are read from the settings at each call. The two make
 * functions build instances on settings of their own for QA.
 */
#include "app/services/Preferences.h"

#include "app/services/SettingsValues.h"
#include "core/client/Brand.h"
#include "core/text/MyWords.h"
#include "core/text/Unicode.h"

#include <QLocale>
#include <QUuid>

namespace {

namespace Key {
const QString baseURL = QStringLiteral("baseURL");
const QString level = QStringLiteral("level");
const QString explainIn = QStringLiteral("explainIn");
const QString explainInChosen = QStringLiteral("explainInChosen");
const QString onboardingDone = QStringLiteral("onboardingDone");
const QString forceOffline = QStringLiteral("forceOffline");
const QString drillReminderHour = QStringLiteral("drillReminderHour");
const QString userID = QStringLiteral("userID");
const QString authLegacyInstall = QStringLiteral("authLegacyInstall");
const QString showMeaning = QStringLiteral("showMeaning");
const QString voiceEngine = QStringLiteral("voiceEngine");
const QString nativeLanguage = QStringLiteral("nativeLanguage");
const QString aiConsentVersion = QStringLiteral("aiConsentVersion");
const QString aiConsentAsked = QStringLiteral("aiConsentAsked");
const QString myWords = QStringLiteral("myWords");
const QString pausedUntil = QStringLiteral("pausedUntil");
const QString deletedRemoteMistakeIDs = QStringLiteral("deletedRemoteMistakeIDs");
const QString deviceTokenNotKeptFor = QStringLiteral("deviceTokenNotKeptFor");
} // namespace Key

// The demo account, whose word list starts with the seed list.
const QString demoUserID = QStringLiteral("kiv");

// The native choice is stored as tr whatever the native language is. The constructor and
// adoptServerDefaults() compare with the same texts, so they must change together.
QString explainInRaw(ExplainLanguage value)
{
    return value == ExplainLanguage::native ? QStringLiteral("tr") : QStringLiteral("en");
}

// Gives d- and a 36-character lowercase UUID, 38 characters in all. The prefix differs from mac-,
// so the constructor keeps the id on later starts.
QString newUserID()
{
    return QStringLiteral("d-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace

// The settings pointer must not be null. m_writer is built from the member because the parameter
// has been moved from, so m_defaults has to be declared before m_writer.
Preferences::Preferences(std::shared_ptr<QSettings> defaults, std::function<QStringList()> preferredLanguages,
                         QObject *parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_writer(m_defaults)
{
    using namespace SettingsValues;
    QSettings &d = *m_defaults;

    // The two plain-http development servers are never kept as the stored choice.
    const std::optional<QString> storedBase = readString(d, Key::baseURL);
    if (!storedBase || *storedBase == Brand::tailnetBaseURL().toString()
        || *storedBase == Brand::fallbackBaseURL().toString())
        m_baseURL = Brand::defaultBaseURL().toString();
    else
        m_baseURL = *storedBase;

    // An installation that had finished onboarding when this key first appeared is a
    // legacy one, and stays one.
    if (!d.contains(Key::authLegacyInstall))
        d.setValue(Key::authLegacyInstall, readBool(d, Key::onboardingDone).value_or(false));
    // The first start has stored its answer by now: a fresh installation gets false and keeps it
    // after onboarding is finished.
    m_legacyAuth = readBool(d, Key::authLegacyInstall).value_or(false);

    if (const auto raw = readString(d, Key::level))
        m_level = Level::fromRawValue(*raw).value_or(Level::b1);
    // An explanation language that was only adopted from the server lacks this flag and is passed
    // over, so the member's initial value stands until adoptServerDefaults() runs again.
    if (readBool(d, Key::explainInChosen).value_or(false))
        m_explainIn = readString(d, Key::explainIn) == QStringLiteral("tr") ? ExplainLanguage::native : ExplainLanguage::en;
    m_onboardingDone = readBool(d, Key::onboardingDone).value_or(false);
    m_forceOffline = readBool(d, Key::forceOffline).value_or(false);
    // The range isn't checked here; DrillReminder::schedule() answers invalidHour to anything
    // outside 0 to 23.
    m_drillReminderHour = readInteger(d, Key::drillReminderHour).value_or(20);
    m_showMeaning = true;
    if (const auto raw = readString(d, Key::voiceEngine))
        m_voiceEngineChoice = VoiceEngine::fromRawValue(*raw);

    // Tested before a user id can be generated below.
    const bool existingUser = m_onboardingDone || d.contains(Key::userID);
    // First match wins: the stored code, tr for an existing user, then the system's preferred
    // languages. tr also covers a lookup that finds nothing.
    std::optional<NativeLanguage> language;
    if (const auto code = readString(d, Key::nativeLanguage))
        language = nativeLanguageFromCode(*code);
    if (!language && existingUser)
        language = NativeLanguage::tr;
    if (!language)
        language = NativeLanguage::from(preferredLanguages ? preferredLanguages() : QStringList());
    m_nativeLanguage = language.value_or(NativeLanguage::tr);
    NativeLanguage::setCurrent(m_nativeLanguage);

    m_aiConsentVersion = readInteger(d, Key::aiConsentVersion).value_or(0);
    m_aiConsentAsked = readBool(d, Key::aiConsentAsked).value_or(false);

    const std::optional<QString> storedUserID = readText(d, Key::userID);
    QStringList words;
    // The seed list comes in only when no list can be read, so a saved list of the demo account
    // wins.
    if (const auto stored = readStringList(d, Key::myWords))
        words = *stored;
    else if (storedUserID == demoUserID)
        words = MyWords::seed();
    m_myWords = MyWords::clean(words);

    if (const auto until = readDate(d, Key::pausedUntil))
        m_pause = PauseState(*until);

    // An id starting with mac- is replaced like a missing one. The new id is stored at once so the
    // next start finds the same one.
    if (storedUserID && !storedUserID->startsWith(QLatin1String("mac-"))) {
        m_userID = *storedUserID;
    } else {
        m_userID = newUserID();
        d.setValue(Key::userID, m_userID);
    }
    m_writer.changed();
}

QStringList Preferences::systemPreferredLanguages()
{
    return QLocale::system().uiLanguages();
}

std::optional<NativeLanguage> Preferences::nativeLanguageFromCode(const QString &code)
{
    // The code must match exactly; an unknown one gives nothing, and the constructor then goes on
    // as if none were stored.
    for (NativeLanguage language : NativeLanguage::allCases()) {
        if (language.code() == code)
            return language;
    }
    return std::nullopt;
}

namespace {

// A QA mode's own settings hold a user id too: the user's alone, like the standard file.
std::shared_ptr<QSettings> openQASuite(const QString &suite)
{
    std::shared_ptr<QSettings> settings = SettingsValues::openDomain(suite);
    SettingsValues::makePrivate(*settings);
    return settings;
}

} // namespace

std::unique_ptr<Preferences> Preferences::makeScratchPreferences()
{
    auto prefs = std::make_unique<Preferences>(openQASuite(scratchSuite));
    prefs->setScratch(true);
    prefs->setUserID(QStringLiteral("fexlo-qa"));
    // A full Preferences is built on the standard settings to get the address with its defaults
    // applied. Its constructor also does its writes there, such as a new user id on a first start.
    const QString standardBase = Preferences(SettingsValues::openStandardDomain()).baseURL();
    prefs->setBaseURL(standardBase);
    prefs->setOnboardingDone(true);
    prefs->setAiConsentVersion(1);
    prefs->setAiConsentAsked(true);
    return prefs;
}

std::unique_ptr<Preferences> Preferences::makeScreenshotPreferences()
{
    // Unlike the scratch one, this keeps the user id, address and onboarding state of its own
    // settings.
    auto prefs = std::make_unique<Preferences>(openQASuite(screenshotSuite));
    prefs->setScratch(true);
    prefs->setAiConsentVersion(1);
    prefs->setAiConsentAsked(true);
    return prefs;
}

// Each setter writes its key even when the value is unchanged, and notifies only on change.
#define FEXLO_PREFERENCE_SETTER(Name, Member, Signal, Type, Store)  \
    void Preferences::Name(Type value)                              \
    {                                                               \
        const bool changed = !(Member == value);                    \
        Member = value;                                             \
        Store;                                                      \
        m_writer.changed();                                         \
        if (changed)                                                \
            Q_EMIT Signal();                                        \
    }

// The change is measured before the member is overwritten, and the signal comes last, so a slot
// sees the new value in both the member and the settings. The two actions of setNativeLanguage sit
// in parentheses so that their comma doesn't split the macro argument, and setPause removes the
// key when there is no end time.
FEXLO_PREFERENCE_SETTER(setBaseURL, m_baseURL, baseURLChanged, const QString &, m_defaults->setValue(Key::baseURL, value))
FEXLO_PREFERENCE_SETTER(setLevel, m_level, levelChanged, Level, m_defaults->setValue(Key::level, value.rawValue()))
FEXLO_PREFERENCE_SETTER(setExplainIn, m_explainIn, explainInChanged, ExplainLanguage,
                        m_defaults->setValue(Key::explainIn, explainInRaw(value)))
FEXLO_PREFERENCE_SETTER(setOnboardingDone, m_onboardingDone, onboardingDoneChanged, bool,
                        m_defaults->setValue(Key::onboardingDone, value))
FEXLO_PREFERENCE_SETTER(setForceOffline, m_forceOffline, forceOfflineChanged, bool,
                        m_defaults->setValue(Key::forceOffline, value))
FEXLO_PREFERENCE_SETTER(setDrillReminderHour, m_drillReminderHour, drillReminderHourChanged, qint64,
                        m_defaults->setValue(Key::drillReminderHour, value))
FEXLO_PREFERENCE_SETTER(setUserID, m_userID, userIDChanged, const QString &, m_defaults->setValue(Key::userID, value))
FEXLO_PREFERENCE_SETTER(setShowMeaning, m_showMeaning, showMeaningChanged, bool,
                        m_defaults->setValue(Key::showMeaning, value))
FEXLO_PREFERENCE_SETTER(setNativeLanguage, m_nativeLanguage, nativeLanguageChanged, NativeLanguage,
                        (m_defaults->setValue(Key::nativeLanguage, value.code()), NativeLanguage::setCurrent(value)))
FEXLO_PREFERENCE_SETTER(setAiConsentVersion, m_aiConsentVersion, aiConsentVersionChanged, qint64,
                        m_defaults->setValue(Key::aiConsentVersion, value))
FEXLO_PREFERENCE_SETTER(setAiConsentAsked, m_aiConsentAsked, aiConsentAskedChanged, bool,
                        m_defaults->setValue(Key::aiConsentAsked, value))
FEXLO_PREFERENCE_SETTER(setMyWords, m_myWords, myWordsChanged, const QStringList &,
                        m_defaults->setValue(Key::myWords, value))
FEXLO_PREFERENCE_SETTER(setPause, m_pause, pauseChanged, const PauseState &,
                        (value.until ? SettingsValues::writeDate(*m_defaults, Key::pausedUntil, *value.until)
                                     : m_defaults->remove(Key::pausedUntil)))

#undef FEXLO_PREFERENCE_SETTER

void Preferences::setScratch(bool value)
{
    if (m_isScratch == value)
        return;
    m_isScratch = value;
    Q_EMIT isScratchChanged();
}

std::optional<QUrl> Preferences::serverURL() const
{
    const QUrl url(Unicode::trimmedWhitespace(m_baseURL), QUrl::StrictMode);
    // Strict parsing isn't enough: a bare word such as myserver is a valid relative address, and
    // it fails here for lack of a scheme and host. The prefix test lets both http and https
    // through.
    if (!url.isValid() || !url.scheme().startsWith(QLatin1String("http")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool Preferences::isExplainInChosen() const
{
    return m_defaults->contains(Key::explainIn) && SettingsValues::readBool(*m_defaults, Key::explainInChosen).value_or(false);
}

void Preferences::chooseExplainIn(ExplainLanguage value)
{
    setExplainIn(value);
    // The flag marks the value as the user's own, which stops adoptServerDefaults() from replacing
    // it and lets the constructor load it.
    m_defaults->setValue(Key::explainInChosen, true);
    m_writer.changed();
}

void Preferences::adoptServerDefaults(const std::optional<QString> &level, const std::optional<QString> &explainIn)
{
    if (explainIn && !isExplainInChosen()) {
        std::optional<ExplainLanguage> language;
        if (*explainIn == QLatin1String("tr"))
            language = ExplainLanguage::native;
        else if (*explainIn == QLatin1String("en"))
            language = ExplainLanguage::en;
        if (language && *language != m_explainIn)
            setExplainIn(*language);
    }
    // An adopted level is stored by setLevel(), so a later server value no longer applies. One
    // equal to the current level writes nothing and leaves the question open.
    if (!m_defaults->contains(Key::level) && level) {
        if (const auto parsed = Level::fromRawValue(*level); parsed && *parsed != m_level)
            setLevel(*parsed);
    }
}

QSet<qint64> Preferences::deletedRemoteMistakeIDs() const
{
    const auto stored = SettingsValues::readIntegerList(*m_defaults, Key::deletedRemoteMistakeIDs);
    if (!stored)
        return {};
    return QSet<qint64>(stored->cbegin(), stored->cend());
}

void Preferences::setDeletedRemoteMistakeIDs(const QSet<qint64> &ids)
{
    // A QSet has no fixed order; sorting makes equal sets give the same stored list, so 7 and 3
    // are written as 3, 7.
    QList<qint64> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    SettingsValues::writeIntegerList(*m_defaults, Key::deletedRemoteMistakeIDs, sorted);
    m_writer.changed();
}

std::optional<QString> Preferences::deviceTokenNotKeptFor() const
{
    return SettingsValues::readString(*m_defaults, Key::deviceTokenNotKeptFor);
}

void Preferences::setDeviceTokenNotKeptFor(const std::optional<QString> &userID)
{
    // Passing nothing removes the key, so the getter then returns nothing rather than an empty
    // text.
    if (userID)
        m_defaults->setValue(Key::deviceTokenNotKeptFor, *userID);
    else
        m_defaults->remove(Key::deviceTokenNotKeptFor);
    m_writer.changed();
}
