#pragma once

#include <Qt>

// What a key press in the translate panel asks for.
enum class TranslateKeyCommand {
    none,         // not the panel's: the focused control gets the key
    submit,       // Return in the translate field: copy a shown answer, else translate
    translate,    // the Translate chip, the default action (Return outside the field)
    copy,         // the Copy chip's key
    copyAndClose, // Ctrl+Return on a shown answer
    toFix,        // Tab in the field: back to fix mode with the text
    close,        // Escape
};

// The translate layout's keys: the panel window hands every key press to this router
// while the panel shows translate mode (PanelKeyRouter decides in fix mode). One key
// press gives one command, so Return never runs both the field's submit and the
// default chip: one press sends at most one request.
namespace TranslateKeyRouter {

// `phase` is the translate session's: "idle", "loading", "done" or "failed".
TranslateKeyCommand route(const QString &phase, bool fieldFocused, int key, Qt::KeyboardModifiers modifiers);

} // namespace TranslateKeyRouter
