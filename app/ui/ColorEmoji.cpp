/*
 * Keeps an EmojiHighlighter on a text editor's document while enabled is true and deletes it when
 * the property turns false or the attached object goes.
 */
#include "app/ui/ColorEmoji.h"

#include "app/ui/ColorEmojiFont.h"
#include "app/ui/EmojiHighlighter.h"

#include <QQmlInfo>
#include <QQuickTextDocument>
#include <QTextDocument>

ColorEmoji::ColorEmoji(QObject *textItem)
    : QObject(textItem)
{
}

ColorEmoji::~ColorEmoji()
{
    // The pointer is null if the document has already deleted the highlighter, and deleting null
    // does nothing.
    delete m_highlighter;
}

ColorEmoji *ColorEmoji::qmlAttachedProperties(QObject *textItem)
{
    return new ColorEmoji(textItem);
}

void ColorEmoji::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
    if (!enabled) {
        delete m_highlighter;
        return;
    }
    // The parent is the item this is attached to. Its document is looked up by property name, so
    // an item without that property yields null.
    auto *document = qobject_cast<QQuickTextDocument *>(parent()->property("textDocument").value<QObject *>());
    if (!document || !document->textDocument()) {
        qmlWarning(parent()) << "ColorEmoji needs a TextEdit or a TextArea";
        return;
    }
    const QString family = ColorEmojiFont::family();
    if (family.isEmpty())
        return;
    // The document owns it too, so it goes with the document if the item goes first.
    m_highlighter = new EmojiHighlighter(family, document->textDocument());
}
