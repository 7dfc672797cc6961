#pragma once

#include "app/services/SettingsWriter.h"
#include "core/models/Vocabulary.h"
#include "core/speech/VoiceEngine.h"
#include "core/system/PauseState.h"
#include "core/text/NativeLanguage.h"

#include <QObject>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The application's settings over one settings domain (the standard one or a named
// suite). Everything is read once at creation, with defaults and fallbacks; each setter
// sets its key at once and notifies only when the value changed, and `writer()` puts the
// change in the file on the next turn of the event loop (again later if that fails). A stored value that
// is missing, of the wrong kind or unknown reads as its default and is never an error.
// Main thread only.
class Preferences final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString baseURL READ baseURL WRITE setBaseURL NOTIFY baseURLChanged)
    Q_PROPERTY(Level level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(ExplainLanguage explainIn READ explainIn WRITE setExplainIn NOTIFY explainInChanged)
    Q_PROPERTY(bool onboardingDone READ onboardingDone WRITE setOnboardingDone NOTIFY onboardingDoneChanged)
    Q_PROPERTY(bool forceOffline READ forceOffline WRITE setForceOffline NOTIFY forceOfflineChanged)
    Q_PROPERTY(qint64 drillReminderHour READ drillReminderHour WRITE setDrillReminderHour NOTIFY drillReminderHourChanged)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(bool isScratch READ isScratch NOTIFY isScratchChanged)
    Q_PROPERTY(bool showMeaning READ showMeaning WRITE setShowMeaning NOTIFY showMeaningChanged)
    Q_PROPERTY(NativeLanguage nativeLanguage READ nativeLanguage WRITE setNativeLanguage NOTIFY nativeLanguageChanged)
    Q_PROPERTY(qint64 aiConsentVersion READ aiConsentVersion WRITE setAiConsentVersion NOTIFY aiConsentVersionChanged)
    Q_PROPERTY(bool aiConsentAsked READ aiConsentAsked WRITE setAiConsentAsked NOTIFY aiConsentAskedChanged)
    Q_PROPERTY(QStringList myWords READ myWords WRITE setMyWords NOTIFY myWordsChanged)
    Q_PROPERTY(PauseState pause READ pause WRITE setPause NOTIFY pauseChanged)

public:
    // The named suites of the test, QA and screenshot runs.
    static inline const QString scratchSuite = QStringLiteral("app.fexlo.qa");
    static inline const QString screenshotSuite = QStringLiteral("app.fexlo.screenshots");

    // Reads every setting of `defaults` (may write "authLegacyInstall" and "userID" at
    // once) and sets NativeLanguage::current(). `preferredLanguages` gives the system's
    // preferred language tags, asked only for a new user without a stored language.
    explicit Preferences(std::shared_ptr<QSettings> defaults,
                         std::function<QStringList()> preferredLanguages = systemPreferredLanguages,
                         QObject *parent = nullptr);

    // Settings over the scratch suite for tests, the bench and the measurement modes.
    static std::unique_ptr<Preferences> makeScratchPreferences();
    // Settings over the screenshot suite: scratch, with consent given.
    static std::unique_ptr<Preferences> makeScreenshotPreferences();
    // The language whose code is exactly `code`.
    static std::optional<NativeLanguage> nativeLanguageFromCode(const QString &code);
    static QStringList systemPreferredLanguages();

    QSettings &defaults() const { return *m_defaults; }
    // Writes the changes made here, and tells when the file can't be written.
    SettingsWriter &writer() { return m_writer; }

    QString baseURL() const { return m_baseURL; }
    void setBaseURL(const QString &value);
    Level level() const { return m_level; }
    void setLevel(Level value);
    ExplainLanguage explainIn() const { return m_explainIn; }
    void setExplainIn(ExplainLanguage value);
    bool onboardingDone() const { return m_onboardingDone; }
    void setOnboardingDone(bool value);
    bool forceOffline() const { return m_forceOffline; }
    void setForceOffline(bool value);
    qint64 drillReminderHour() const { return m_drillReminderHour; }
    void setDrillReminderHour(qint64 value);
    QString userID() const { return m_userID; }
    void setUserID(const QString &value);
    // Fixed for the life of the object.
    bool legacyAuth() const { return m_legacyAuth; }
    bool isScratch() const { return m_isScratch; }
    bool showMeaning() const { return m_showMeaning; }
    void setShowMeaning(bool value);
    // The stored speech-recognition choice; read once, never changed.
    std::optional<VoiceEngine> voiceEngineChoice() const { return m_voiceEngineChoice; }
    NativeLanguage nativeLanguage() const { return m_nativeLanguage; }
    void setNativeLanguage(NativeLanguage value);
    qint64 aiConsentVersion() const { return m_aiConsentVersion; }
    void setAiConsentVersion(qint64 value);
    bool aiConsentAsked() const { return m_aiConsentAsked; }
    void setAiConsentAsked(bool value);
    QStringList myWords() const { return m_myWords; }
    void setMyWords(const QStringList &value);
    PauseState pause() const { return m_pause; }
    void setPause(const PauseState &value);

    // The base address trimmed, when it is an http or https address with a host.
    std::optional<QUrl> serverURL() const;
    // The user chose the explanation language (read from the domain each time).
    bool isExplainInChosen() const;
    // The user's own choice of explanation language; the server's suggestion no longer applies.
    void chooseExplainIn(ExplainLanguage value);
    // The server's suggested level and explanation language, taken only until the user chose.
    void adoptServerDefaults(const std::optional<QString> &level, const std::optional<QString> &explainIn);

    // Server ids of mistakes deleted here, so that a sync never brings them back.
    QSet<qint64> deletedRemoteMistakeIDs() const;
    void setDeletedRemoteMistakeIDs(const QSet<qint64> &ids);

    // The user id whose device token the keyring refused to keep at an earlier start:
    // while it is the current user, no new device account is asked for.
    std::optional<QString> deviceTokenNotKeptFor() const;
    void setDeviceTokenNotKeptFor(const std::optional<QString> &userID);

Q_SIGNALS:
    void baseURLChanged();
    void levelChanged();
    void explainInChanged();
    void onboardingDoneChanged();
    void forceOfflineChanged();
    void drillReminderHourChanged();
    void userIDChanged();
    void isScratchChanged();
    void showMeaningChanged();
    void nativeLanguageChanged();
    void aiConsentVersionChanged();
    void aiConsentAskedChanged();
    void myWordsChanged();
    void pauseChanged();

private:
    void setScratch(bool value);

    std::shared_ptr<QSettings> m_defaults;
    SettingsWriter m_writer;
    QString m_baseURL;
    Level m_level = Level::b1;
    ExplainLanguage m_explainIn = ExplainLanguage::en;
    bool m_onboardingDone = false;
    bool m_forceOffline = false;
    qint64 m_drillReminderHour = 20;
    QString m_userID;
    bool m_legacyAuth = false;
    bool m_isScratch = false;
    bool m_showMeaning = true;
    std::optional<VoiceEngine> m_voiceEngineChoice;
    NativeLanguage m_nativeLanguage = NativeLanguage::tr;
    qint64 m_aiConsentVersion = 0;
    bool m_aiConsentAsked = false;
    QStringList m_myWords;
    PauseState m_pause;
};
