/*
 * Maps feedback verdicts to their wire texts, titles and icon names, and converts a feedback
 * report to and from JSON. A new report passes through the constructor, which normalises the note;
 * toJson then writes it and fromJson restores it with the note untouched. rawValue is the single
 * source of the verdict texts, since fromRawValue searches allCases for a match.
 */
#include "core/models/FeedbackRequest.h"

#include "core/models/Json.h"
#include "core/text/Unicode.h"

using namespace Qt::StringLiterals;

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. A verdict missing from it could not be decoded, because fromRawValue looks nowhere
// else.
const QList<FeedbackVerdict> &FeedbackVerdict::allCases()
{
    static const QList<FeedbackVerdict> cases{missedMistake, badFix, good, wrongMeaning, pickedAlternative};
    return cases;
}

// Leaves out pickedAlternative and has its own order, so an index into this list is not the
// enumerator's value.
const QList<FeedbackVerdict> &FeedbackVerdict::userChoices()
{
    static const QList<FeedbackVerdict> choices{missedMistake, badFix, wrongMeaning, good};
    return choices;
}

std::optional<FeedbackVerdict> FeedbackVerdict::fromRawValue(const QString &rawValue)
{
    for (FeedbackVerdict verdict : allCases()) {
        if (verdict.rawValue() == rawValue)
            return verdict;
    }
    return std::nullopt;
}

QString FeedbackVerdict::rawValue() const
{
    switch (m_value) {
    case missedMistake: return u"missed_mistake"_s;
    case badFix: return u"bad_fix"_s;
    case good: return u"good"_s;
    case wrongMeaning: return u"wrong_meaning"_s;
    case pickedAlternative: return u"picked_alternative"_s;
    }
    return {};
}

QString FeedbackVerdict::title() const
{
    switch (m_value) {
    case missedMistake: return u"Missed a mistake"_s;
    case badFix: return u"Bad fix"_s;
    case good: return u"Good"_s;
    case wrongMeaning: return u"Wrong meaning"_s;
    case pickedAlternative: return u"Picked another meaning"_s;
    }
    return {};
}

QString FeedbackVerdict::symbol() const
{
    switch (m_value) {
    case missedMistake: return u"eye.slash"_s;
    case badFix: return u"xmark.circle"_s;
    case good: return u"hand.thumbsup"_s;
    case wrongMeaning: return u"IconWrongMeaning"_s;
    case pickedAlternative: return u"arrow.triangle.branch"_s;
    }
    return {};
}

FeedbackRequest::Choice::Choice(qint64 index, QString label, QString sentence)
    : index(index)
    , label(std::move(label))
    , sentence(std::move(sentence))
{
}

QJsonObject FeedbackRequest::Choice::toJson() const
{
    return QJsonObject{{u"index"_s, index}, {u"label"_s, label}, {u"sentence"_s, sentence}};
}

FeedbackRequest::Choice FeedbackRequest::Choice::fromJson(const QJsonObject &json)
{
    return Choice(Json::requireInteger(json, "index"_L1), Json::requireString(json, "label"_L1),
                  Json::requireString(json, "sentence"_L1));
}

// The note goes through normalizedNote here, but the fields are public and a later assignment is
// stored as it is.
FeedbackRequest::FeedbackRequest(QString runID, FeedbackVerdict verdict, std::optional<QString> note,
                                 std::optional<Choice> choice)
    : runID(std::move(runID))
    , verdict(verdict)
    , note(normalizedNote(note))
    , choice(std::move(choice))
{
}

std::optional<QString> FeedbackRequest::normalizedNote(const std::optional<QString> &note)
{
    const QString text = note.value_or(QString());
    // Join the lines with one space; every line break (CR LF too) separates, empty pieces go.
    QStringList pieces;
    QString piece;
    for (QChar c : text) {
        if (Unicode::isNewline(c.unicode())) {
            // std::exchange hands over the finished line and leaves an empty one to collect the
            // next. Two breaks in a row find an empty piece the second time and add nothing, so
            // "one\r\n\r\ntwo" becomes "one two".
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    // The last line has no break after it and must be added here, or a note of a single line would
    // be lost.
    if (!piece.isEmpty())
        pieces.append(piece);
    // Trimming comes after joining, so it affects the ends of the whole note and not each line. A
    // line holding one space is not empty: "a", " " and "b" join to "a", three spaces and "b".
    const QString joined = Unicode::trimmedWhitespace(pieces.join(QLatin1Char(' ')));
    if (joined.isEmpty())
        return std::nullopt;
    // The cut comes last, so joined lines and their separating spaces count towards the limit but
    // trimmed ends do not.
    return Unicode::prefixGraphemes(joined, maxNoteLength);
}

QJsonObject FeedbackRequest::toJson() const
{
    QJsonObject json{{u"run_id"_s, runID}, {u"verdict"_s, verdict.rawValue()}};
    if (note)
        json.insert(u"note"_s, *note);
    if (choice)
        json.insert(u"choice"_s, choice->toJson());
    return json;
}

FeedbackRequest FeedbackRequest::fromJson(const QJsonObject &json)
{
    const QString runID = Json::requireString(json, "run_id"_L1);
    const QString rawVerdict = Json::requireString(json, "verdict"_L1);
    const auto verdict = FeedbackVerdict::fromRawValue(rawVerdict);
    if (!verdict)
        throw DecodingError(u"Unknown verdict \"%1\"."_s.arg(rawVerdict));
    // Built without a note and filled in afterwards, so the stored note bypasses normalisation and
    // comes back as it was saved.
    FeedbackRequest request(runID, *verdict);
    request.note = Json::optionalString(json, "note"_L1);
    // A null choice counts as none. Any other value must be a complete choice object, otherwise
    // the whole request fails.
    if (Json::has(json, "choice"_L1))
        request.choice = Choice::fromJson(Json::requireObject(json, "choice"_L1));
    return request;
}

// Uses plain QString comparison, so texts must match exactly, code unit by code unit.
bool operator==(const FeedbackRequest &a, const FeedbackRequest &b)
{
    return a.runID == b.runID && a.verdict == b.verdict && a.note == b.note && a.choice == b.choice;
}
