#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// The application's ordinary windows; one window per kind at most.
enum class WindowKind { drill, profile, onboarding, settings, consent };

namespace WindowKinds {

const QList<WindowKind> &all();
// The raw value: the kind's name, also the window's identifier.
QString rawValue(WindowKind kind);
// Exactly one of the raw values (case-sensitive), else nothing.
std::optional<WindowKind> fromRawValue(const QString &raw);
QString title(WindowKind kind);

// How the window is framed.
struct Style
{
    bool minimizable = false;
    bool resizable = false;
    // Fixed content size, or the starting size of a resizable window.
    QSize size;
    QSize minimumSize;
    // The name its frame is remembered under; empty for a window that opens centred.
    QString autosaveName;
};
Style style(WindowKind kind);

} // namespace WindowKinds
