/*
 * Joins the language choice, two shortcut recorders, the login switch and the accessibility state
 * into one model. Language and permission are read from their owners, whose signals are passed on
 * as `changed`. The login state is instead cached in m_login and compared with the real one by a
 * timer. While a shortcut is being recorded, key presses reach its recorder through handleKey().
 */
#include "app/settings/GeneralPaneModel.h"

#include "app/services/AccessibilityStatus.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/Preferences.h"
#include "app/windows/NativeLanguageOptions.h"
#include "core/client/Brand.h"

#include <QVariantMap>

namespace {
// Ctrl+Shift+D, handed to the translate recorder as its suggestion.
const QKeyCombination suggestedTranslateShortcut(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D);
}

// Preferences, permission and login item are used for as long as the pane exists, so they must
// outlive it. The login state is read during construction, which gives the first timer tick a real
// value to compare with.
GeneralPaneModel::GeneralPaneModel(Preferences &prefs, GlobalShortcuts &shortcuts, HotkeyGrabber &grabber,
                                   AccessibilityStatus &access, LoginItem &loginItem, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_access(access)
    , m_loginItem(loginItem)
    , m_check(new ShortcutCapsRecorderModel(ShortcutName::checkText, suggestedCheckShortcut, shortcuts, grabber, this))
    , m_translate(new ShortcutCapsRecorderModel(ShortcutName::translateText, suggestedTranslateShortcut, shortcuts,
                                                grabber, this))
    , m_login(LaunchAtLogin::currentState(loginItem))
{
    connect(&m_prefs, &Preferences::nativeLanguageChanged, this, &GeneralPaneModel::changed);
    connect(&m_access, &AccessibilityStatus::trustedChanged, this, &GeneralPaneModel::changed);
    // Polled, so a login item changed outside this class reaches the pane at the next tick.
    m_poll.setInterval(loginPollMs);
    connect(&m_poll, &QTimer::timeout, this, &GeneralPaneModel::refreshLogin);
    m_poll.start();
    m_accessWatch.setInterval(accessWatchMs);
    // The timer calls the status object directly; a change it finds comes back through
    // trustedChanged, connected above.
    connect(&m_accessWatch, &QTimer::timeout, &m_access, &AccessibilityStatus::refresh);
    m_accessWatch.start();
    // Asks at once instead of waiting for the first interval, and after the connections, so a
    // change found here is already passed on.
    m_access.refresh();
}

GeneralPaneModel::~GeneralPaneModel() = default;

QVariantMap GeneralPaneModel::texts()
{
    return {
        {QStringLiteral("languageCard"), QStringLiteral("Language")},
        {QStringLiteral("languageFooter"),
         QStringLiteral("Explanations and meanings come in your language. You can still switch to simple English "
                        "with Ctrl+T.")},
        {QStringLiteral("yourLanguage"), QStringLiteral("Your language")},
        {QStringLiteral("shortcutsCard"), QStringLiteral("Shortcuts")},
        {QStringLiteral("shortcutsFooter"),
         QStringLiteral("Select text in any app and press one. With nothing selected, the panel opens for typing. "
                        "Tab switches between Fix and Translate in the panel.")},
        {QStringLiteral("fixText"), QStringLiteral("Fix text")},
        {QStringLiteral("translate"), QStringLiteral("Translate & explain")},
        {QStringLiteral("startupCard"), QStringLiteral("Startup")},
        {QStringLiteral("openAtLogin"), QStringLiteral("Open at login")},
        {QStringLiteral("permissionsCard"), QStringLiteral("Permissions")},
        {QStringLiteral("accessibility"), QStringLiteral("Accessibility")},
    };
}

// The picker deals in positions and the preferences in languages; this and setNativeIndex()
// translate between them through the same option list.
int GeneralPaneModel::nativeIndex() const
{
    return NativeLanguageOptions::indexOf(m_prefs.nativeLanguage());
}

void GeneralPaneModel::setNativeIndex(int index)
{
    // An index that yields no language leaves the stored one untouched.
    if (const auto language = NativeLanguageOptions::at(index))
        m_prefs.setNativeLanguage(*language);
}

QString GeneralPaneModel::loginDetail() const
{
    // Only a login item waiting for approval needs an explanation; the other states give an empty
    // text.
    if (m_login != LaunchAtLogin::State::needsApproval)
        return {};
    return QStringLiteral("Approve ") + Brand::name() + QStringLiteral(" in system settings → Login Items.");
}

// The state read back also replaces the cached one, so the next timer tick does not report this
// same change again.
void GeneralPaneModel::setLoginOn(bool on)
{
    LaunchAtLogin::setLaunchAtLogin(on, m_loginItem);
    // A refused change shows the real state at once: the switch follows what is read
    // back, also when it equals what it showed before.
    m_login = LaunchAtLogin::currentState(m_loginItem);
    Q_EMIT changed();
}

void GeneralPaneModel::refreshLogin()
{
    const LaunchAtLogin::State state = LaunchAtLogin::currentState(m_loginItem);
    // Unlike setLoginOn(), the timer signals only a real difference; otherwise every tick would
    // make the pane read all its values again.
    if (state == m_login)
        return;
    m_login = state;
    Q_EMIT changed();
}

bool GeneralPaneModel::trusted() const
{
    return m_access.trusted();
}

QString GeneralPaneModel::permissionValue() const
{
    return trusted() ? QStringLiteral("Allowed") : QStringLiteral("Needs an X11 session with XTest");
}

QString GeneralPaneModel::permissionsFooter() const
{
    const QString name = Brand::name();
    // With permission the text says what is read and when; without it, what still works and what
    // the permission would add.
    if (trusted())
        return name + QStringLiteral(" reads only the text you select, and only when you press the shortcut.");
    return QStringLiteral("Without it you can still type or paste. With it, ") + name
        + QStringLiteral(" reads your selection and can replace it.");
}

// Gives the key to the recorder that is recording and returns that recorder's answer; the check
// recorder is asked first. False with neither recording tells the caller that the key was not used
// here.
bool GeneralPaneModel::handleKey(int key, int modifiers)
{
    for (ShortcutCapsRecorderModel *recorder : {m_check, m_translate}) {
        if (recorder->recording())
            return recorder->handleKey(key, modifiers);
    }
    return false;
}
