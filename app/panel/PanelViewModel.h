#pragma once

#include "app/panel/PanelRunState.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One entry of the panel's actions list.
struct PanelAction
{
    QString id;
    QString title;
    QString symbol;
    QStringList keys;
    bool destructive = false;
    bool enabled = true;

    friend bool operator==(const PanelAction &, const PanelAction &) = default;
};

// What the panel does when a run that the user asked to finish early changes phase.
enum class DeferredFinish { none, disarm, replace, copyAndClose };

// The root of the fix-mode panel: its height rule, which overlays and keyboard layers
// exist in each phase, where the keyboard focus goes, the actions list and the
// deferred finish. The QML root only lays this out.
class PanelViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's owner")

    // FINAL properties: the QML compiler turns the bindings that read them into C++;
    // the others are interpreted, and compiled at run time (a pause) once they ran a
    // few times, which is when an answer ends.
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString failure READ failure NOTIFY phaseChanged FINAL)
    // 560 while reading, streaming or done; 0 means "follow the content".
    Q_PROPERTY(int fixedHeight READ fixedHeight NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool scrollable READ scrollable NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool actionsVisible READ actionsVisible NOTIFY overlaysChanged FINAL)
    Q_PROPERTY(bool feedbackVisible READ feedbackVisible NOTIFY overlaysChanged FINAL)
    Q_PROPERTY(bool resultShortcutsActive READ resultShortcutsActive NOTIFY overlaysChanged FINAL)
    Q_PROPERTY(bool recentShortcutsActive READ recentShortcutsActive NOTIFY overlaysChanged FINAL)
    Q_PROPERTY(bool finishWhenReadyActive READ finishWhenReadyActive NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool fieldFocused READ fieldFocused NOTIFY fieldFocusedChanged FINAL)
    Q_PROPERTY(QVariantList actions READ actionList NOTIFY actionsChanged FINAL)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder CONSTANT FINAL)

public:
    static constexpr int tallHeight = 560;

    explicit PanelViewModel(QObject *parent = nullptr);

    // Ids of the actions this build can carry out; the others are listed but disabled,
    // so that nothing that is not there yet pretends to work.
    void setRunnableActions(const QStringList &ids);

    // The run changed. Computes the new view state, notifies what changed and runs the
    // phase-change rules (focus, deferred finish).
    void setState(const PanelRunState &state);
    const PanelRunState &state() const { return m_state; }

    QString phaseName() const;
    QString failure() const { return m_state.phase == PanelPhase::failed ? m_state.failure : QString(); }
    int fixedHeight() const;
    bool scrollable() const;
    bool actionsVisible() const;
    bool feedbackVisible() const;
    bool resultShortcutsActive() const;
    bool recentShortcutsActive() const;
    bool finishWhenReadyActive() const;
    bool fieldFocused() const { return m_fieldFocused; }
    QList<PanelAction> actions() const { return m_actions; }
    QVariantList actionList() const;
    static QString searchPlaceholder() { return QStringLiteral("Search"); }

    // The actions list for a run, in its fixed order; conditions leave entries out.
    static QList<PanelAction> actionsFor(const PanelRunState &state, const QString &nativeName);
    // The longer explanation of the run's result has at least one row.
    static bool hasMoreToExplain(const PanelRunState &state);
    // The actions whose lower-cased title contains the trimmed, lower-cased query.
    static QList<PanelAction> filtered(const QList<PanelAction> &actions, const QString &query);
    // What a phase change does to a run whose finish was asked for early.
    static DeferredFinish deferredFinish(PanelPhase newPhase, bool replaceWhenDone,
                                         const std::optional<SourceContext> &source);

    // Input from the view.
    // Runs a listed, enabled action (the list closes first); false when there is none.
    Q_INVOKABLE bool runAction(const QString &id);
    // The actions list's search: the entries it keeps for `query`.
    Q_INVOKABLE QVariantList searchActions(const QString &query) const;
    // The actions list asks to close.
    Q_INVOKABLE void closeActions();
    Q_INVOKABLE void finishWhenReady();
    // The feedback card sends a verdict (FeedbackVerdict's value) with the note as typed.
    Q_INVOKABLE void sendFeedback(int verdict, const QString &note);
    // The feedback card's Cancel.
    Q_INVOKABLE void closeFeedback();

Q_SIGNALS:
    void phaseChanged();
    void overlaysChanged();
    void fieldFocusedChanged();
    void actionsChanged();
    // An enabled action was chosen; the owner runs it.
    void actionRequested(const QString &id);
    // Command-Return while reading or streaming: the owner sets replaceWhenDone.
    void finishWhenReadyRequested();
    // The actions list closes (Escape, a click outside, a chosen action).
    void closeActionsRequested();
    // The deferred finish fires: the owner replaces, or copies and closes, and disarms.
    void deferredFinishRequested(DeferredFinish finish);
    // The feedback card's Send (or Fix Again), and its Cancel.
    void feedbackRequested(FeedbackVerdict verdict, const QString &note);
    void closeFeedbackRequested();

private:
    void setFieldFocused(bool focused);
    QList<PanelAction> currentActions() const;
    static QVariantList toList(const QList<PanelAction> &actions);

    PanelRunState m_state;
    QList<PanelAction> m_actions;
    bool m_fieldFocused = true;
    std::optional<QStringList> m_runnable;
};
