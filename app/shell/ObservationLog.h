#pragma once

#include <QLoggingCategory>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class AppModel;
class QQuickWindow;

// What the running program shows in its panel and keeps in its store, written as debug
// lines of its own category (off unless a logging rule turns it on), so that the desktop
// tests can watch the real program from outside:
//   "panel text: <text> | <text> ..."  the texts drawn in the panel, after each frame that changed them
//   "panel hidden"                      the panel window was hidden
//   "store: checks=<n> original=<..> corrected=<..> source=<..>"  after each save; the newest
//                                       check, its texts on one line (`oneLine`)
//   "window text: <title> | <text> ..."  the texts of a visible view window (the popover,
//                                       the drill), read a few times a second, when they changed
//   "menu: <entry> | <entry> ... | active: <entry>"  the open status menu and its highlighted
//                                       entry ("-" for none), read likewise; "menu hidden" after
// It changes nothing the program does. Main thread only.
class ObservationLog final : public QObject
{
    Q_OBJECT

public:
    // Nothing unless the category's debug lines are on.
    static std::unique_ptr<ObservationLog> attachIfEnabled(AppModel &model);

    explicit ObservationLog(AppModel &model, QObject *parent = nullptr);
    ~ObservationLog() override;

    // The visible texts of a Qt Quick window's items, in item order, rich text as plain text.
    static QStringList visibleTexts(QQuickWindow &window);
    // A text written on one line: line feeds as \n, carriage returns as \r, backslashes
    // as \\, so that a reader can tell a selection's line breaks apart.
    static QString oneLine(const QString &text);

private:
    void frameDrawn();
    void storeSaved();
    void readWindows();
    void readMenu();

    QPointer<AppModel> m_model;
    QPointer<QQuickWindow> m_window;
    QStringList m_lastTexts;
    QHash<QString, QStringList> m_lastWindowTexts;
    QString m_lastMenu;
};

Q_DECLARE_LOGGING_CATEGORY(observationLog)
