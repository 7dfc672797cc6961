#pragma once

#include <QtGlobal>

class ModelContext;

// What the three stored record types share: their identity in the database. A record
// made by a constructor has none until its context saves it.
// Picks the constructor of a record that its row is about to fill: no id is drawn for it
// (a new id comes from the system's random source, which costs more than the whole row).
struct FromRow
{
    explicit FromRow() = default;
};

class StoredRecord
{
public:
    // The row that holds this record, 0 until the first save.
    qint64 persistentID() const { return m_rowID; }

private:
    friend class ModelContext;
    qint64 m_rowID = 0;
};
