#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Every format the clipboard offered, with its bytes, in the order offered.
struct ClipboardSnapshot
{
    QList<std::pair<QString, QByteArray>> formats;
    bool isEmpty() const { return formats.isEmpty(); }
    friend bool operator==(const ClipboardSnapshot &, const ClipboardSnapshot &) = default;
};

// The desktop's clipboard, with a counter that rises on every change of its content.
class Clipboard
{
public:
    virtual ~Clipboard();

    virtual ClipboardSnapshot snapshot() = 0;
    // Puts a snapshot back; an empty one leaves the clipboard empty.
    virtual void restore(const ClipboardSnapshot &snapshot) = 0;
    // Replaces the content with one plain text.
    virtual void setText(const QString &text) = 0;
    // The plain-text content, or nothing when the clipboard holds no text.
    virtual std::optional<QString> text() = 0;
    virtual qint64 changeCount() const = 0;

    // The PRIMARY selection (what is selected anywhere), for pasting into the terminals
    // that paste it: its content, put back, and replaced with one plain text.
    virtual ClipboardSnapshot primarySnapshot() = 0;
    virtual void restorePrimary(const ClipboardSnapshot &snapshot) = 0;
    virtual void setPrimaryText(const QString &text) = 0;
};
