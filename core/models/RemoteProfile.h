/*
 * Describes the profile as one set of totals plus a list of counted categories, each part able to
 * convert itself to and from JSON. The outer type delegates to the nested ones, so a change of
 * keys stays within the part concerned.
 */
#pragma once

#include "core/FexloCoreExport.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The service's summary of the user's mistakes.
struct FEXLOCORE_EXPORT RemoteProfile
{
    struct FEXLOCORE_EXPORT Totals
    {
        qint64 mistakes = 0;
        qint64 occurrences = 0;
        qint64 dueNow = 0;
        qint64 mastered = 0;

        Totals(qint64 mistakes, qint64 occurrences, qint64 dueNow, qint64 mastered);
        QJsonObject toJson() const;
        static Totals fromJson(const QJsonObject &json);
        friend bool operator==(const Totals &, const Totals &) = default;
    };

    struct FEXLOCORE_EXPORT Category
    {
        QString category;
        qint64 count = 0;

        Category(QString category, qint64 count);
        QJsonObject toJson() const;
        static Category fromJson(const QJsonObject &json);
        friend bool operator==(const Category &, const Category &) = default;
    };

    Totals totals;
    // In the service's order.
    QList<Category> topCategories;

    RemoteProfile(Totals totals, QList<Category> topCategories);

    QJsonObject toJson() const;
    // Strict: throws DecodingError.
    static RemoteProfile fromJson(const QJsonObject &json);

    // Compares member by member, and the list by position: the same categories in another order
    // make two profiles unequal.
    friend bool operator==(const RemoteProfile &, const RemoteProfile &) = default;
};
