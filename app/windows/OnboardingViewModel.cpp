/*
 * Walks the first-run window through steps 0 to 3 and writes the user's choices straight into the
 * objects it was handed. The step's texts are worked out on each read from m_step, the permission
 * and the shortcut, so one changed signal is enough to make the view read them again. Calls from
 * the view move the step through setStep(), the one place that changes m_step after construction,
 * until primary() on the last step ends in finishOnboarding(). Signals and two timers bring in
 * changes made outside the window.
 */
#include "app/windows/OnboardingViewModel.h"

#include "app/platform/LoginItem.h"
#include "app/services/AccessibilityStatus.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/LaunchAtLogin.h"
#include "app/services/Preferences.h"
#include "app/windows/NativeLanguageOptions.h"
#include "app/windows/ShortcutRecorderModel.h"
#include "app/windows/ShortcutText.h"
#include "core/client/Brand.h"

#include <QVariantMap>

namespace {
// The position in this table is the index the view uses: levelLabels(), levelIndex() and
// setLevelIndex() read the same rows, so a row moved or added here stays in step in the three of
// them.
const QList<std::pair<Level, QString>> &levelTable()
{
    static const QList<std::pair<Level, QString>> table{
        {Level::a1, QStringLiteral("A1 · Beginner")},
        {Level::a2, QStringLiteral("A2 · Elementary")},
        {Level::b1, QStringLiteral("B1 · Intermediate")},
        {Level::b2, QStringLiteral("B2 · Upper intermediate")},
        {Level::c1, QStringLiteral("C1 · Advanced")},
    };
    return table;
}
} // namespace

// The referenced services must outlive this object, because its getters and timers keep using
// them. startStep is clamped, so 7 opens step 3 and -1 opens step 0. The shortcut and login flags
// are read here so that the first display is already right, and the recorder is a child that goes
// away with this object.
OnboardingViewModel::OnboardingViewModel(Preferences &prefs, GlobalShortcuts &shortcuts, HotkeyGrabber &grabber,
                                         AccessibilityStatus &access, LoginItem &loginItem, FirstRunRoutes routes,
                                         int startStep, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_shortcuts(shortcuts)
    , m_access(access)
    , m_loginItem(loginItem)
    , m_routes(std::move(routes))
    , m_recorder(new ShortcutRecorderModel(ShortcutName::checkText, shortcuts, grabber, this))
    , m_step(std::clamp(startStep, 0, stepCount() - 1))
    , m_hasShortcut(shortcuts.shortcut(ShortcutName::checkText).has_value())
    , m_loginOn(LaunchAtLogin::currentState(loginItem) == LaunchAtLogin::State::on)
{
    // The braced list needs signals of one type; a signal with other parameters would need its own
    // connect call.
    for (auto signal : {&Preferences::levelChanged, &Preferences::nativeLanguageChanged,
                        &Preferences::explainInChanged})
        connect(&m_prefs, signal, this, &OnboardingViewModel::changed);
    connect(&m_access, &AccessibilityStatus::trustedChanged, this, &OnboardingViewModel::changed);
    // Step 1 drops "Skip" and step 2 names the shortcut as soon as one is set here; the
    // poll below only catches a change made elsewhere.
    connect(&m_shortcuts, &GlobalShortcuts::shortcutChanged, this, [this](const QString &name) {
        if (name != ShortcutName::checkText)
            return;
        // This emits only when the shortcut goes from unset to set or back. Replacing one key
        // combination with another leaves the flag true, so the emit below is what makes body()
        // show the new keys.
        pollShortcut();
        Q_EMIT changed();
    });
    connect(m_recorder, &ShortcutRecorderModel::changed, this, &OnboardingViewModel::changed);

    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &OnboardingViewModel::pollShortcut);
    m_poll.start();
    m_accessWatch.setInterval(2000);
    connect(&m_accessWatch, &QTimer::timeout, &m_access, &AccessibilityStatus::refresh);
    m_accessWatch.start();
    // Asks once now, so that the permission isn't first looked up two seconds later at the first
    // tick.
    m_access.refresh();
}

OnboardingViewModel::~OnboardingViewModel() = default;

QString OnboardingViewModel::windowTitle()
{
    return QStringLiteral("Welcome to ") + Brand::name();
}

QVariantMap OnboardingViewModel::labels()
{
    return {{QStringLiteral("myEnglish"), QStringLiteral("My English")},
            {QStringLiteral("yourLanguage"), QStringLiteral("Your language")},
            {QStringLiteral("explainIn"), QStringLiteral("Explain mistakes in")},
            {QStringLiteral("allowed"), QStringLiteral("Allowed")},
            {QStringLiteral("openAtLogin"), QStringLiteral("Open at login")},
            {QStringLiteral("back"), QStringLiteral("Back")}};
}

QString OnboardingViewModel::stepLabel() const
{
    // m_step counts from 0 and the label from 1: step 0 reads "Step 1 of 4".
    return QStringLiteral("Step %1 of %2").arg(m_step + 1).arg(stepCount());
}

QString OnboardingViewModel::symbol() const
{
    switch (m_step) {
    case 0:
        return QStringLiteral("character.bubble");
    case 1:
        return QStringLiteral("command");
    case 2:
        return QStringLiteral("hand.raised");
    // Only step 3 gets here, since m_step is kept within 0 to 3; title() and body() rely on the
    // same range.
    default:
        return QStringLiteral("power");
    }
}

QString OnboardingViewModel::title() const
{
    const QString name = Brand::name();
    switch (m_step) {
    case 0:
        return QStringLiteral("Write first. ") + name + QStringLiteral(" fixes it at your level.");
    case 1:
        return QStringLiteral("Pick your shortcut");
    case 2:
        return QStringLiteral("Let ") + name + QStringLiteral(" read your selected text");
    default:
        return QStringLiteral("Start ") + name + QStringLiteral(" when you log in?");
    }
}

QString OnboardingViewModel::body() const
{
    const QString name = Brand::name();
    switch (m_step) {
    case 0:
        return QStringLiteral("You write the message. ") + name
            + QStringLiteral(" keeps your tone, shows ONE mistake, and brings it back tomorrow in a 3-sentence drill.");
    case 1:
        return QStringLiteral("Select text in any app and press it. Or press it with nothing selected and type.");
    case 2: {
        // Read from the store each time, not from the poll's answer.
        const auto shortcut = m_shortcuts.shortcut(ShortcutName::checkText);
        // Step 1 can be skipped, so there may be no shortcut yet; the text then reads "When you
        // press the shortcut, …".
        const QString keys = shortcut ? ShortcutText::display(*shortcut) : QStringLiteral("the shortcut");
        return QStringLiteral("When you press ") + keys + QStringLiteral(", ") + name
            + QStringLiteral(" reads only the text you selected, so you don't copy it. It never reads your screen or "
                             "your typing.");
    }
    default:
        return QStringLiteral("It lives in the system tray and uses almost no memory. Your daily drill is waiting "
                              "there.");
    }
}

QString OnboardingViewModel::note() const
{
    if (m_step == 1) {
        // The note, the button's text and useSuggestion() share one constant, so the keys shown
        // are the keys that get stored.
        return QStringLiteral("We suggest ") + ShortcutText::display(suggestedCheckShortcut)
            + QStringLiteral(". It doesn't clash with your desktop's launcher or switching keyboards.");
    }
    if (m_step == 2 && !trusted()) {
        return QStringLiteral("This session doesn't let ") + Brand::name()
            + QStringLiteral(" read your selection or paste the fix: that needs an X11 session with the XTest "
                             "extension, and a Wayland session doesn't offer it. You can still copy your text and "
                             "paste it into the panel.");
    }
    return {};
}

QStringList OnboardingViewModel::levelLabels()
{
    QStringList labels;
    for (const auto &[level, label] : levelTable())
        labels << label;
    return labels;
}

int OnboardingViewModel::levelIndex() const
{
    const auto &table = levelTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table.at(i).first == m_prefs.level())
            return int(i);
    }
    // The stored level has no row in the table, so no entry is selected.
    return -1;
}

int OnboardingViewModel::nativeIndex() const
{
    return NativeLanguageOptions::indexOf(m_prefs.nativeLanguage());
}

bool OnboardingViewModel::explainNative() const
{
    return m_prefs.explainIn() == ExplainLanguage::native;
}

QString OnboardingViewModel::nativeCode() const
{
    // This is shortCode(), while the picker's rows carry code(); don't compare the two as if they
    // were the same.
    return m_prefs.nativeLanguage().shortCode();
}

QString OnboardingViewModel::nativeCountry() const
{
    return m_prefs.nativeLanguage().country();
}

QString OnboardingViewModel::nativeName() const
{
    return m_prefs.nativeLanguage().nativeName();
}

QString OnboardingViewModel::englishCountry()
{
    return NativeLanguage::englishCountry();
}

QString OnboardingViewModel::suggestionText()
{
    return QStringLiteral("Use ") + ShortcutText::display(suggestedCheckShortcut);
}

bool OnboardingViewModel::trusted() const
{
    return m_access.trusted();
}

// Besides naming the button, this decides whether skipping is allowed: skip() does nothing while
// the text is empty. A new step that can be skipped needs a text here.
QString OnboardingViewModel::skipText() const
{
    if (m_step == 1 && !m_hasShortcut)
        return QStringLiteral("Skip");
    if (m_step == 2 && !trusted())
        return QStringLiteral("Skip, I'll Paste");
    return {};
}

// The cases follow the branches of primary(), so a change to one needs the same change in the
// other, or the button would say something it doesn't do.
QString OnboardingViewModel::primaryText() const
{
    if (m_step == 3)
        return QStringLiteral("Try It Now");
    if (m_step == 2 && !trusted())
        return QStringLiteral("Check Again");
    return QStringLiteral("Continue");
}

void OnboardingViewModel::back()
{
    if (m_step >= 1)
        setStep(m_step - 1);
}

void OnboardingViewModel::skip()
{
    // The check covers a call that arrives after the button has gone, for instance when a shortcut
    // was set on step 1 in the meantime.
    if (!skipText().isEmpty())
        setStep(m_step + 1);
}

void OnboardingViewModel::primary()
{
    if (m_step == 3) {
        finishOnboarding();
    } else if (m_step == 2 && !trusted()) {
        // Nothing to grant here: ask the desktop layer again and stay.
        m_access.refresh();
    } else {
        setStep(m_step + 1);
    }
}

void OnboardingViewModel::setLevelIndex(int index)
{
    const auto &table = levelTable();
    // An index outside the table, such as -1 for no selection, leaves the level alone. No changed
    // is emitted here: it follows from Preferences::levelChanged, connected in the constructor.
    if (index >= 0 && index < table.size())
        m_prefs.setLevel(table.at(index).first);
}

void OnboardingViewModel::setNativeIndex(int index)
{
    if (const auto language = NativeLanguageOptions::at(index))
        m_prefs.setNativeLanguage(*language);
}

void OnboardingViewModel::chooseExplain(bool native)
{
    m_prefs.chooseExplainIn(native ? ExplainLanguage::native : ExplainLanguage::en);
}

void OnboardingViewModel::useSuggestion()
{
    // Refused when another application holds it: the recorder shows why.
    if (m_recorder->store(suggestedCheckShortcut))
        setHasShortcut(true);
}

// The system's state is read only in the constructor; from then on m_loginOn follows the switch.
// Setting the value it already has returns early, so a view that writes the property's value back
// causes no second change to the login item.
void OnboardingViewModel::setLoginOn(bool on)
{
    if (m_loginOn == on)
        return;
    m_loginOn = on;
    // A refused change writes its console line; the switch stays where the user put it.
    LaunchAtLogin::setLaunchAtLogin(on, m_loginItem);
    Q_EMIT changed();
}

bool OnboardingViewModel::handleKey(int key, int modifiers)
{
    // The recorder comes first so that Return pressed while recording reaches it and doesn't move
    // the window to the next step.
    if (m_step == 1 && m_recorder->recording())
        return m_recorder->handleKey(key, modifiers);
    // Enter on the numeric keypad arrives with KeypadModifier, which is masked out so that it
    // counts as a plain key. Ctrl+Return keeps its modifier, fails the test and is left to others.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter)
        && (Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier) == Qt::NoModifier) {
        primary();
        return true;
    }
    return false;
}

// Runs on each timer tick and from the shortcutChanged handler; setHasShortcut() drops the answer
// when nothing changed.
void OnboardingViewModel::pollShortcut()
{
    setHasShortcut(m_shortcuts.shortcut(ShortcutName::checkText).has_value());
}

// The order matters. The done flag is saved and the consent flag read while this object surely
// exists; after closeOnboarding runs, only the two locals are used. A member read after that point
// could touch a destroyed object.
void OnboardingViewModel::finishOnboarding()
{
    m_prefs.setOnboardingDone(true);
    const bool consentAsked = m_prefs.aiConsentAsked();
    // Closing may destroy this object with its window: work from a copy.
    const FirstRunRoutes routes = m_routes;
    FirstRunRoutes::run(routes.closeOnboarding);
    FirstRunRoutes::run(consentAsked ? routes.checkText : routes.openConsent);
}

// Asking for the current step returns before the recorder is touched, so a recording in progress
// goes on and no signal is sent. Steps past either end are clamped: 4 becomes 3.
void OnboardingViewModel::setStep(int step)
{
    step = std::clamp(step, 0, stepCount() - 1);
    if (step == m_step)
        return;
    // A recording left behind on another step would keep the program's shortcuts let go.
    m_recorder->cancel();
    m_step = step;
    Q_EMIT changed();
}

// Emits only on a real change; otherwise the poll would make the view read every property again
// once a second.
void OnboardingViewModel::setHasShortcut(bool value)
{
    if (m_hasShortcut == value)
        return;
    m_hasShortcut = value;
    Q_EMIT changed();
}
