#pragma once

#include "core/text/NativeLanguage.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The rows of the native-language picker: every language in its fixed order, each as its
// English name, " · " and its native name, with the country of its flag.
class NativeLanguageOptions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // One map per language: code, title, country.
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)

public:
    using QObject::QObject;

    static QString title(NativeLanguage language);
    static QVariantList rows();
    // The row of a language, and the language of a row (nothing outside 0…13).
    static int indexOf(NativeLanguage language);
    static std::optional<NativeLanguage> at(int index);
};
