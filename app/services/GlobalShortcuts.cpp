/*
 * Ties named shortcuts to system-wide key grabs. update() is where the rules meet: it compares the
 * stored combination, the handler and the disabled set with m_live, then grabs or releases to
 * match; setShortcut(), onKeyDown() and enable() call it after changing one of these. m_live
 * records the grabs that succeeded, and a key press travels from the grabber through keyPressed()
 * and m_live to the handler.
 */
#include "app/services/GlobalShortcuts.h"

#include "app/platform/HotkeyGrabber.h"

#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcShortcuts, "ai.tessolt.fexlo.shortcuts")

QList<GlobalShortcuts::Name> GlobalShortcuts::standardNames()
{
    return {{ShortcutName::checkText, std::nullopt},
            {ShortcutName::translateText, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D)}};
}

GlobalShortcuts::GlobalShortcuts(HotkeyGrabber &grabber, QSettings &settings, QList<Name> names, QObject *parent)
    : QObject(parent)
    , m_grabber(grabber)
    , m_settings(settings)
    , m_names(std::move(names))
{
    connect(&m_grabber, &HotkeyGrabber::pressed, this, &GlobalShortcuts::keyPressed);
}

GlobalShortcuts::~GlobalShortcuts()
{
    // keys() returns a copy, which matters because release() erases from m_live.
    for (const QString &name : m_live.keys())
        release(name);
}

QString GlobalShortcuts::settingsKey(const QString &name)
{
    return QStringLiteral("globalShortcuts/") + name;
}

std::optional<QKeyCombination> GlobalShortcuts::shortcut(const QString &name) const
{
    const auto known = std::find_if(m_names.cbegin(), m_names.cend(), [&](const Name &n) { return n.name == name; });
    if (known == m_names.cend())
        return std::nullopt;
    const QVariant stored = m_settings.value(settingsKey(name));
    // No stored value means the user never chose, so the initial one applies; a stored empty text
    // means removed and falls out below with a count of 0.
    if (!stored.isValid())
        return known->initial;
    const QKeySequence sequence = QKeySequence::fromString(stored.toString(), QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return std::nullopt;
    return sequence[0];
}

void GlobalShortcuts::setShortcut(const QString &name, std::optional<QKeyCombination> combination)
{
    // An unchanged value is still written once when the key is missing, which pins the initial
    // combination as the user's own choice.
    if (shortcut(name) == combination && m_settings.contains(settingsKey(name)))
        return;
    release(name);
    m_settings.setValue(settingsKey(name),
                        combination ? QKeySequence(*combination).toString(QKeySequence::PortableText) : QString());
    update(name);
    Q_EMIT shortcutChanged(name);
}

void GlobalShortcuts::onKeyDown(const QString &name, std::function<void()> handler)
{
    m_handlers.insert(name, std::move(handler));
    update(name);
}

void GlobalShortcuts::disable(const QStringList &names)
{
    for (const QString &name : names) {
        m_disabled.insert(name);
        release(name);
    }
}

void GlobalShortcuts::enable(const QStringList &names)
{
    for (const QString &name : names) {
        m_disabled.remove(name);
        update(name);
    }
}

bool GlobalShortcuts::isRegistered(const QString &name) const
{
    return m_live.contains(name);
}

QKeySequence GlobalShortcuts::menuShortcut(const QString &name) const
{
    const auto combination = shortcut(name);
    return combination ? QKeySequence(*combination) : QKeySequence();
}

void GlobalShortcuts::release(const QString &name)
{
    if (const auto it = m_live.constFind(name); it != m_live.constEnd()) {
        // Ungrabbed first, because the combination is read from the entry that is then erased.
        m_grabber.ungrab(*it);
        m_live.erase(it);
    }
}

void GlobalShortcuts::update(const QString &name)
{
    const auto combination = shortcut(name);
    if (m_disabled.contains(name) || !m_handlers.contains(name) || !combination) {
        release(name);
        return;
    }
    // value() gives a default combination for an absent name, so contains() is needed to tell a
    // real match.
    if (m_live.value(name) == *combination && m_live.contains(name))
        return;
    release(name);
    if (m_grabber.grab(*combination)) {
        m_live.insert(name, *combination);
    } else {
        qCWarning(lcShortcuts).noquote() << "the shortcut" << QKeySequence(*combination).toString() << "for" << name
                                         << "is taken by another application; it stays unregistered";
    }
}

void GlobalShortcuts::keyPressed(QKeyCombination combination)
{
    for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it) {
        if (*it == combination) {
            // The handler is a copy and the loop ends after it, so it may change shortcuts and
            // m_live without upsetting the iteration.
            if (const auto handler = m_handlers.value(it.key()))
                handler();
            return;
        }
    }
}
