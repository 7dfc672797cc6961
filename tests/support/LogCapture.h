#pragma once

#include <QByteArray>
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
        bool fromQml = false; // written by the QML engine about a view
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
    // The texts the QML engine wrote about the views (binding loops, script errors, their
    // console): their own faults, told from what the platform writes about itself, which
    // differs from one platform and renderer to another.
    QStringList qmlTexts() const
    {
        QStringList result;
        for (const Line &line : m_lines) {
            if (line.fromQml)
                result.append(line.text);
        }
        return result;
    }
    const QList<Line> &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    // The QML engine names the document a message is about as the message's file (empty
    // for a document made from text) and writes a view's console as "qml" or "js"; Qt's
    // own messages name no file, ours a path.
    static bool writtenByQml(const QMessageLogContext &context, const char *category)
    {
        if (std::strcmp(category, "qml") == 0 || std::strcmp(category, "js") == 0)
            return true;
        if (!context.file)
            return false;
        const QByteArray document(context.file);
        return document.isEmpty() || document.contains(":/");
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogCapture *self = s_current;
        if (!self)
            return;
        const char *category = context.category ? context.category : "";
        const Line line{QString::fromUtf8(category), type, text, writtenByQml(context, category)};
        if (!self->m_category) {
            self->m_lines.append(line);
            return;
        }
        if (std::strcmp(category, self->m_category) == 0)
            self->m_lines.append(line);
        if (self->m_previous)
            self->m_previous(type, context, text);
    }

    static inline LogCapture *s_current = nullptr;
    const char *m_category = nullptr;
    QtMessageHandler m_previous = nullptr;
    QList<Line> m_lines;
};
