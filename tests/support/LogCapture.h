#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstring>

// Collects the log messages written while it lives (category, level, text), so a test
// can check which lines were written and which were not. One at a time.
// Made with a category, it keeps only that category's lines and passes every line on
// to the previous handler, so the test log still shows them.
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
    explicit LogCapture(const char *category)
        : LogCapture()
    {
        m_category = category;
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The texts written to one category (all kept lines when empty).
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
        LogCapture *self = s_current;
        if (!self)
            return;
        const char *category = context.category ? context.category : "";
        if (!self->m_category) {
            self->m_lines.append({QString::fromUtf8(category), type, text});
            return;
        }
        if (std::strcmp(category, self->m_category) == 0)
            self->m_lines.append({QString::fromUtf8(category), type, text});
        if (self->m_previous)
            self->m_previous(type, context, text);
    }

    static inline LogCapture *s_current = nullptr;
    const char *m_category = nullptr;
    QtMessageHandler m_previous = nullptr;
    QList<Line> m_lines;
};
