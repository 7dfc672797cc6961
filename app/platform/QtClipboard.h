#pragma once

#include "app/platform/Clipboard.h"

#include <QClipboard>
#include <QObject>

#include <functional>

// The desktop clipboard through QClipboard. On X11 Qt follows every owner change
// through XFixes and reports it as `changed`, also synchronously for our own writes, so
// counting those signals gives the change counter.
class QtClipboard final : public QObject, public Clipboard
{
    Q_OBJECT

public:
    // Whether the owner of a selection answers in good time; a read of one that does
    // not finds nothing instead of waiting for it.
    using OwnerAnswers = std::function<bool(QClipboard::Mode)>;

    explicit QtClipboard(OwnerAnswers ownerAnswers = {}, QObject *parent = nullptr);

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
    ClipboardSnapshot snapshotOf(QClipboard::Mode mode) const;
    bool readable(QClipboard::Mode mode) const { return !m_ownerAnswers || m_ownerAnswers(mode); }
    static void restoreTo(const ClipboardSnapshot &snapshot, QClipboard::Mode mode);

    OwnerAnswers m_ownerAnswers;
    qint64 m_changes = 0;
};
