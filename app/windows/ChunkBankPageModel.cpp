/*
 * Turns the saved phrases into table rows for QML and words the column titles and the empty state
 * with the current native language. update() rebuilds the rows in the order of the records and
 * emits changed, which also makes QML read the language texts again.
 */
#include "app/windows/ChunkBankPageModel.h"

#include "app/ui/RelativeTime.h"
#include "app/windows/ProfilePageInputs.h"
#include "core/client/Brand.h"
#include "core/text/NativeLanguage.h"

ChunkBankPageModel::ChunkBankPageModel(QObject *parent)
    : QObject(parent)
{
}

QString ChunkBankPageModel::emptyText() const
{
    return QStringLiteral("Write a message in ") + NativeLanguage::current().englishName() + QStringLiteral(". ")
           + Brand::name() + QStringLiteral(" gives you the English and saves one phrase here.");
}

QStringList ChunkBankPageModel::columns() const
{
    return {QStringLiteral("English"), NativeLanguage::current().englishName(), QStringLiteral("Next review")};
}

void ChunkBankPageModel::update(const ProfilePageInputs &inputs)
{
    // `inputs.records` must be set. The review text is relative to `inputs.now`, so it holds until
    // the next update.
    m_rows.clear();
    for (const auto &chunk : inputs.records->chunks) {
        m_rows.append(QVariantMap{
            {QStringLiteral("english"), chunk->english},
            {QStringLiteral("native"), chunk->turkish},
            {QStringLiteral("nextReview"), RelativeTime::named(chunk->due, inputs.now)},
        });
    }
    Q_EMIT changed();
}
