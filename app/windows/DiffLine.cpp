/*
 * Splits a sentence around its mistake and writes the parts as rich text: make() finds the parts,
 * html() escapes and styles them.
 */
#include "app/windows/DiffLine.h"

DiffLine DiffLine::make(const QString &wrong, const QString &fix, const QString &sentence)
{
    // Simple case folding, no locale's rules; an empty wrong part is never found.
    const qsizetype at = wrong.isEmpty() ? -1 : sentence.indexOf(wrong, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {sentence, {}, QStringLiteral("  \u2192  ") + fix, {}};
    // "He go home" with wrong "go" and fix "goes" gives "He ", "go", " goes" and " home". The
    // struck part is cut from the sentence, so it keeps the sentence's letter case.
    return {sentence.left(at), sentence.mid(at, wrong.size()), QLatin1Char(' ') + fix,
            sentence.mid(at + wrong.size())};
}

QString DiffLine::html(const QColor &struckColor) const
{
    // pre-wrap keeps runs of spaces, such as the two on each side of the arrow, which rich text
    // would otherwise collapse. Each part is escaped by itself, so the user's text can't act as
    // markup.
    QString text = QStringLiteral("<span style=\"white-space: pre-wrap\">") + before.toHtmlEscaped();
    if (!struck.isEmpty()) {
        text += QStringLiteral("<s style=\"color: rgba(%1, %2, %3, %4)\">")
                       .arg(struckColor.red())
                       .arg(struckColor.green())
                       .arg(struckColor.blue())
                       .arg(struckColor.alpha())
                + struck.toHtmlEscaped() + QStringLiteral("</s>");
    }
    text += QStringLiteral("<span style=\"font-weight: 600\">") + fixText.toHtmlEscaped() + QStringLiteral("</span>")
            + after.toHtmlEscaped() + QStringLiteral("</span>");
    return text;
}
