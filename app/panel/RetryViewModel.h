#pragma once

#include "app/panel/ResultViewModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The done phase while the user writes the fix again from memory: before the rewrite is
// checked a prompt; afterwards how the rewrite differs from the fix, and the score line.
class RetryViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ResultViewModel *result READ result WRITE setResult NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool scored READ scored NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt CONSTANT)
    Q_PROPERTY(QString diffRichText READ diffRichText NOTIFY changed)
    Q_PROPERTY(QString scoreLine READ scoreLine NOTIFY changed)
    Q_PROPERTY(QString scoreSymbol READ scoreSymbol NOTIFY changed)
    Q_PROPERTY(bool perfect READ perfect NOTIFY changed)

public:
    explicit RetryViewModel(QObject *parent = nullptr);

    ResultViewModel *result() const { return m_result; }
    void setResult(ResultViewModel *result);

    // Retrying on a shown result.
    bool active() const;
    bool scored() const;
    static QString prompt() { return QStringLiteral("Write it again from memory, in the box above. No peeking."); }
    // The rewrite against the fix: words the fix lacks struck through, words the rewrite
    // lacks green; every word escaped.
    QString diffRichText() const;
    QString scoreLine() const;
    QString scoreSymbol() const;
    bool perfect() const;

Q_SIGNALS:
    void changed();

private:
    const PanelRunState *state() const { return m_result ? &m_result->state() : nullptr; }

    QPointer<ResultViewModel> m_result;
};
