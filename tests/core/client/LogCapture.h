/*
 * Records the Qt log messages of one category, with type and text, from construction to
 * destruction, by putting its own message handler in front of the installed one. A handler is a
 * plain function without an object, so it finds the live capture through a static pointer.
 * Captures therefore must not overlap in time.
 */
#pragma once

#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstring>

// Collects the log lines of one category while it lives (and passes every line on to
// the previous handler, so the test log still shows them).
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QString text;
    };

    explicit LogCapture(const char *category)
        : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QList<Line> &lines() const { return m_lines; }
    QStringList texts() const
    {
        QStringList out;
        for (const Line &line : m_lines)
            out.append(line.text);
        return out;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *self = s_current;
        if (self && context.category && std::strcmp(context.category, self->m_category) == 0)
            self->m_lines.append({type, message});
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    inline static LogCapture *s_current = nullptr;
    // Only the pointer is kept, so the string must outlive the capture; the tests pass string
    // literals.
    const char *m_category;
    QtMessageHandler m_previous = nullptr;
    QList<Line> m_lines;
};
