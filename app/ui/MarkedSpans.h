#pragma once

#include <QColor>
#include <QHash>
#include <QString>

// Rich-text spans for marked words (struck through or underlined), each in a colour of
// its own. Qt Quick's text node joins every glyph of one font and colour in a stretch of
// about 300 characters into one glyph run, which keeps the first piece's decoration; the
// software renderer then draws that decoration itself across the whole joined run, a
// line between the lines of two marked words. Marked words that share no colour are
// never joined: the nth word marked in a colour gets that colour moved by a few steps
// of 255 (the first keeps it), which the eye does not see.
class MarkedSpans
{
public:
    // Colours handed out per asked colour before they repeat (8 steps on each channel).
    static constexpr int variants = 512;

    // `word` escaped, in a span of `style` (CSS without a colour) and a colour of its own.
    QString span(const QString &style, const QColor &color, const QString &word);
    // Each word of `text` (cut at spaces) marked on its own with the spaces after it, so
    // that no mark runs from one line to the next.
    QString words(const QString &style, const QColor &color, const QString &text);

    // The nth colour handed out for `color`: `color` itself first.
    static QColor variant(const QColor &color, int n);
    // The CSS form of a colour, "rgba(r,g,b,a)".
    static QString css(const QColor &color);
    // The CSS of an underline drawn in `line`, whatever the text's own colour.
    static QString underline(const QColor &line);

private:
    QHash<QRgb, int> m_used;
};
