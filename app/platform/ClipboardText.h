#pragma once

#include <QString>

#include <optional>

class QMimeData;

// The plain text of a clipboard or selection offer, or nothing when it offers none.
//
// An X client may offer the same text under several targets that differ in more than
// their encoding: GTK gives text/plain;charset=utf-8 (and text/plain) CRLF line breaks,
// while UTF8_STRING carries the text as it stands in the application.
// QMimeData::text() reads text/plain;charset=utf-8 first; Qt's "text/plain" format is
// UTF8_STRING where the owner offers it (then STRING, TEXT, and only then the target of
// that name). That one is read first, so that a selected line break goes back into the
// application as it was.
namespace ClipboardText {

std::optional<QString> of(const QMimeData &data);

} // namespace ClipboardText
