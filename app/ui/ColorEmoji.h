#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class EmojiHighlighter;

// Draws the emoji of a TextEdit or TextArea in the desktop's colour emoji font:
//     TextEdit { ColorEmoji.enabled: true }
// Where the desktop has no colour emoji font, nothing changes. Plain Text items have no
// document to mark and are left as they are.
class ColorEmoji : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ColorEmoji is used as an attached property of a text editor.")
    QML_ATTACHED(ColorEmoji)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit ColorEmoji(QObject *textItem);
    ~ColorEmoji() override;

    static ColorEmoji *qmlAttachedProperties(QObject *textItem);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void enabledChanged();

private:
    bool m_enabled = false;
    QPointer<EmojiHighlighter> m_highlighter;
};
