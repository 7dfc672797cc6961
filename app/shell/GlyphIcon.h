#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// Icons for widgets (the tray and its menu) drawn from the icon font by glyph name.
namespace GlyphIcon {

// The glyph in `color` on a transparent square of `size` pixels (and twice that for
// dense screens); an empty icon for a name without a glyph.
QIcon make(const QString &name, int size, const QColor &color);
// A filled circle of `diameter` pixels, centred in a square of `size`.
QIcon dot(const QColor &color, int diameter, int size);

} // namespace GlyphIcon
