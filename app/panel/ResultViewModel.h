#pragma once

#include "app/panel/PanelRunState.h"
#include "app/panel/TextPiecesModel.h"
#include "app/speech/AlignedSpeechPlayer.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Theme;

// Everything the done phase's result view shows, derived from the run: the header, the
// corrected text with its changes marked (as rich text built from escaped words), the
// meaning, the intent line, the alternatives, the one lesson box, the further changes,
// the long-sentence tip and the closing line.
class ResultViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's owner")

    // FINAL properties: the QML compiler turns the bindings that read them into C++;
    // the others are interpreted, and compiled at run time (a pause) once they ran a
    // few times, which is when an answer ends.
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed FINAL)
    Q_PROPERTY(bool offline READ offline NOTIFY changed FINAL)
    Q_PROPERTY(QString offlineText READ offlineText CONSTANT FINAL)
    Q_PROPERTY(QString header READ header NOTIFY changed FINAL)
    // The fix with its changes marked, or, while Listen reads it, with the spoken word
    // marked, as rich-text pieces handed over one a frame (see correctedPieces).
    Q_PROPERTY(QAbstractListModel *correctedPieces READ correctedPiecesModel CONSTANT FINAL)
    Q_PROPERTY(QString diffNote READ diffNote NOTIFY changed FINAL)
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY changed FINAL)
    Q_PROPERTY(QString meaning READ meaning NOTIFY changed FINAL)
    // The native language's badge before the meaning ("TR"), and the line's spoken name.
    Q_PROPERTY(QString meaningBadge READ meaningBadge NOTIFY changed FINAL)
    Q_PROPERTY(QString meaningAccessibleName READ meaningAccessibleName NOTIFY changed FINAL)
    Q_PROPERTY(QString intentLine READ intentLine NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList alternatives READ alternatives NOTIFY changed FINAL)
    // One alternative is offered as a single "Did you mean: …?" button; two or more as
    // chips under a header.
    Q_PROPERTY(bool singleAlternative READ singleAlternative NOTIFY changed FINAL)
    Q_PROPERTY(QString alternativesHeader READ alternativesHeader CONSTANT FINAL)
    Q_PROPERTY(QString moreTitle READ moreTitle NOTIFY changed FINAL)
    // The single alternative's label: "Did you mean: " and "?" in the secondary colour
    // around the sentence in semibold (escaped).
    Q_PROPERTY(QString didYouMeanRichText READ didYouMeanRichText NOTIFY changed FINAL)
    Q_PROPERTY(bool hasLesson READ hasLesson NOTIFY changed FINAL)
    Q_PROPERTY(QString lessonSymbol READ lessonSymbol NOTIFY changed FINAL)
    Q_PROPERTY(QString lessonTitle READ lessonTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString lessonSubtitle READ lessonSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(QString lessonText READ lessonText NOTIFY changed FINAL)
    Q_PROPERTY(QStringList otherFixes READ otherFixes NOTIFY changed FINAL)
    Q_PROPERTY(QString longTip READ longTip NOTIFY changed FINAL)
    Q_PROPERTY(QString closingSymbol READ closingSymbol NOTIFY changed FINAL)
    Q_PROPERTY(QString closingText READ closingText NOTIFY changed FINAL)
    Q_PROPERTY(bool explainNative READ explainNative NOTIFY changed FINAL)
    // The explanation-language pill: the native language's code, flag and name.
    Q_PROPERTY(QString nativeCode READ nativeCode NOTIFY changed FINAL)
    Q_PROPERTY(QString nativeCountry READ nativeCountry NOTIFY changed FINAL)
    Q_PROPERTY(QString nativeName READ nativeName NOTIFY changed FINAL)
    Q_PROPERTY(QString englishCountry READ englishCountry CONSTANT FINAL)
    Q_PROPERTY(QString pillTooltip READ pillTooltip CONSTANT FINAL)
    // The fix as plain text, and the shared speech player that may be reading it.
    Q_PROPERTY(QString correctedText READ correctedText NOTIFY changed FINAL)
    Q_PROPERTY(AlignedSpeechPlayer *listen READ listen NOTIFY listenChanged FINAL)
    // While Listen reads the fix: the piece that holds the word being spoken and the
    // word's place in it; -1, -1 and 0 otherwise. The view marks it behind the text.
    Q_PROPERTY(int spokenPiece READ spokenPiece NOTIFY spokenWordChanged FINAL)
    Q_PROPERTY(int spokenStart READ spokenStart NOTIFY spokenWordChanged FINAL)
    Q_PROPERTY(int spokenLength READ spokenLength NOTIFY spokenWordChanged FINAL)

public:
    struct Colors
    {
        QColor primary;
        QColor secondary;
        QColor added;
        QColor marker;
        // The line under the words of the explained fix, or of the saved phrase.
        QColor underline;
    };

    explicit ResultViewModel(Theme *theme, QObject *parent = nullptr);

    void setState(const PanelRunState &state);
    const PanelRunState &state() const { return m_state; }
    // The colours of the marked text.
    Colors colors() const;
    // The words of a mistake's fix that the marked text underlines: lower-cased, split at
    // spaces only, punctuation kept.
    static QStringList highlightWords(const std::optional<Mistake> &mistake);
    void setShowMeaning(bool show);

    bool hasResult() const { return m_state.result.has_value(); }
    bool offline() const { return m_state.usedOffline; }
    static QString offlineText();
    QString header() const;
    // The marked fix (at most maxShownWords words) cut into pieces of a few hundred
    // characters (TextPieces), each laid out in a text item of its own, so that no frame
    // lays out more than one; the pieces joined by line breaks are the whole marked text.
    QStringList correctedPieces() const;
    QString correctedRichText() const;
    QAbstractListModel *correctedPiecesModel() { return &m_pieces; }
    QString accessibleText() const;
    // Empty when the meaning row is absent.
    QString meaning() const;
    QString meaningBadge() const;
    QString meaningAccessibleName() const;
    QString intentLine() const;
    // The alternatives shown (at most two): number, label, sentence, meaning (empty when
    // hidden), chosen, accessibleName and hint.
    QVariantList alternatives() const;
    bool singleAlternative() const;
    QString didYouMeanRichText() const;
    static QString alternativesHeader() { return QStringLiteral("Did you mean…?"); }
    // "More · 3 changes"; empty without further changes.
    QString moreTitle() const;
    bool hasLesson() const;
    QString lessonSymbol() const;
    QString lessonTitle() const;
    QString lessonSubtitle() const;
    QString lessonText() const;
    QStringList otherFixes() const;
    QString longTip() const;
    QString closingSymbol() const;
    QString closingText() const;
    bool explainNative() const { return m_state.explainIn == ExplainLanguage::native; }
    static QString nativeCode();
    static QString nativeCountry();
    static QString nativeName();
    static QString englishCountry();
    static QString pillTooltip() { return QStringLiteral("Switch with Ctrl+T"); }

    // A long answer shows this many words of its difference (or of its text); the rest
    // is cut with an ellipsis, and the note says so.
    static constexpr qsizetype maxShownWords = 2000;
    // A line under the text while its difference is computed, when it has too many
    // changes to mark, or when only its beginning is shown; empty otherwise.
    QString diffNote() const;

    // The word difference as rich text: removed words struck through in the secondary
    // colour, added words green and medium, added words among `highlight` (see
    // highlightWords) in the primary colour, underlined in the underline colour; joined
    // with single unstyled
    // spaces. Every word is escaped; every struck or underlined word has a colour of its
    // own (MarkedSpans).
    static QString diffRichText(const QList<WordDiff::Token> &tokens, const QStringList &highlight, const Colors &colors);
    // `text` with the first case-insensitive occurrence of `phrase` set medium in the
    // primary colour, underlined word by word in the underline colour.
    static QString phraseRichText(const QString &text, const QString &phrase, const Colors &colors);

    QString correctedText() const { return m_state.result ? m_state.result->corrected : QString(); }
    AlignedSpeechPlayer *listen() const { return m_listen; }
    void setListen(AlignedSpeechPlayer *player);
    int spokenPiece() const { return spokenWord().piece; }
    int spokenStart() const { return spokenWord().start; }
    int spokenLength() const { return spokenWord().length; }

    // Input from the view.
    Q_INVOKABLE void pickAlternative(int index);
    Q_INVOKABLE void setExplainNative(bool native);

Q_SIGNALS:
    void changed();
    void alternativePicked(int index);
    void listenChanged();
    void correctedRichTextChanged();
    void spokenWordChanged();
    void explainInPicked(ExplainLanguage language);

private:
    // The speech player is reading the fix (its text, as speech trims it).
    bool listenReadsTheFix() const;
    struct SpokenSpot
    {
        int piece = -1;
        int start = -1;
        int length = 0;
    };
    SpokenSpot spokenWord() const;

    Theme *m_theme;
    PanelRunState m_state;
    bool m_showMeaning = true;
    QPointer<AlignedSpeechPlayer> m_listen;
    TextPiecesModel m_pieces;
};
