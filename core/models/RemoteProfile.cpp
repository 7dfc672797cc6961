/*
 * Reads and writes the profile as nested JSON, with each nested type handling its own object.
 * Reading is strict at every level: one bad total or category throws DecodingError and no partial
 * profile is returned. The order of the categories is kept in both directions.
 */
#include "core/models/RemoteProfile.h"

#include "core/models/Json.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

RemoteProfile::Totals::Totals(qint64 mistakes, qint64 occurrences, qint64 dueNow, qint64 mastered)
    : mistakes(mistakes)
    , occurrences(occurrences)
    , dueNow(dueNow)
    , mastered(mastered)
{
}

QJsonObject RemoteProfile::Totals::toJson() const
{
    return QJsonObject{{u"mistakes"_s, mistakes},
                       {u"occurrences"_s, occurrences},
                       {u"due_now"_s, dueNow},
                       {u"mastered"_s, mastered}};
}

RemoteProfile::Totals RemoteProfile::Totals::fromJson(const QJsonObject &json)
{
    // All four counts must be whole numbers, so a missing one or a value such as 2.5 throws
    // instead of becoming 0.
    return Totals(Json::requireInteger(json, "mistakes"_L1), Json::requireInteger(json, "occurrences"_L1),
                  Json::requireInteger(json, "due_now"_L1), Json::requireInteger(json, "mastered"_L1));
}

RemoteProfile::Category::Category(QString category, qint64 count)
    : category(std::move(category))
    , count(count)
{
}

QJsonObject RemoteProfile::Category::toJson() const
{
    return QJsonObject{{u"category"_s, category}, {u"count"_s, count}};
}

RemoteProfile::Category RemoteProfile::Category::fromJson(const QJsonObject &json)
{
    return Category(Json::requireString(json, "category"_L1), Json::requireInteger(json, "count"_L1));
}

RemoteProfile::RemoteProfile(Totals totals, QList<Category> topCategories)
    : totals(totals)
    , topCategories(std::move(topCategories))
{
}

QJsonObject RemoteProfile::toJson() const
{
    QJsonArray categories;
    // Appending in list order keeps the ranking the service sent.
    for (const Category &category : topCategories)
        categories.append(category.toJson());
    return QJsonObject{{u"totals"_s, totals.toJson()}, {u"top_categories"_s, categories}};
}

RemoteProfile RemoteProfile::fromJson(const QJsonObject &json)
{
    Totals totals = Totals::fromJson(Json::requireObject(json, "totals"_L1));
    QList<Category> categories;
    for (const QJsonValue &element : Json::requireArray(json, "top_categories"_L1)) {
        // Checked here because toObject() on another type gives an empty object, and the error
        // would then blame a missing "category" key instead of the list element.
        if (!element.isObject())
            throw DecodingError(u"Expected an object in \"top_categories\"."_s);
        categories.append(Category::fromJson(element.toObject()));
    }
    // An empty "top_categories" array is valid and gives an empty list; only a missing or wrongly
    // typed one throws.
    return RemoteProfile(totals, std::move(categories));
}
