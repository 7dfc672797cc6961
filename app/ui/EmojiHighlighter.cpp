/*
 * Sets a format that holds just a font family on each emoji run of a text block.
 */
#include "app/ui/EmojiHighlighter.h"

#include "core/text/Unicode.h"

EmojiHighlighter::EmojiHighlighter(const QString &emojiFamily, QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    m_emoji.setFontFamilies(QStringList{emojiFamily});
}

void EmojiHighlighter::highlightBlock(const QString &text)
{
    // setFormat takes a length: a run from 3 to 5 covers two UTF-16 units.
    for (const auto &[start, end] : Unicode::emojiRuns(text))
        setFormat(int(start), int(end - start), m_emoji);
}
