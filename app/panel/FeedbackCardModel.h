#pragma once

#include "app/panel/PanelViewModel.h"
#include "core/models/FeedbackRequest.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One opening of the feedback card: the chosen verdict, the note, and whether it was sent.
// The card makes a new one each time it comes on screen, so it starts empty (or on the
// run's preset verdict).
class FeedbackCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(PanelViewModel *panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(QString header READ header CONSTANT)
    Q_PROPERTY(QString noteLabel READ noteLabel CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)

public:
    explicit FeedbackCardModel(QObject *parent = nullptr);

    PanelViewModel *panel() const { return m_panel; }
    // Adopts the panel's preset verdict when none is chosen yet.
    void setPanel(PanelViewModel *panel);

    std::optional<FeedbackVerdict> verdict() const { return m_verdict; }
    void setVerdict(std::optional<FeedbackVerdict> verdict);
    QString note() const { return m_note; }
    void setNote(const QString &note);
    bool sent() const { return m_sent; }

    // Four chips: title, symbol, number (the Ctrl key), selected.
    QVariantList chips() const;
    QString placeholder() const;
    QString hint() const;
    QString sendTitle() const;
    bool canSend() const;
    static QString header() { return QStringLiteral("How did the fix do?"); }
    static QString noteLabel() { return QStringLiteral("Note, optional"); }
    static QString cancelTitle() { return QStringLiteral("Cancel"); }

    // Input from the view.
    // Chip 1 to 4 (or Ctrl+1 to Ctrl+4).
    Q_INVOKABLE void choose(int number);
    // Send or Fix Again (the button, or Return): once, and only when it may.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void panelChanged();
    void changed();
    // Tests and hosts without a panel listen here; with a panel it is told too.
    void sendRequested(FeedbackVerdict verdict, const QString &note);

private:
    bool wrongMeaning() const { return m_verdict && *m_verdict == FeedbackVerdict::wrongMeaning; }

    QPointer<PanelViewModel> m_panel;
    std::optional<FeedbackVerdict> m_verdict;
    QString m_note;
    bool m_sent = false;
};
