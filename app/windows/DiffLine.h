#pragma once

#include <QColor>
#include <QString>

// One of the user's sentences with a mistake marked in place: the first occurrence of
// the wrong words (letter case ignored) struck through and greyed, the fix right after
// them in a heavier weight. When the wrong words are not in the sentence, the fix
// follows the whole sentence after an arrow.
struct DiffLine
{
    QString before;  // the sentence up to the wrong words, or the whole sentence
    QString struck;  // the wrong words as the sentence writes them; empty when not found
    QString fixText; // what the fix adds: " fix" after the wrong words, else "  →  fix"
    QString after;   // the rest of the sentence after the wrong words

    static DiffLine make(const QString &wrong, const QString &fix, const QString &sentence);
    // The line as escaped rich text, struck words in `struckColor`.
    QString html(const QColor &struckColor) const;

    bool operator==(const DiffLine &other) const = default;
};
