#pragma once

#include "app/panel/ResultViewModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The longer explanation under the lesson: the explanation in the other language, the
// rule, the saved phrase and the other changes, as labelled rows.
class ExplainMoreModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ResultViewModel *result READ result WRITE setResult NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // Each row: label, text (plain text).
    Q_PROPERTY(QVariantList rows READ rowList NOTIFY changed)

public:
    struct Row
    {
        QString label;
        QString text;
        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit ExplainMoreModel(QObject *parent = nullptr);

    ResultViewModel *result() const { return m_result; }
    void setResult(ResultViewModel *result);

    // The run asks for the longer explanation of a result.
    bool shown() const;
    QVariantList rowList() const;

    static QList<Row> rows(const CorrectionResult &result, ExplainLanguage explainIn, const NativeLanguage &native);

Q_SIGNALS:
    void changed();

private:
    QPointer<ResultViewModel> m_result;
};
