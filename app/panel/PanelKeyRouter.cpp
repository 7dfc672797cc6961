#include "app/panel/PanelKeyRouter.h"

PanelKeyContext PanelKeyContext::of(const PanelRunState &state, bool editorFocused)
{
    PanelKeyContext context;
    context.phase = state.phase;
    context.retrying = state.retrying;
    context.actionsOpen = state.showActions && state.phase == PanelPhase::done;
    context.feedbackOpen = state.showFeedback && state.phase == PanelPhase::done;
    context.editorFocused = editorFocused;
    context.inputEmpty = state.input.isEmpty();
    context.hadSelection = state.source && state.source->hadSelection;
    return context;
}

namespace {

using Command = PanelKeyCommand;

// The keys of a shown result, while no overlay is open and the user is not rewriting.
Command resultKey(const PanelKeyContext &c, int key, Qt::KeyboardModifiers mods)
{
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Return:
        if (mods == Qt::NoModifier)
            return Command::copy;
        if (ctrl)
            return c.hadSelection ? Command::replace : Command::copyAndClose;
        if (mods == Qt::AltModifier)
            return c.hadSelection ? Command::replace : Command::none;
        return Command::none;
    case Qt::Key_C:
        return ctrl ? Command::copy : Command::none;
    case Qt::Key_R:
        return ctrl ? Command::retry : Command::none;
    case Qt::Key_P:
        return ctrl ? Command::listen : Command::none;
    case Qt::Key_T:
        return ctrl ? Command::switchExplainIn : Command::none;
    case Qt::Key_K:
        return ctrl ? Command::toggleActions : ctrlShift ? Command::markKnown : Command::none;
    case Qt::Key_S:
        return ctrl ? Command::saveToDrill : Command::none;
    case Qt::Key_E:
        return ctrl ? Command::toggleExplainMore : Command::none;
    case Qt::Key_1:
        return ctrl ? Command::pickFirst : ctrlShift ? Command::feedback : Command::none;
    case Qt::Key_2:
        return ctrl ? Command::pickSecond : Command::none;
    case Qt::Key_Exclam:
        // "!" is Shift+1 on most layouts: with or without the Shift it asks for feedback.
        return ctrl || ctrlShift ? Command::feedback : Command::none;
    default:
        return Command::none;
    }
}

} // namespace

PanelKeyCommand PanelKeyRouter::route(const PanelKeyContext &c, int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's Enter is Return; where a key sits on the keyboard does not matter.
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const bool plain = modifiers == Qt::NoModifier;

    if (key == Qt::Key_Escape) {
        if (!plain)
            return Command::none;
        if (c.phase == PanelPhase::done && c.retrying)
            return Command::leaveRetry;
        if (c.phase == PanelPhase::streaming || (c.phase == PanelPhase::reading && c.inputEmpty))
            return Command::cancel;
        return Command::escape;
    }

    switch (c.phase) {
    case PanelPhase::input:
    case PanelPhase::failed:
        if (key == Qt::Key_Return && plain)
            return c.editorFocused ? Command::submit : Command::go;
        return Command::none;
    case PanelPhase::reading:
        if (key == Qt::Key_Return && plain) {
            if (c.editorFocused)
                return Command::submit;
            return c.inputEmpty ? Command::none : Command::go;
        }
        if (key == Qt::Key_Return && modifiers == Qt::ControlModifier)
            return Command::finishWhenReady;
        return Command::none;
    case PanelPhase::streaming:
        if (key == Qt::Key_Return && modifiers == Qt::ControlModifier)
            return Command::finishWhenReady;
        return Command::none;
    case PanelPhase::done:
        break;
    }

    if (c.retrying) {
        if (key == Qt::Key_Return && (plain || modifiers == Qt::ControlModifier))
            return Command::checkRetry;
        return Command::none;
    }
    // An open overlay takes its own keys.
    if (c.actionsOpen || c.feedbackOpen)
        return Command::none;
    return resultKey(c, key, modifiers);
}
