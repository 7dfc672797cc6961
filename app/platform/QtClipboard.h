#pragma once

#include "app/platform/Clipboard.h"

#include <QClipboard>
#include <QObject>

// The desktop clipboard through QClipboard. On X11 Qt follows every owner change
// through XFixes and reports it as `changed`, also synchronously for our own writes, so
// counting those signals gives the change counter.
class QtClipboard final : public QObject, public Clipboard
{
    Q_OBJECT

public:
    explicit QtClipboard(QObject *parent = nullptr);

    ClipboardSnapshot snapshot() override;
    void restore(const ClipboardSnapshot &snapshot) override;
    void setText(const QString &text) override;
    std::optional<QString> text() override;
    qint64 changeCount() const override { return m_changes; }
    ClipboardSnapshot primarySnapshot() override;
    void restorePrimary(const ClipboardSnapshot &snapshot) override;
    void setPrimaryText(const QString &text) override;

    // Formats that only describe the selection protocol, or that Qt makes up itself;
    // putting them back would advertise duplicates and empty image targets.
    static bool isProtocolFormat(const QString &format);

private:
    static ClipboardSnapshot snapshotOf(QClipboard::Mode mode);
    static void restoreTo(const ClipboardSnapshot &snapshot, QClipboard::Mode mode);

    qint64 m_changes = 0;
};
