/*
 * Joins a text with a speech player and turns the player's state into values a view can bind to.
 * Those values are worked out on demand, so the setters and the player's signals mostly just
 * announce that they may have changed. The current phrase is the exception: it is cached, and
 * followPlayer() refreshes it. The spoken position and the current phrase need the player's text
 * to equal this one, while the phrase rows depend on hasMeanings() instead.
 */
#include "app/speech/AlignedTextModel.h"

#include "app/speech/AlignedSpeechPlayer.h"

#include <QVariantMap>

namespace {

// Escaped for rich text, keeping runs of spaces and line breaks as typed.
QString escaped(const QString &text)
{
    // Escaping comes first: the other way round, the inserted break tags would be escaped too and
    // show up as text.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return html;
}

// The body goes in as it is, so it must be escaped already.
QString wrapped(const QString &body)
{
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + body + QStringLiteral("</span>");
}

} // namespace

AlignedTextModel::AlignedTextModel(QObject *parent)
    : QObject(parent)
{
}

void AlignedTextModel::setText(const QString &value)
{
    if (m_text == value)
        return;
    m_text = value;
    Q_EMIT textChanged();
    Q_EMIT contentChanged();
    Q_EMIT phraseRowsChanged();
    // A new text can start or stop matching the player's, which changes the current phrase
    // although the player did nothing.
    followPlayer();
}

void AlignedTextModel::setPlayer(AlignedSpeechPlayer *value)
{
    if (m_player == value)
        return;
    // Without this the former player's signals would go on refreshing the model.
    if (m_player)
        m_player->disconnect(this);
    m_player = value;
    if (m_player) {
        const auto content = [this] {
            Q_EMIT contentChanged();
            followPlayer();
        };
        connect(m_player, &AlignedSpeechPlayer::textChanged, this, content);
        // A moving word leaves the phrase rows alone, so they are not announced and a view need
        // not rebuild them for each word.
        connect(m_player, &AlignedSpeechPlayer::rangeChanged, this, &AlignedTextModel::contentChanged);
        connect(m_player, &AlignedSpeechPlayer::phrasesTextChanged, this, content);
        connect(m_player, &AlignedSpeechPlayer::phrasesChanged, this, [this] {
            Q_EMIT contentChanged();
            Q_EMIT phraseRowsChanged();
        });
        connect(m_player, &AlignedSpeechPlayer::phraseIndexChanged, this, &AlignedTextModel::followPlayer);
    }
    Q_EMIT playerChanged();
    Q_EMIT contentChanged();
    Q_EMIT phraseRowsChanged();
    followPlayer();
}

void AlignedTextModel::setShowTurkish(bool value)
{
    if (m_showTurkish == value)
        return;
    m_showTurkish = value;
    Q_EMIT showTurkishChanged();
    Q_EMIT phraseRowsChanged();
}

bool AlignedTextModel::playerReadsThis() const
{
    return m_player && m_player->text() == m_text;
}

bool AlignedTextModel::showsPhrases() const
{
    return m_player && m_player->hasMeanings(m_text);
}

// Checks the player's range against this text before handing it out, so the start and length
// derived from it fall within the text.
std::optional<TextRange> AlignedTextModel::spokenRange() const
{
    if (!playerReadsThis())
        return std::nullopt;
    const std::optional<TextRange> range = m_player->range();
    if (!range || !range->isValidIn(m_text))
        return std::nullopt;
    return range;
}

int AlignedTextModel::spokenStart() const
{
    const std::optional<TextRange> range = spokenRange();
    return range ? int(range->location) : -1;
}

int AlignedTextModel::spokenLength() const
{
    const std::optional<TextRange> range = spokenRange();
    return range ? int(range->length) : 0;
}

QVariantList AlignedTextModel::phraseRows() const
{
    QVariantList rows;
    if (!showsPhrases())
        return rows;
    for (const AlignedPhrase &phrase : m_player->phrases()) {
        const QString meaning = m_showTurkish && phrase.tr ? *phrase.tr : QString();
        // With the phrase "Good luck" and the meaning "İyi şanslar" the accessible name is "Good
        // luck. İyi şanslar"; with the meaning hidden or absent it is just "Good luck".
        rows.append(QVariantMap{
            {QStringLiteral("english"), phrase.en},
            {QStringLiteral("meaning"), meaning},
            {QStringLiteral("accessibleName"), meaning.isEmpty() ? phrase.en : phrase.en + QStringLiteral(". ") + meaning},
        });
    }
    return rows;
}

int AlignedTextModel::currentPhrase() const
{
    return m_currentPhrase;
}

void AlignedTextModel::followPlayer()
{
    int current = -1;
    if (playerReadsThis()) {
        if (const auto index = m_player->phraseIndex())
            current = int(*index);
    }
    // Several signals lead here for one change of the player, so only a real difference is
    // announced.
    if (current == m_currentPhrase)
        return;
    m_currentPhrase = current;
    Q_EMIT currentPhraseChanged();
}

void AlignedTextModel::playPhrase(int index)
{
    if (m_player)
        m_player->playPhrase(index);
}

QString AlignedTextModel::highlighted(const QString &text, const std::optional<TextRange> &range, const QColor &color)
{
    // The range counts units of the unescaped text, so the text is cut first and its three pieces
    // are escaped separately. Escaping first would shift the positions: an ampersand grows from
    // one character to five. For "Good day" with location 5 and length 3 the pieces are "Good ",
    // "day" and an empty rest.
    if (!range || !range->isValidIn(text))
        return wrapped(escaped(text));
    QColor tint = color;
    // Replaces the alpha the color came with. HexArgb puts alpha in front: 0.6 of 255 is 153, hex
    // 99, so pure yellow becomes #99ffff00.
    tint.setAlphaF(0.6f);
    const QString css = tint.name(QColor::HexArgb);
    return wrapped(escaped(text.left(range->location)) + QStringLiteral("<span style=\"background-color: ") + css
                   + QStringLiteral("\">") + escaped(text.mid(range->location, range->length))
                   + QStringLiteral("</span>") + escaped(text.mid(range->end())));
}
