#pragma once

#include "core/models/TranslateResult.h"
#include "core/text/NativeLanguage.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The middle of the translate panel while a translation loads, after it failed and
// when it is done: the loader and the placeholder sentence, the failure with "Try
// again", or the header (target language with its flag, the tone), the translation, its
// meaning, the tone note, the phrase to learn, the nudge and the idioms. Every size is a
// multiple of one base size. The view shows service text as plain text only.
class TranslateResultModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the translate panel")

    // "idle", "loading", "done" or "failed".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString loaderLabel READ loaderLabel CONSTANT)
    Q_PROPERTY(QString placeholderSentence READ placeholderSentence CONSTANT)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(QString retryTitle READ retryTitle CONSTANT)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QString flagCountry READ flagCountry NOTIFY changed)
    Q_PROPERTY(QString languageName READ languageName NOTIFY changed)
    // Empty when no tone capsule shows.
    Q_PROPERTY(QString toneLabel READ toneLabel NOTIFY changed)
    Q_PROPERTY(QString toneAccessibleName READ toneAccessibleName NOTIFY changed)
    Q_PROPERTY(QString translation READ translation NOTIFY changed)
    Q_PROPERTY(bool showsMeaning READ showsMeaning NOTIFY changed)
    Q_PROPERTY(QString meaning READ meaning NOTIFY changed)
    // An empty note or nudge still takes its row.
    Q_PROPERTY(bool showsToneNote READ showsToneNote NOTIFY changed)
    Q_PROPERTY(QString toneNote READ toneNote NOTIFY changed)
    Q_PROPERTY(bool showsChunk READ showsChunk NOTIFY changed)
    Q_PROPERTY(QString chunkHeading READ chunkHeading CONSTANT)
    Q_PROPERTY(QString chunkText READ chunkText NOTIFY changed)
    Q_PROPERTY(QString chunkMeaning READ chunkMeaning NOTIFY changed)
    Q_PROPERTY(bool showsNudge READ showsNudge NOTIFY changed)
    Q_PROPERTY(QString nudge READ nudge NOTIFY changed)
    // Entries with phrase and meaning, in the answer's order; the heading is empty
    // without idioms.
    Q_PROPERTY(QVariantList idioms READ idioms NOTIFY changed)
    Q_PROPERTY(QString idiomsHeading READ idiomsHeading NOTIFY changed)

    // Sizes, in pixels, for the panel's base of 17.
    Q_PROPERTY(double translationSize READ translationSize CONSTANT)
    Q_PROPERTY(double meaningSize READ meaningSize CONSTANT)
    Q_PROPERTY(double noteSize READ noteSize CONSTANT)
    Q_PROPERTY(double languageNameSize READ languageNameSize CONSTANT)
    Q_PROPERTY(double smallLabelSize READ smallLabelSize CONSTANT)
    Q_PROPERTY(double cardPhraseSize READ cardPhraseSize CONSTANT)
    Q_PROPERTY(double cardGlossSize READ cardGlossSize CONSTANT)
    Q_PROPERTY(double rowSpacing READ rowSpacing CONSTANT)
    Q_PROPERTY(double idiomSpacing READ idiomSpacing CONSTANT)

public:
    // The header's target language: its name and its flag's country.
    struct Header
    {
        QString name;
        QString country;
        friend bool operator==(const Header &, const Header &) = default;
    };

    static constexpr double base = 17;

    explicit TranslateResultModel(QObject *parent = nullptr);

    // The phase's name, its failure sentence, the last answer and the user's language.
    void setState(const QString &phase, const QString &failure, const std::optional<TranslateResult> &result,
                  NativeLanguage language);

    QString phase() const { return m_phase; }
    static QString loaderLabel() { return QStringLiteral("Translating…"); }
    static QString placeholderSentence()
    {
        return QStringLiteral("Haftaya kısaca görüşelim, bu işte ilerleme sağlayabilir miyiz.");
    }
    QString failure() const { return m_phase == QLatin1String("failed") ? m_failure : QString(); }
    static QString retryTitle() { return QStringLiteral("Try again"); }
    // Done with an answer.
    bool hasResult() const { return m_phase == QLatin1String("done") && m_result.has_value(); }
    QString flagCountry() const { return header().country; }
    QString languageName() const { return header().name; }
    QString toneLabel() const;
    QString toneAccessibleName() const;
    QString translation() const { return m_result ? m_result->translation : QString(); }
    bool showsMeaning() const { return m_result && m_result->meaning && !m_result->meaning->isEmpty(); }
    QString meaning() const { return showsMeaning() ? *m_result->meaning : QString(); }
    bool showsToneNote() const { return m_result && m_result->toneNote.has_value(); }
    QString toneNote() const { return showsToneNote() ? *m_result->toneNote : QString(); }
    bool showsChunk() const { return m_result && m_result->chunk.has_value(); }
    static QString chunkHeading() { return QStringLiteral("Phrase to learn"); }
    QString chunkText() const { return showsChunk() ? m_result->chunk->text : QString(); }
    QString chunkMeaning() const { return showsChunk() ? m_result->chunk->meaning : QString(); }
    bool showsNudge() const { return m_result && m_result->nudge.has_value(); }
    QString nudge() const { return showsNudge() ? *m_result->nudge : QString(); }
    QVariantList idioms() const;
    QString idiomsHeading() const;

    static double translationSize() { return base; }
    static double meaningSize() { return base * 0.8; }
    static double noteSize() { return base * 0.74; }
    static double languageNameSize() { return base * 0.72; }
    static double smallLabelSize() { return base * 0.68; }
    static double cardPhraseSize() { return base * 0.82; }
    static double cardGlossSize() { return base * 0.78; }
    static double rowSpacing() { return base * 0.7; }
    static double idiomSpacing() { return base * 0.45; }

    // The rules.
    // "English" with the English flag toward English (any "en…" code); else the known
    // language of that exact code; else the user's own language.
    static Header headerFor(const std::optional<QString> &targetLang, NativeLanguage fallback);
    // "Idiom" for one, "Idioms" for more, nothing for none.
    static QString idiomsHeadingFor(qsizetype count);

    // "Try again" after a failure.
    Q_INVOKABLE void retry() { Q_EMIT retryRequested(); }

Q_SIGNALS:
    void changed();
    void retryRequested();

private:
    Header header() const;

    QString m_phase = QStringLiteral("idle");
    QString m_failure;
    std::optional<TranslateResult> m_result;
    NativeLanguage m_language = NativeLanguage::tr;
};
