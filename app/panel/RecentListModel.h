#pragma once

#include "core/learning/RecentCheck.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One row of the recent list as the view draws it.
struct RecentRow
{
    QString id;
    // The corrected text's first line, ending in "…" when more lines follow.
    QString corrected;
    QString iconSource;
    // The age with short units ("5 min ago", "yesterday"), shown unless the row is
    // hovered or selected; the accessible name writes the units out.
    QString age;
    bool selected = false;
    // "Copied" for a moment after a copy, else "Copy".
    QString copyTitle;
    QString accessibleName;

    friend bool operator==(const RecentRow &, const RecentRow &) = default;
};

// The user's newest checks under the empty input: a copy of one with Return or a click,
// "See all" for the rest of the day. It keeps the selection (moved by the arrow keys and
// by the pointer) and the short "Copied" mark of a row; the panel's owner carries out
// the copy and the other actions.
class RecentListModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's owner")

    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rowList NOTIFY changed)
    Q_PROPERTY(bool retryAvailable READ retryAvailable NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString accessibleName READ accessibleName CONSTANT)
    Q_PROPERTY(QString seeAllTitle READ seeAllTitle CONSTANT)
    Q_PROPERTY(QStringList seeAllKeys READ seeAllKeys CONSTANT)
    Q_PROPERTY(QString seeAllName READ seeAllName CONSTANT)
    Q_PROPERTY(QStringList copyKeys READ copyKeys CONSTANT)
    Q_PROPERTY(QString retryTitle READ retryTitle CONSTANT)
    Q_PROPERTY(QStringList retryKeys READ retryKeys CONSTANT)

public:
    // How many checks the list offers.
    static constexpr qsizetype limit = 3;

    explicit RecentListModel(QObject *parent = nullptr);

    // The stored checks (any order, any number; the newest few are kept) and the time
    // their ages are told from.
    void setChecks(const QList<RecentCheck> &checks, const QDateTime &now);
    // The time the ages are told from; the rows change only when an age shown does.
    void setNow(const QDateTime &now);
    // Whether the list is on screen (the empty input with checks to offer).
    void setShown(bool shown);
    // Whether "Try again" can be offered.
    void setRetryAvailable(bool available);
    // The "Copied" mark of a row; nothing clears it.
    void setCopiedID(const std::optional<QString> &id);

    const QList<RecentCheck> &items() const { return m_items; }
    std::optional<qsizetype> selection() const { return m_selection; }
    std::optional<QString> copiedID() const { return m_copiedID; }
    bool shown() const { return m_shown; }
    bool retryAvailable() const { return m_retryAvailable; }
    // The check at the selection when it lies inside the list, else the first one.
    std::optional<RecentCheck> selectedRecent() const;
    // Moves the selection by `step` rows; false (nothing moved) while the list is not shown.
    bool moveSelection(int step);

    QList<RecentRow> rows() const;
    QVariantList rowList() const;
    static QString title() { return QStringLiteral("Recent"); }
    static QString accessibleName() { return QStringLiteral("Recent corrections"); }
    static QString seeAllTitle() { return QStringLiteral("See all"); }
    static QStringList seeAllKeys() { return {QStringLiteral("Ctrl"), QStringLiteral("L")}; }
    static QString seeAllName() { return QStringLiteral("See all of today"); }
    static QStringList copyKeys() { return {QStringLiteral("↩")}; }
    static QString retryTitle() { return QStringLiteral("Try again"); }
    static QStringList retryKeys() { return {QStringLiteral("Ctrl"), QStringLiteral("R")}; }

    // Input from the view: the pointer entered a row, a row was clicked or its "Copy"
    // used, its "Try again" used, "See all".
    Q_INVOKABLE void select(int index);
    Q_INVOKABLE void copy(int index);
    Q_INVOKABLE void retry(int index);
    Q_INVOKABLE void seeAll();

Q_SIGNALS:
    void changed();
    void copyRequested(const RecentCheck &check);
    void retryRequested(const RecentCheck &check);
    void seeAllRequested();

private:
    void setSelection(std::optional<qsizetype> selection);

    QList<RecentCheck> m_items;
    QDateTime m_now;
    std::optional<qsizetype> m_selection;
    std::optional<QString> m_copiedID;
    bool m_shown = false;
    bool m_retryAvailable = false;
};
