/*
 * Converts key presses into Qt key combinations and those into text. `fromKeyEvent` reduces a
 * press to a form that can be compared and stored, `keycaps` names its parts, and `display` joins
 * them. `isModifierKey` tells a caller whether a press is still incomplete. The functions keep no
 * state.
 */
#include "app/windows/ShortcutText.h"

#include <QKeySequence>

namespace ShortcutText {

QStringList keycaps(QKeyCombination combination)
{
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QStringList caps;
    // Qt calls the Super key Meta on this desktop.
    if (modifiers & Qt::ControlModifier)
        caps << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier)
        caps << QStringLiteral("Alt");
    if (modifiers & Qt::ShiftModifier)
        caps << QStringLiteral("Shift");
    if (modifiers & Qt::MetaModifier)
        caps << QStringLiteral("Super");
    const Qt::Key key = combination.key();
    // An element is added even without a key, so the list is never empty and its last element is
    // the key's place.
    if (key == Qt::Key_unknown || key == Qt::Key(0))
        caps << QString();
    else
        caps << QKeySequence(key).toString(QKeySequence::PortableText);
    return caps;
}

QString display(QKeyCombination combination)
{
    QStringList caps = keycaps(combination);
    // Drops the empty place of a missing key: Ctrl and Alt alone give "Ctrl+Alt", not "Ctrl+Alt+".
    if (caps.last().isEmpty())
        caps.removeLast();
    return caps.join(u'+');
}

QKeyCombination fromKeyEvent(int key, int modifiers)
{
    // Without the mask, Ctrl+5 from the keypad would carry the keypad flag and not equal the
    // Ctrl+5 of the main row.
    const auto kept = Qt::KeyboardModifiers(modifiers)
        & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    // A Tab pressed with Shift arrives as Backtab.
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    // Shift is kept, so Shift with Backtab becomes Shift+Tab.
    return QKeyCombination(kept, Qt::Key(key));
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
    // A press without a usable key is treated like a modifier, so a recorder waits instead of
    // storing a combination that has no key.
    case Qt::Key_unknown:
    case 0:
        return true;
    default:
        return false;
    }
}

} // namespace ShortcutText
