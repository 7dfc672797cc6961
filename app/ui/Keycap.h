#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Rules of one keycap: a cap whose key name is longer than one character gets side padding.
class Keycap : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Counted in user-perceived characters, not bytes or UTF-16 units.
    Q_INVOKABLE static bool padded(const QString &key);
};
