/*
 * Holds one explained mistake and carries it to and from its local JSON form. The writer and the
 * strict reader share the same five keys, so a rename has to be made in both. Empty strings pass
 * through; a missing key makes reading fail.
 */
#include "core/models/Mistake.h"

#include "core/models/Json.h"
#include "core/text/Unicode.h"

namespace {

// `preferred` unless it is empty, else `other` (a text of spaces counts as not empty).
QString preferring(const QString &preferred, const QString &other)
{
    return preferred.isEmpty() ? other : preferred;
}

} // namespace

Mistake::Mistake(QString wrong, QString fix, QString category, QString explanationTR, QString explanationEN)
    : wrong(std::move(wrong))
    , fix(std::move(fix))
    , category(std::move(category))
    , explanationTR(std::move(explanationTR))
    , explanationEN(std::move(explanationEN))
{
}

// Only the order of preference depends on the language: with an empty explanationTR and
// explanationEN "Use an", native gives "Use an". When both are empty the result is empty.
QString Mistake::explanation(ExplainLanguage language) const
{
    return language == ExplainLanguage::native ? preferring(explanationTR, explanationEN)
                                               : preferring(explanationEN, explanationTR);
}

QJsonObject Mistake::toJson() const
{
    return QJsonObject{
        {QStringLiteral("wrong"), wrong},
        {QStringLiteral("fix"), fix},
        {QStringLiteral("category"), category},
        {QStringLiteral("explanationTR"), explanationTR},
        {QStringLiteral("explanationEN"), explanationEN},
    };
}

Mistake Mistake::fromJson(const QJsonObject &json)
{
    return Mistake(Json::requireString(json, QLatin1StringView("wrong")),
                   Json::requireString(json, QLatin1StringView("fix")),
                   Json::requireString(json, QLatin1StringView("category")),
                   Json::requireString(json, QLatin1StringView("explanationTR")),
                   Json::requireString(json, QLatin1StringView("explanationEN")));
}

// Texts are compared through Unicode::equal, not QString's own ==, so all five fields follow that
// one rule of equality.
bool operator==(const Mistake &a, const Mistake &b)
{
    return Unicode::equal(a.wrong, b.wrong) && Unicode::equal(a.fix, b.fix)
        && Unicode::equal(a.category, b.category) && Unicode::equal(a.explanationTR, b.explanationTR)
        && Unicode::equal(a.explanationEN, b.explanationEN);
}
