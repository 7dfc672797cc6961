#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

struct ProfilePageInputs;

// The overview of the profile: the current gap, how messages start, the words written
// most, where the mistakes happen and the progress. Every figure is computed at update.
class OverviewPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile window")

    Q_PROPERTY(bool hasContent READ hasContent NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString emptyGlyph READ emptyGlyph CONSTANT)

    Q_PROPERTY(QString gapHeading READ gapHeading CONSTANT)
    Q_PROPERTY(bool gapVisible READ gapVisible NOTIFY changed)
    Q_PROPERTY(QString gapLabel READ gapLabel NOTIFY changed)
    Q_PROPERTY(QString gapSentence READ gapSentence NOTIFY changed)
    Q_PROPERTY(QString gapExample READ gapExample NOTIFY changed)

    Q_PROPERTY(QString startHeading READ startHeading CONSTANT)
    Q_PROPERTY(QString englishFirstLine READ englishFirstLine NOTIFY changed)
    Q_PROPERTY(QVariantList dayShares READ dayShares NOTIFY changed)
    Q_PROPERTY(QStringList shareAxisLabels READ shareAxisLabels CONSTANT)
    Q_PROPERTY(QString shareChartName READ shareChartName CONSTANT)

    Q_PROPERTY(QString wordsHeading READ wordsHeading CONSTANT)
    Q_PROPERTY(QString noWordsText READ noWordsText CONSTANT)
    Q_PROPERTY(QVariantList words READ words NOTIFY changed)

    Q_PROPERTY(QString sourcesHeading READ sourcesHeading CONSTANT)
    Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)

    Q_PROPERTY(QString progressHeading READ progressHeading CONSTANT)
    Q_PROPERTY(QVariantList stats READ stats NOTIFY changed)

public:
    explicit OverviewPageModel(QObject *parent = nullptr);

    void update(const ProfilePageInputs &inputs);

    bool hasContent() const { return m_hasContent; }
    QString title() const { return QStringLiteral("Overview"); }
    QString emptyTitle() const { return QStringLiteral("Your profile fills up as you write"); }
    QString emptyText() const;
    QString emptyGlyph() const { return QStringLiteral("text.badge.plus"); }

    QString gapHeading() const { return QStringLiteral("Current gap"); }
    bool gapVisible() const { return m_gapVisible; }
    QString gapLabel() const { return m_gapLabel; }
    QString gapSentence() const { return m_gapSentence; }
    // The first example as rich text, empty when the category has none.
    QString gapExample() const { return m_gapExample; }

    QString startHeading() const { return QStringLiteral("How you start your messages"); }
    QString englishFirstLine() const { return m_englishFirstLine; }
    // 14 days, oldest first; each: share (0 to 1), total, label (every 7th day, else empty).
    QVariantList dayShares() const { return m_dayShares; }
    QStringList shareAxisLabels() const;
    QString shareChartName() const { return QStringLiteral("English-first share, last 14 days"); }

    QString wordsHeading() const { return QStringLiteral("What you write about"); }
    QString noWordsText() const { return QStringLiteral("Not enough messages yet."); }
    // At most 8; each: text, size (points), help.
    QVariantList words() const { return m_words; }

    QString sourcesHeading() const { return QStringLiteral("Where your mistakes happen"); }
    // At most 5; each: key, fraction (of the largest), count.
    QVariantList sources() const { return m_sources; }

    QString progressHeading() const { return QStringLiteral("Progress"); }
    // Four, in reading order; each: value, label.
    QVariantList stats() const { return m_stats; }

Q_SIGNALS:
    void changed();

private:
    // The words, sources and progress: they depend on the records alone.
    void updateRecordFigures(const ProfilePageInputs &inputs);

    std::optional<quint64> m_recordsGeneration;
    bool m_hasContent = false;
    bool m_gapVisible = false;
    QString m_gapLabel;
    QString m_gapSentence;
    QString m_gapExample;
    QString m_englishFirstLine;
    QVariantList m_dayShares;
    QVariantList m_words;
    QVariantList m_sources;
    QVariantList m_stats;
};
