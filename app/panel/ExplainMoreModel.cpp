/*
 * Turns the result held by a ResultViewModel into labelled text rows. The model keeps no copy of
 * the data: it passes the result's changed signal on as its own, and rowList() builds the rows
 * afresh at each read. shown() gates that read, while rows() works from its arguments alone and
 * needs no model.
 */
#include "app/panel/ExplainMoreModel.h"

#include "core/text/RuleCatalog.h"

#include <QVariantMap>

ExplainMoreModel::ExplainMoreModel(QObject *parent)
    : QObject(parent)
{
}

void ExplainMoreModel::setResult(ResultViewModel *result)
{
    if (m_result == result)
        return;
    // The old connection goes first, or a replaced result would still make this model emit
    // changed. If the old result was destroyed, the QPointer is null and Qt has already dropped
    // the connection.
    if (m_result)
        disconnect(m_result, nullptr, this, nullptr);
    m_result = result;
    if (m_result)
        connect(m_result, &ResultViewModel::changed, this, &ExplainMoreModel::changed);
    Q_EMIT changed();
}

bool ExplainMoreModel::shown() const
{
    return m_result && m_result->state().explainMore && m_result->state().result;
}

QVariantList ExplainMoreModel::rowList() const
{
    QVariantList list;
    // Guards the dereference of state.result below: shown() is true only when both m_result and
    // its result are set.
    if (!shown())
        return list;
    const PanelRunState &state = m_result->state();
    for (const Row &row : rows(*state.result, state.explainIn, NativeLanguage::current()))
        list.append(QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("text"), row.text}});
    return list;
}

QList<ExplainMoreModel::Row> ExplainMoreModel::rows(const CorrectionResult &result, ExplainLanguage explainIn,
                                                    const NativeLanguage &native)
{
    QList<Row> rows;
    if (const auto &mistake = result.mistake) {
        // With explainIn en the row carries the native explanation under native.nativeName();
        // otherwise it carries the English one under "English".
        const ExplainLanguage other = explainIn == ExplainLanguage::en ? ExplainLanguage::native : ExplainLanguage::en;
        const QString otherText = mistake->explanation(other);
        // Without an explanation of its own the other language falls back to this one.
        if (!otherText.isEmpty() && otherText != mistake->explanation(explainIn))
            rows.append({explainIn == ExplainLanguage::en ? native.nativeName() : QStringLiteral("English"), otherText});
        QString rule = RuleCatalog::label(mistake->category, ExplainLanguage::en);
        if (native == NativeLanguage::tr) {
            // A key the catalogue doesn't know has one readable label, not two copies of it.
            const QString turkish = RuleCatalog::label(mistake->category, ExplainLanguage::native);
            if (turkish != rule)
                rule += QStringLiteral(" · ") + turkish;
        }
        rows.append({QStringLiteral("Rule"), rule});
    }
    if (const auto &chunk = result.chunk; chunk && !chunk->turkish.isEmpty())
        rows.append({QStringLiteral("Meaning"),
                     QStringLiteral("“") + chunk->turkish + QStringLiteral("” → “") + chunk->english + QStringLiteral("”")});
    // The "Nothing else" line appears only beside a mistake, so a result with no mistake, no chunk
    // meaning and no other fixes yields no rows at all.
    if (!result.otherFixes.isEmpty()) {
        QStringList fixes;
        for (const auto &fix : result.otherFixes)
            fixes.append(fix.wrong + QStringLiteral(" → ") + fix.fix);
        rows.append({QStringLiteral("Also fixed"), fixes.join(QStringLiteral(" · "))});
    } else if (result.mistake) {
        rows.append({QStringLiteral("Also fixed"), QStringLiteral("Nothing else. One gap at a time.")});
    }
    return rows;
}
