#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

struct ProfilePageInputs;

// The chunk bank: every saved phrase with its native form and its next review.
class ChunkBankPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile window")

    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString emptyGlyph READ emptyGlyph CONSTANT)
    Q_PROPERTY(QStringList columns READ columns NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    // The width of the "Next review" column.
    static constexpr int reviewColumnWidth = 110;

    explicit ChunkBankPageModel(QObject *parent = nullptr);

    void update(const ProfilePageInputs &inputs);

    bool isEmpty() const { return m_rows.isEmpty(); }
    QString title() const { return QStringLiteral("Chunk bank"); }
    QString emptyTitle() const { return QStringLiteral("No chunks yet"); }
    QString emptyText() const;
    QString emptyGlyph() const { return QStringLiteral("bookmark"); }
    // "English", the native language's English name, "Next review".
    QStringList columns() const;
    // Newest first; each: english, native, nextReview.
    QVariantList rows() const { return m_rows; }

Q_SIGNALS:
    void changed();

private:
    QVariantList m_rows;
};
