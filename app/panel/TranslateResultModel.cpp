/*
 * Holds the last state handed to setState() and derives from it what the middle of the panel
 * shows. One changed() signal covers all the derived properties. Most answer fields follow
 * m_result alone, whatever the phase is; only hasResult() also asks for done, so a view has to
 * test it before showing them.
 */
#include "app/panel/TranslateResultModel.h"

#include <QVariantMap>

TranslateResultModel::TranslateResultModel(QObject *parent)
    : QObject(parent)
{
}

void TranslateResultModel::setState(const QString &phase, const QString &failure,
                                    const std::optional<TranslateResult> &result, NativeLanguage language)
{
    // The panel calls this on every refresh, including each edit of the field, so an equal state
    // must not make the view read everything again.
    if (m_phase == phase && m_failure == failure && m_result == result && m_language == language)
        return;
    m_phase = phase;
    m_failure = failure;
    m_result = result;
    m_language = language;
    Q_EMIT changed();
}

QString TranslateResultModel::toneLabel() const
{
    return m_result ? m_result->toneLabel().value_or(QString()) : QString();
}

QString TranslateResultModel::toneAccessibleName() const
{
    const QString label = toneLabel();
    return label.isEmpty() ? QString() : QStringLiteral("Tone: ") + label;
}

QVariantList TranslateResultModel::idioms() const
{
    QVariantList list;
    if (!m_result)
        return list;
    for (const TranslateResult::Idiom &idiom : m_result->idioms)
        list.append(QVariantMap{{QStringLiteral("phrase"), idiom.phrase}, {QStringLiteral("meaning"), idiom.meaning}});
    return list;
}

QString TranslateResultModel::idiomsHeading() const
{
    return idiomsHeadingFor(m_result ? m_result->idioms.size() : 0);
}

QString TranslateResultModel::idiomsHeadingFor(qsizetype count)
{
    if (count <= 0)
        return {};
    return count == 1 ? QStringLiteral("Idiom") : QStringLiteral("Idioms");
}

TranslateResultModel::Header TranslateResultModel::header() const
{
    // Without an answer both name and country stay empty; the user's language steps in only for an
    // answer whose target is missing or unknown.
    return m_result ? headerFor(m_result->targetLang(), m_language) : Header{};
}

TranslateResultModel::Header TranslateResultModel::headerFor(const std::optional<QString> &targetLang,
                                                             NativeLanguage fallback)
{
    const QString code = targetLang.value_or(QString());
    // A case-sensitive prefix test, so "en", "en-US" and "en-GB" all count as English.
    if (code.startsWith(QLatin1String("en")))
        return {QStringLiteral("English"), NativeLanguage::englishCountry()};
    // A code that is not recognised gives no value here, and the fallback language supplies both
    // name and country.
    const NativeLanguage language = NativeLanguage::fromRawValue(code).value_or(fallback);
    return {language.nativeName(), language.country()};
}
