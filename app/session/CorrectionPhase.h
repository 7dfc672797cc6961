#pragma once

#include <QMetaType>
#include <QString>

// Where a correction session stands. Two phases are equal when they are the same case;
// two failures only when their messages are equal too.
class CorrectionPhase
{
public:
    enum class Kind { failed, input, reading, streaming, done };

    static CorrectionPhase failed(QString message) { return CorrectionPhase(Kind::failed, std::move(message)); }
    static CorrectionPhase input() { return CorrectionPhase(Kind::input); }
    static CorrectionPhase reading() { return CorrectionPhase(Kind::reading); }
    static CorrectionPhase streaming() { return CorrectionPhase(Kind::streaming); }
    static CorrectionPhase done() { return CorrectionPhase(Kind::done); }

    CorrectionPhase() = default;
    Kind kind() const { return m_kind; }
    bool is(Kind kind) const { return m_kind == kind; }
    // The text the panel shows for a failure; empty for the other cases.
    QString message() const { return m_message; }

    bool operator==(const CorrectionPhase &other) const = default;

private:
    explicit CorrectionPhase(Kind kind, QString message = {})
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }
    Kind m_kind = Kind::input;
    QString m_message;
};

Q_DECLARE_METATYPE(CorrectionPhase)
