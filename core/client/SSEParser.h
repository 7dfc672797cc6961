#pragma once

#include "core/FexloCoreExport.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>

// Turns the raw bytes of a server-sent-events answer into whole events. Differences
// from the usual rules, on purpose: only LF ends a line (a CR is dropped only right
// before it), "id" and "retry" are ignored, and an event with empty data is delivered.
// A byte order mark is dropped only where the stream begins; U+FEFF anywhere else is text.
// Nothing here fails: malformed input yields fewer or odd events.
class FEXLOCORE_EXPORT SSEParser
{
public:
    struct Event
    {
        QString name;
        QString data;

        friend FEXLOCORE_EXPORT bool operator==(const Event &a, const Event &b);
    };

    SSEParser() = default;

    // Takes any piece of the byte stream; returns the events these bytes completed.
    QList<Event> feed(QByteArrayView bytes);
    // Ends the stream: the unfinished line counts as ended, then what is pending is
    // dispatched. Leaves the parser as new.
    QList<Event> finish();

private:
    void processLine(QByteArrayView line, QList<Event> &events);
    // Fast path for "data:" and "event:" lines; false when the general path must decide.
    bool storeCommonField(QByteArrayView line, QByteArrayView prefix, bool isData);
    void storeField(bool isData, QString value);
    void dispatch(QList<Event> &events);

    // The unfinished line, without its terminator; keeps its capacity between lines.
    std::string m_buffer;
    QString m_eventName;
    QStringList m_dataLines;
    // No line has been processed since the stream began: a byte order mark may lead.
    bool m_atStreamStart = true;
};
