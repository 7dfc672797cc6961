/*
 * Gives a QML page its fixed texts, its rows and two actions on a row. The content changes through
 * `update`, which replaces it as a whole and emits `changed`; the texts and the two `can` flags
 * are constant. The actions leave through routes that the model refers to but does not own.
 */
#pragma once

#include "app/windows/ProfileRoutes.h"
#include "core/learning/RecentCheck.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// Used here only by reference, so the full type is needed just in the .cpp.
struct ProfilePageInputs;

// The page of today's checks: one row per check, newest first, with Copy and Try Again
// from Memory.
class TodayPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile window")

    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString emptyGlyph READ emptyGlyph CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString copyTitle READ copyTitle CONSTANT)
    Q_PROPERTY(QString tryAgainTitle READ tryAgainTitle CONSTANT)
    Q_PROPERTY(bool canCopy READ canCopy CONSTANT)
    Q_PROPERTY(bool canTryAgain READ canTryAgain CONSTANT)

public:
    explicit TodayPageModel(const ProfileRoutes &routes, QObject *parent = nullptr);

    // Replaces all rows. The inputs supply the calendar and locale for the `meta` text and are not
    // kept, so a change in either needs another call.
    void update(const QList<RecentCheck> &checks, const ProfilePageInputs &inputs);

    bool isEmpty() const { return m_checks.isEmpty(); }
    QString title() const { return QStringLiteral("Today"); }
    QString emptyTitle() const { return QStringLiteral("Nothing checked today"); }
    QString emptyText() const { return QStringLiteral("Select text in any app and press your shortcut."); }
    QString emptyGlyph() const { return QStringLiteral("IconFix"); }
    // Each: id, corrected, original (empty when it is not shown struck through), meta.
    QVariantList rows() const { return m_rows; }
    QString copyTitle() const { return QStringLiteral("Copy"); }
    QString tryAgainTitle() const { return QStringLiteral("Try Again from Memory"); }
    // Declared CONSTANT, so a binding is not told of a route set later: the routes need to be in
    // place before the view reads this.
    bool canCopy() const { return bool(m_routes.copyText); }
    bool canTryAgain() const { return bool(m_routes.tryAgainFromMemory); }

    // The row counts from 0 in the list of the last `update`.
    Q_INVOKABLE void copy(int row);
    Q_INVOKABLE void tryAgain(int row);

Q_SIGNALS:
    void changed();

private:
    // A reference, not a copy: the routes must outlive the model, and a temporary must not be
    // passed to the constructor.
    const ProfileRoutes &m_routes;
    // Kept beside the rows because Try Again passes on the whole check, while a row holds only
    // what is displayed.
    QList<RecentCheck> m_checks;
    QVariantList m_rows;
};
