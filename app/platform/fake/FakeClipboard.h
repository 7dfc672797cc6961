/*
 * Keeps the clipboard and the primary selection as two separate snapshots that a test can set and
 * inspect directly. Clipboard writes made through the methods replace the content and raise the
 * counter by one; writes to the primary selection leave the counter alone.
 */
#pragma once

#include "app/platform/Clipboard.h"

// An in-memory clipboard whose counter rises on every write, like the desktop's.
class FakeClipboard final : public Clipboard
{
public:
    ClipboardSnapshot content;
    qint64 changes = 0;
    int snapshots = 0;

    // Another application writes to the clipboard.
    void writeFromElsewhere(const ClipboardSnapshot &snapshot)
    {
        content = snapshot;
        ++changes;
    }

    ClipboardSnapshot snapshot() override
    {
        ++snapshots;
        return content;
    }
    void restore(const ClipboardSnapshot &snapshot) override
    {
        content = snapshot;
        ++changes;
    }
    void setText(const QString &text) override
    {
        // The text becomes the sole format, replacing whatever was there, and text() decodes the
        // same UTF-8 bytes back.
        content = ClipboardSnapshot{{{QStringLiteral("text/plain"), text.toUtf8()}}};
        ++changes;
    }
    std::optional<QString> text() override
    {
        for (const auto &[format, bytes] : content.formats) {
            // Only the exact name matches: content holding just "text/html" gives nothing.
            if (format == QLatin1String("text/plain"))
                return QString::fromUtf8(bytes);
        }
        return std::nullopt;
    }
    qint64 changeCount() const override { return changes; }

    ClipboardSnapshot primary;
    ClipboardSnapshot primarySnapshot() override { return primary; }
    void restorePrimary(const ClipboardSnapshot &snapshot) override { primary = snapshot; }
    void setPrimaryText(const QString &text) override
    {
        primary = ClipboardSnapshot{{{QStringLiteral("text/plain"), text.toUtf8()}}};
    }
};
