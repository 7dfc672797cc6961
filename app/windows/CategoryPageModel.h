#pragma once

#include "app/windows/ProfileRoutes.h"
#include "core/learning/MistakeProfile.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <chrono>

class Clock;
struct ProfilePageInputs;

// One mistake category over the chosen period: the trend, a bar per day and the user's
// own sentences, each of which can tell the service that its correction was wrong.
class CategoryPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile window")

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString trendSentence READ trendSentence NOTIFY changed)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    Q_PROPERTY(QString firstAxisLabel READ firstAxisLabel NOTIFY changed)
    Q_PROPERTY(QString lastAxisLabel READ lastAxisLabel NOTIFY changed)
    Q_PROPERTY(QString chartName READ chartName NOTIFY changed)
    Q_PROPERTY(QString examplesHeading READ examplesHeading CONSTANT)
    Q_PROPERTY(QVariantList examples READ examples NOTIFY changed)
    Q_PROPERTY(QVariantList feedbackChoices READ feedbackChoices CONSTANT)
    Q_PROPERTY(QString feedbackMenuTitle READ feedbackMenuTitle CONSTANT)

public:
    // How long a feedback confirmation stays in place of the detail line.
    static constexpr std::chrono::seconds confirmationTime{3};

    CategoryPageModel(const ProfileRoutes &routes, Clock &clock, QObject *parent = nullptr);

    void update(const MistakeProfile::Category &category, const ProfilePageInputs &inputs);

    QString title() const { return m_title; }
    QString trendSentence() const { return m_trend; }
    // One per day of the period, oldest first; each: count, fraction (of the tallest), filled.
    QVariantList bars() const { return m_bars; }
    QString firstAxisLabel() const { return m_firstAxisLabel; }
    QString lastAxisLabel() const { return m_lastAxisLabel; }
    QString chartName() const { return m_chartName; }
    QString examplesHeading() const { return QStringLiteral("From your sentences"); }
    // Each: html (the marked sentence), detail, confirmation (empty when none), canSendFeedback.
    QVariantList examples() const;
    // Each: verdict (its raw value), title, glyph; empty when feedback can't be sent.
    QVariantList feedbackChoices() const;
    // The header of the menu section the choices make.
    static QString feedbackMenuTitle() { return QStringLiteral("Wrong?"); }

    // The user picked a verdict in an example's menu.
    Q_INVOKABLE void sendFeedback(int example, const QString &verdict);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> confirm(QPointer<CategoryPageModel> page, ProfileRoutes routes, Clock *clock,
                                     QString key, QString runID, FeedbackVerdict verdict);
    void setConfirmation(const QString &key, const std::optional<QString> &text);

    const ProfileRoutes &m_routes;
    Clock &m_clock;
    MistakeProfile::Category m_category;
    QDateTime m_now;
    QString m_title;
    QString m_trend;
    QVariantList m_bars;
    QString m_firstAxisLabel;
    QString m_lastAxisLabel;
    QString m_chartName;
    QStringList m_htmlExamples;
    // Keyed by the example itself, so a confirmation stays on its sentence when the list
    // changes under it.
    QHash<QString, QString> m_confirmations;
};
