#pragma once

#include "app/windows/ProfilePage.h"
#include "app/windows/ProfilePageTag.h"
#include "app/windows/ProfileRecords.h"
#include "app/windows/ProfileRoutes.h"
#include "core/learning/MistakeProfile.h"
#include "core/system/Calendar.h"

#include <QLocale>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

class CategoryPageModel;
class ChunkBankPageModel;
class Clock;
class ModelContext;
class OverviewPageModel;
class Preferences;
class TodayPageModel;

// The profile window: a sidebar of pages (today, overview, chunk bank and one page per
// mistake category of the period), the period of 7 or 30 days, and the page shown.
// Everything is computed again from the store's records at each change; the records are
// read again after every save.
class ProfileViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile window")
    Q_MOC_INCLUDE("app/windows/CategoryPageModel.h")
    Q_MOC_INCLUDE("app/windows/ChunkBankPageModel.h")
    Q_MOC_INCLUDE("app/windows/OverviewPageModel.h")
    Q_MOC_INCLUDE("app/windows/TodayPageModel.h")

    Q_PROPERTY(int windowDays READ windowDays WRITE setWindowDays NOTIFY changed)
    Q_PROPERTY(QString periodLabel READ periodLabel CONSTANT)
    Q_PROPERTY(QVariantList periodChoices READ periodChoices CONSTANT)
    Q_PROPERTY(QVariantList pageRows READ pageRows NOTIFY changed)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY changed)
    Q_PROPERTY(QVariantList categoryRows READ categoryRows NOTIFY changed)
    Q_PROPERTY(QString noMistakesText READ noMistakesText NOTIFY changed)
    Q_PROPERTY(QString selectedTag READ selectedTag NOTIFY changed)
    Q_PROPERTY(QString pageKind READ pageKind NOTIFY changed)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
    Q_PROPERTY(QString noCategoryTitle READ noCategoryTitle CONSTANT)
    Q_PROPERTY(QString noCategoryGlyph READ noCategoryGlyph CONSTANT)
    Q_PROPERTY(TodayPageModel *today READ today CONSTANT)
    Q_PROPERTY(OverviewPageModel *overview READ overview CONSTANT)
    Q_PROPERTY(CategoryPageModel *category READ category CONSTANT)
    Q_PROPERTY(ChunkBankPageModel *chunkBank READ chunkBank CONSTANT)

public:
    static constexpr int examplesPerCategory = 5;

    ProfileViewModel(ModelContext &context, Preferences &prefs, Clock &clock, ProfileRoutes routes,
                     const Calendar &calendar = Calendar::current(), const QLocale &locale = QLocale(),
                     QObject *parent = nullptr);
    ~ProfileViewModel() override;

    int windowDays() const { return m_windowDays; }
    void setWindowDays(int days);
    QString periodLabel() const { return QStringLiteral("Period"); }
    QVariantList periodChoices() const;
    // Today, Overview, Chunk bank; each: tag, title, glyph, badge (0: none drawn).
    QVariantList pageRows() const { return m_pageRows; }
    QString sectionTitle() const;
    // The categories of the period, most frequent first; each: tag, title, badge.
    QVariantList categoryRows() const { return m_categoryRows; }
    // Shown under the section when the period has no category; empty otherwise.
    QString noMistakesText() const;
    // Empty when nothing is selected.
    QString selectedTag() const { return m_selection ? ProfilePageTag::of(*m_selection) : QString(); }
    std::optional<ProfilePage> selection() const { return m_selection; }
    // "today", "overview", "chunks", "category", or "noCategory" for a category without
    // mistakes in the period.
    QString pageKind() const { return m_pageKind; }
    // The title of the page shown; empty for the pages' empty states.
    QString pageTitle() const { return m_pageTitle; }
    QString noCategoryTitle() const { return QStringLiteral("No mistakes of this type"); }
    QString noCategoryGlyph() const { return QStringLiteral("checkmark.circle"); }

    TodayPageModel *today() const { return m_today.get(); }
    OverviewPageModel *overview() const { return m_overview.get(); }
    CategoryPageModel *category() const { return m_category.get(); }
    ChunkBankPageModel *chunkBank() const { return m_chunkBank.get(); }
    const MistakeProfile &profile() const { return m_profile; }

    // The user picked a row; an empty or unknown tag clears the selection.
    Q_INVOKABLE void select(const QString &tag);
    // The window is shown or brought to the front: the pending start page, then fresh figures.
    Q_INVOKABLE void appear();
    // Another part of the application asked for a page while the window is open.
    void startPageRequested();
    // Reads the store again and recomputes.
    void reload();

Q_SIGNALS:
    void changed();

private:
    void takeStartPage();
    void evaluate();

    ModelContext &m_context;
    Preferences &m_prefs;
    Clock &m_clock;
    ProfileRoutes m_routes;
    Calendar m_calendar;
    QLocale m_locale;
    int m_windowDays = 30;
    std::optional<ProfilePage> m_selection = ProfilePage::overview();
    ProfileRecords m_records;
    quint64 m_recordsGeneration = 0;
    QList<MistakeSample> m_samples;
    MistakeProfile m_profile;
    QVariantList m_pageRows;
    QVariantList m_categoryRows;
    QString m_pageKind = QStringLiteral("overview");
    QString m_pageTitle;
    std::unique_ptr<TodayPageModel> m_today;
    std::unique_ptr<OverviewPageModel> m_overview;
    std::unique_ptr<CategoryPageModel> m_category;
    std::unique_ptr<ChunkBankPageModel> m_chunkBank;
};
