/*
 * Builds span markup in which repeated uses of a colour differ slightly. words() cuts the text and
 * hands each piece to span(), which takes the next number for that colour from m_used and lets
 * variant() turn it into a shade. The counts live as long as the object, so a fresh MarkedSpans
 * starts again from the unshifted colour.
 */
#include "app/ui/MarkedSpans.h"

namespace {
// One channel moved by `step` (0-7), inward so that it stays within 0-255.
int moved(int channel, int step)
{
    // 250 moved by 7 would be 257, so it becomes 243.
    return channel + step <= 255 ? channel + step : channel - step;
}
} // namespace

QColor MarkedSpans::variant(const QColor &color, int n)
{
    // The base-8 digits of k are the steps for red, green and blue: n = 10 gives 2, 1, 0, and n =
    // 512 is back at 0.
    const int k = n % variants;
    QColor shifted = color;
    shifted.setRgb(moved(color.red(), k & 7), moved(color.green(), (k >> 3) & 7), moved(color.blue(), (k >> 6) & 7),
                   color.alpha());
    return shifted;
}

QString MarkedSpans::css(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

QString MarkedSpans::underline(const QColor &line)
{
    return QStringLiteral("text-decoration:underline; text-decoration-color:%1").arg(css(line));
}

QString MarkedSpans::span(const QString &style, const QColor &color, const QString &word)
{
    // A colour not seen before is inserted with count 0; alpha is part of the key.
    int &used = m_used[color.rgba()];
    const QColor own = variant(color, used++);
    return QStringLiteral("<span style=\"color:%1; %2\">%3</span>").arg(css(own), style, word.toHtmlEscaped());
}

QString MarkedSpans::words(const QString &style, const QColor &color, const QString &text)
{
    QString html;
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u' ')
        html += text.at(start++);
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u' ')
            ++end;
        // The spaces after a word go with it, so that the mark runs on between words of
        // one line; the text's trailing spaces stay unmarked.
        qsizetype next = end;
        while (next < text.size() && text.at(next) == u' ')
            ++next;
        // "a b " yields "a " and "b" marked, then one plain space.
        const qsizetype markedEnd = next < text.size() ? next : end;
        if (markedEnd > start)
            html += span(style, color, text.mid(start, markedEnd - start));
        html += text.mid(markedEnd, next - markedEnd);
        start = next;
    }
    return html;
}
