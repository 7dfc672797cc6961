#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Collects the log messages written while it lives (category, level, text), so a test
// can check which lines were written and which were not. One at a time.
class LogCapture
{
public:
    struct Line
    {
        QString category;
        QtMsgType type;
        QString text;
    };

    LogCapture()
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

    // The texts written to one category (all categories when empty).
    QStringList texts(const QString &category = {}) const
    {
        QStringList result;
        for (const Line &line : m_lines) {
            if (category.isEmpty() || line.category == category)
                result.append(line.text);
        }
        return result;
    }
    const QList<Line> &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current)
            s_current->m_lines.append({QString::fromUtf8(context.category ? context.category : ""), type, text});
    }

    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QList<Line> m_lines;
};
