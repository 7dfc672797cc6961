#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Gives the emoji of a document's text (Unicode::emojiRuns) a colour emoji font, per run,
// as text shaping does: a global fallback to that font would also turn symbols that are
// text by default ("↩") into emoji. Only the font family changes; size, weight and
// colour stay the text's.
class EmojiHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    EmojiHighlighter(const QString &emojiFamily, QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat m_emoji;
};
