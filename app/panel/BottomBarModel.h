#pragma once

#include "app/panel/PanelRunState.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One chip of the bottom bar.
struct BarButton
{
    // What Return or Escape does with it when no other control claims the key.
    enum class Role { none, defaultAction, cancelAction };

    QString id; // "go", "cancel", "copy", "check" or "back"
    QString title;
    QStringList keys;
    bool prominent = false;
    bool accent = false;
    QString symbol; // empty for none
    double opacity = 1;
    Role role = Role::none;

    friend bool operator==(const BarButton &, const BarButton &) = default;
};

// The row of buttons at the foot of the fix-mode panel: "Go", "Cancel", "Copy"/"Copied"
// with the replace pill, or "Check" and "Back" while rewriting from memory. It keeps the
// short "Copied" mark; the copy and the replace themselves are the panel owner's.
class BottomBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's owner")

    // FINAL properties: the QML compiler turns the bindings that read them into C++;
    // the others are interpreted, and compiled at run time (a pause) once they ran a
    // few times, which is when an answer ends.
    Q_PROPERTY(QVariantList buttons READ buttonList NOTIFY changed FINAL)
    // The status row sits at the bar's leading end in every phase but done.
    Q_PROPERTY(bool showsStatus READ showsStatus NOTIFY changed FINAL)
    // The chips sit at the bar's leading end with a result (Copy, the pill at the other
    // end; Check and Back while rewriting), else at its trailing end after the status.
    Q_PROPERTY(bool buttonsLead READ buttonsLead NOTIFY changed FINAL)
    Q_PROPERTY(bool showsPill READ showsPill NOTIFY changed FINAL)
    // Empty when the pill has no primary button (no selection to replace).
    Q_PROPERTY(QString pillTitle READ pillTitle NOTIFY changed FINAL)
    Q_PROPERTY(QStringList pillKeys READ pillKeys NOTIFY changed FINAL)
    Q_PROPERTY(bool actionsOpen READ actionsOpen NOTIFY changed FINAL)
    Q_PROPERTY(bool copied READ copied NOTIFY changed FINAL)
    Q_PROPERTY(QString actionsToggleName READ actionsToggleName CONSTANT FINAL)

public:
    explicit BottomBarModel(QObject *parent = nullptr);

    // A change of phase also takes the "Copied" mark away.
    void setState(const PanelRunState &state);
    void setCopied(bool copied);

    bool copied() const { return m_copied; }
    QList<BarButton> buttons() const { return buttonsFor(m_state, m_copied); }
    QVariantList buttonList() const;
    bool showsStatus() const { return m_state.phase != PanelPhase::done; }
    bool buttonsLead() const { return m_state.phase == PanelPhase::done; }
    bool showsPill() const { return m_state.phase == PanelPhase::done && !m_state.retrying; }
    QString pillTitle() const;
    QStringList pillKeys() const;
    bool actionsOpen() const { return m_state.showActions; }
    static QString actionsToggleName() { return QStringLiteral("Actions"); }

    // The buttons of a run, left to right.
    static QList<BarButton> buttonsFor(const PanelRunState &state, bool copied);
    // The source had a selection that a replace can paste over.
    static bool canReplace(const PanelRunState &state) { return state.source && state.source->hadSelection; }

    // Input from the view: a chip, the pill's primary button, the pill's list toggle.
    Q_INVOKABLE void press(const QString &id);
    Q_INVOKABLE void pressReplace();
    Q_INVOKABLE void toggleActions();

Q_SIGNALS:
    void changed();
    void goRequested();
    void cancelRequested();
    void copyRequested();
    void replaceRequested();
    void checkRetryRequested();
    void leaveRetryRequested();
    void actionsToggleRequested();

private:
    PanelRunState m_state;
    bool m_copied = false;
};
