#pragma once

#include "core/speech/TextRange.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AlignedSpeechPlayer;

// What the aligned text view shows of a text that the speech player may be reading:
// the phrases with their meanings as buttons when the player has meanings for this
// text, else the text with the word being spoken marked. Text from the service is
// escaped before it enters rich text (`highlighted`, for views that show rich text).
class AlignedTextModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(AlignedSpeechPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool showTurkish READ showTurkish WRITE setShowTurkish NOTIFY showTurkishChanged)
    Q_PROPERTY(bool showsPhrases READ showsPhrases NOTIFY contentChanged)
    Q_PROPERTY(int spokenStart READ spokenStart NOTIFY contentChanged)
    Q_PROPERTY(int spokenLength READ spokenLength NOTIFY contentChanged)
    Q_PROPERTY(QVariantList phraseRows READ phraseRows NOTIFY phraseRowsChanged)
    Q_PROPERTY(int currentPhrase READ currentPhrase NOTIFY currentPhraseChanged)
    Q_PROPERTY(QString phraseHint READ phraseHintText CONSTANT)

public:
    // The accessibility hint of a phrase button.
    static inline const QString phraseHint = QStringLiteral("Plays this phrase");

    explicit AlignedTextModel(QObject *parent = nullptr);
    QString phraseHintText() const { return phraseHint; }

    QString text() const { return m_text; }
    void setText(const QString &value);
    AlignedSpeechPlayer *player() const { return m_player; }
    void setPlayer(AlignedSpeechPlayer *value);
    bool showTurkish() const { return m_showTurkish; }
    void setShowTurkish(bool value);

    bool showsPhrases() const;
    // Where the word being spoken is in `text` (UTF-16 units): -1 and 0 when the player
    // is not reading this text or no word is current.
    int spokenStart() const;
    int spokenLength() const;
    // One map per phrase: "english", "meaning" (empty when none or not shown) and
    // "accessibleName".
    QVariantList phraseRows() const;
    // The phrase being spoken in this text; -1 when none.
    int currentPhrase() const;

    Q_INVOKABLE void playPhrase(int index);

    // `text` as rich text with the span `range` on a background of `color` at 0.6
    // opacity; plain (escaped) when there is no range or it does not fall on the text.
    static QString highlighted(const QString &text, const std::optional<TextRange> &range, const QColor &color);

Q_SIGNALS:
    void textChanged();
    void playerChanged();
    void showTurkishChanged();
    void contentChanged();
    void phraseRowsChanged();
    void currentPhraseChanged();

private:
    void followPlayer();
    bool playerReadsThis() const;
    std::optional<TextRange> spokenRange() const;

    QString m_text;
    QPointer<AlignedSpeechPlayer> m_player;
    bool m_showTurkish = true;
    int m_currentPhrase = -1;
};
