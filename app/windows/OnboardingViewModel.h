#pragma once

#include "app/windows/FirstRunRoutes.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AccessibilityStatus;
class GlobalShortcuts;
class HotkeyGrabber;
class LoginItem;
class Preferences;
#include "app/windows/ShortcutRecorderModel.h"

// The first-run window in four steps: level and languages, the check shortcut, the
// permission to read the selection and type, and starting at login. "Try It Now" marks
// onboarding done, closes the window and opens the empty panel, or the consent window
// when consent was never asked. Settings change the moment the user changes them.
//
// The check shortcut is re-read once a second (it can change elsewhere), and the
// permission every 2 seconds while the window exists. The permission is what the desktop
// layer reports: an X11 session with the XTest extension; there is nothing to grant and
// no settings page to open, so without it the step says why and offers to check again.
//
// The shell opens it as the window of kind `onboarding` through FirstRunWindows::onboarding(), a
// widget window around OnboardingView.qml, titled "Welcome to Quendix", 480 wide and as tall as the step.
// QML owners can load qrc:/Fexlo/windows/OnboardingWindow.qml with the initial property "model".
class OnboardingViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window's owner")

    Q_PROPERTY(QString windowTitle READ windowTitle CONSTANT)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(QString stepLabel READ stepLabel NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    // Step 0.
    Q_PROPERTY(QStringList levelLabels READ levelLabels CONSTANT)
    Q_PROPERTY(int levelIndex READ levelIndex NOTIFY changed)
    Q_PROPERTY(int nativeIndex READ nativeIndex NOTIFY changed)
    Q_PROPERTY(bool explainNative READ explainNative NOTIFY changed)
    Q_PROPERTY(QString nativeCode READ nativeCode NOTIFY changed)
    Q_PROPERTY(QString nativeCountry READ nativeCountry NOTIFY changed)
    Q_PROPERTY(QString nativeName READ nativeName NOTIFY changed)
    Q_PROPERTY(QString englishCountry READ englishCountry CONSTANT)
    // Step 1.
    Q_PROPERTY(ShortcutRecorderModel *recorder READ recorder CONSTANT)
    Q_PROPERTY(bool hasShortcut READ hasShortcut NOTIFY changed)
    Q_PROPERTY(bool suggestionVisible READ suggestionVisible NOTIFY changed)
    Q_PROPERTY(QString suggestionText READ suggestionText CONSTANT)
    // Step 2.
    Q_PROPERTY(bool trusted READ trusted NOTIFY changed)
    Q_PROPERTY(bool allowedVisible READ allowedVisible NOTIFY changed)
    // Step 3.
    Q_PROPERTY(bool loginOn READ loginOn NOTIFY changed)
    // Fixed labels: "My English", "Your language", "Explain mistakes in", "Allowed",
    // "Open at login", "Back".
    Q_PROPERTY(QVariantMap labels READ labels CONSTANT)
    // The footer's buttons; an empty text hides the button.
    Q_PROPERTY(bool backVisible READ backVisible NOTIFY changed)
    Q_PROPERTY(QString skipText READ skipText NOTIFY changed)
    Q_PROPERTY(QString primaryText READ primaryText NOTIFY changed)

public:
    static constexpr int stepCount() { return 4; }

    OnboardingViewModel(Preferences &prefs, GlobalShortcuts &shortcuts, HotkeyGrabber &grabber,
                        AccessibilityStatus &access, LoginItem &loginItem, FirstRunRoutes routes, int startStep = 0,
                        QObject *parent = nullptr);
    ~OnboardingViewModel() override;

    static QString windowTitle();
    static QVariantMap labels();
    int step() const { return m_step; }
    QString stepLabel() const;
    QString symbol() const;
    QString title() const;
    QString body() const;
    QString note() const;

    static QStringList levelLabels();
    int levelIndex() const;
    int nativeIndex() const;
    bool explainNative() const;
    QString nativeCode() const;
    QString nativeCountry() const;
    QString nativeName() const;
    static QString englishCountry();

    ShortcutRecorderModel *recorder() const { return m_recorder; }
    bool hasShortcut() const { return m_hasShortcut; }
    bool suggestionVisible() const { return m_step == 1 && !m_hasShortcut; }
    static QString suggestionText();
    bool trusted() const;
    bool allowedVisible() const { return m_step == 2 && trusted(); }
    bool loginOn() const { return m_loginOn; }

    bool backVisible() const { return m_step >= 1; }
    QString skipText() const;
    QString primaryText() const;

    // Input from the view.
    Q_INVOKABLE void back();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void primary();
    Q_INVOKABLE void setLevelIndex(int index);
    Q_INVOKABLE void setNativeIndex(int index);
    Q_INVOKABLE void chooseExplain(bool native);
    Q_INVOKABLE void useSuggestion();
    Q_INVOKABLE void setLoginOn(bool on);
    // The window's one key router: keys go to the recorder while it records; otherwise
    // Return and Enter press the primary button. True when the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

    // One tick of the shortcut poll: whether the check shortcut is set now.
    void pollShortcut();
    // Marks onboarding done, closes the window, then the panel or the consent window.
    void finishOnboarding();

Q_SIGNALS:
    void changed();

private:
    void setStep(int step);
    void setHasShortcut(bool value);

    Preferences &m_prefs;
    GlobalShortcuts &m_shortcuts;
    AccessibilityStatus &m_access;
    LoginItem &m_loginItem;
    FirstRunRoutes m_routes;
    ShortcutRecorderModel *m_recorder;
    int m_step = 0;
    bool m_hasShortcut = false;
    bool m_loginOn = false;
    QTimer m_poll;
    QTimer m_accessWatch;
};
