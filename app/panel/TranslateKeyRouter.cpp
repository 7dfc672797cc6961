/*
 * Maps one key press to one command from the phase, the focus and the modifiers, keeping no state
 * of its own. The tests run in order and the first match decides, so Return in the field is
 * settled before the phase is looked at.
 */
#include "app/panel/TranslateKeyRouter.h"

#include <QString>

TranslateKeyCommand TranslateKeyRouter::route(const QString &phase, bool fieldFocused, int key,
                                              Qt::KeyboardModifiers modifiers)
{
    using Command = TranslateKeyCommand;
    // The keypad's Enter is Return.
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const bool plain = modifiers == Qt::NoModifier;
    const bool done = phase == QLatin1String("done");

    if (key == Qt::Key_Escape)
        return plain ? Command::close : Command::none;
    if (key == Qt::Key_Tab)
        return plain && fieldFocused ? Command::toFix : Command::none;
    if (key != Qt::Key_Return)
        return Command::none;
    // An exact match: Ctrl+Shift+Return fails here and at the plain test below, and gives none.
    if (modifiers == Qt::ControlModifier)
        return done ? Command::copyAndClose : Command::none;
    if (!plain)
        return Command::none;
    if (fieldFocused)
        return Command::submit;
    if (done)
        return Command::copy;
    if (phase == QLatin1String("idle") || phase == QLatin1String("failed"))
        return Command::translate;
    return Command::none;
}
