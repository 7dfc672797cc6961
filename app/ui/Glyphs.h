#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

// Every icon is drawn by name. A name maps to a glyph of the Material Design icon font
// (Debian's fonts-material-design-icons-iconfont, Apache-2.0). "Icon…" names are the
// application's own icons; the others are symbol names the views use.
class Glyphs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    // Where Debian installs the icon font.
    static constexpr const char *fontFile =
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

    explicit Glyphs(QObject *parent); // QML takes the shared one from create()
    static Glyphs *create(QQmlEngine *, QJSEngine *);

    // The icon font's code point for `name`; nothing for an unknown name.
    static std::optional<char32_t> codepoint(const QString &name);
    // Every name that resolves.
    static QStringList names();

    // The text to draw for `name` in the icon font; empty for an unknown name.
    Q_INVOKABLE static QString text(const QString &name);
    // The icon font's family, loaded from the font file once.
    static QString fontFamily();
};
