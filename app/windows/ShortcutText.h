#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringList>

// How a global shortcut is written for people on this desktop: the modifier names in a
// fixed order ("Ctrl", "Alt", "Shift", "Super"), then the key's name.
namespace ShortcutText {

// One element per key cap: every modifier in order, then the key's name as one element
// (empty when the combination has no key).
QStringList keycaps(QKeyCombination combination);
// The caps joined with "+": "Ctrl+Alt+Y".
QString display(QKeyCombination combination);
// The combination a key press stands for: keypad and layout-group flags dropped.
QKeyCombination fromKeyEvent(int key, int modifiers);
// A press of Ctrl, Alt, Shift, Super or a lock key on its own.
bool isModifierKey(int key);

} // namespace ShortcutText
