/*
 * Copies the clipboard and the primary selection between Qt's mime data and ClipboardSnapshot
 * values. The public methods pick a mode and hand over to snapshotOf and restoreTo, which do the
 * work for both selections. Reads ask readable() first, so a silent owner yields an empty result,
 * while writes go straight to Qt. The change counter is raised by Qt's signal and not by the write
 * methods.
 */
#include "app/platform/QtClipboard.h"

#include "app/platform/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QtClipboard::QtClipboard(OwnerAnswers ownerAnswers, QObject *parent)
    : QObject(parent)
    , m_ownerAnswers(std::move(ownerAnswers))
{
    // The primary selection also reports its changes here; counting them would raise the counter
    // though the clipboard stayed as it was.
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++m_changes;
    });
}

bool QtClipboard::isProtocolFormat(const QString &format)
{
    static const QStringList protocol{QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                      QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS"),
                                      QStringLiteral("application/x-qt-image")};
    return protocol.contains(format);
}

ClipboardSnapshot QtClipboard::snapshot()
{
    return snapshotOf(QClipboard::Clipboard);
}

ClipboardSnapshot QtClipboard::primarySnapshot()
{
    return snapshotOf(QClipboard::Selection);
}

ClipboardSnapshot QtClipboard::snapshotOf(QClipboard::Mode mode) const
{
    ClipboardSnapshot snapshot;
    // Asked before any call that may have to fetch from the owner. A silent owner and an empty
    // clipboard both give an empty snapshot.
    if (!readable(mode))
        return snapshot;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(mode);
    if (!data)
        return snapshot;
    for (const QString &format : data->formats()) {
        if (isProtocolFormat(format))
            continue;
        // The bytes are fetched now, because the owner may be gone or changed by the time the
        // snapshot is restored.
        snapshot.formats.append({format, data->data(format)});
    }
    return snapshot;
}

void QtClipboard::restore(const ClipboardSnapshot &snapshot)
{
    restoreTo(snapshot, QClipboard::Clipboard);
}

void QtClipboard::restorePrimary(const ClipboardSnapshot &snapshot)
{
    restoreTo(snapshot, QClipboard::Selection);
}

void QtClipboard::restoreTo(const ClipboardSnapshot &snapshot, QClipboard::Mode mode)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (snapshot.isEmpty()) {
        clipboard->clear(mode);
        return;
    }
    auto *data = new QMimeData;
    for (const auto &[format, bytes] : snapshot.formats)
        data->setData(format, bytes);
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    clipboard->setMimeData(data, mode);
}

void QtClipboard::setPrimaryText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}

void QtClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

std::optional<QString> QtClipboard::text()
{
    if (!readable(QClipboard::Clipboard))
        return std::nullopt;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return std::nullopt;
    return ClipboardText::of(*data);
}
