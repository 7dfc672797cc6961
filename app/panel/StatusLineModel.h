#pragma once

#include "app/panel/PanelRunState.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the panel's status line shows, left to right.
struct StatusLine
{
    // The small offline mark in front of everything else.
    bool offlineMark = false;
    // The source application's icon (its application id; empty when it has none; and its
    // process, whose own icon comes first while it runs), drawn when `iconSize` is above 0.
    QString iconAppID;
    qint32 iconPid = 0;
    int iconSize = 0;
    double iconOpacity = 1;
    // A symbol before the text ("checkmark.circle.fill" for a confirmation).
    QString symbol;
    QString text;
    // The text is the small, faint "From <app>" of the input phase.
    bool faint = false;

    friend bool operator==(const StatusLine &, const StatusLine &) = default;
};

// The panel's short footer line: where the text came from, what the fix is doing, what
// happened to the result in the drill, or that the text survived a failure. It sits at
// the bottom bar's leading end, and under the result once a fix is done.
class StatusLineModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's owner")

    // FINAL properties: the QML compiler turns the bindings that read them into C++;
    // the others are interpreted, and compiled at run time (a pause) once they ran a
    // few times, which is when an answer ends.
    Q_PROPERTY(bool offlineMark READ offlineMark NOTIFY changed FINAL)
    Q_PROPERTY(QString offlineName READ offlineName CONSTANT FINAL)
    Q_PROPERTY(QString iconSource READ iconSource NOTIFY changed FINAL)
    Q_PROPERTY(int iconSize READ iconSize NOTIFY changed FINAL)
    Q_PROPERTY(double iconOpacity READ iconOpacity NOTIFY changed FINAL)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed FINAL)
    Q_PROPERTY(QString text READ text NOTIFY changed FINAL)
    Q_PROPERTY(bool faint READ faint NOTIFY changed FINAL)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed FINAL)

public:
    explicit StatusLineModel(QObject *parent = nullptr);

    void setState(const PanelRunState &state);
    const StatusLine &line() const { return m_line; }

    bool offlineMark() const { return m_line.offlineMark; }
    static QString offlineName() { return QStringLiteral("Offline"); }
    QString iconSource() const;
    int iconSize() const { return m_line.iconSize; }
    double iconOpacity() const { return m_line.iconOpacity; }
    QString symbol() const { return m_line.symbol; }
    QString text() const { return m_line.text; }
    bool faint() const { return m_line.faint; }
    bool isEmpty() const { return !m_line.offlineMark && m_line.iconSize == 0 && m_line.text.isEmpty(); }

    // The line for a run.
    static StatusLine lineFor(const PanelRunState &state);
    // The English ordinal of a number: 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 111th.
    static QString ordinal(qint64 number);

Q_SIGNALS:
    void changed();

private:
    StatusLine m_line;
};
