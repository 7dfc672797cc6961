/*
 * Builds the requests for reading aloud, phrase alignment and transcription, and decodes their
 * replies. Each operation prepares a request, then hands it with its decoder to the client's
 * send(). Speaking and aligning send JSON with a shortened text; transcription sends a multipart
 * body whose boundary must also stand in the header. Decoders check the shape of a reply, and
 * speak() goes on to check the audio and word offsets before it returns a result.
 */
#include "core/speech/LiveSpeech.h"

#include "core/models/Json.h"
#include "core/text/NativeLanguage.h"
#include "core/text/Unicode.h"

#include <QJsonArray>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto speakTimeout = 20s;
constexpr auto alignTimeout = 15s;
constexpr auto transcribeTimeout = 20s;
// Counted in graphemes, not UTF-16 units, so the size() of a shortened text can still be above
// 600.
constexpr qsizetype maxSpokenCharacters = 600;

// The reply as decoded, before its audio and offsets are checked. The optional fields may be
// absent; speak() gives them their defaults.
struct SpeakResponse
{
    QString audioBase64;
    QList<SpokenWord> words;
    std::optional<qint64> durationMs;
    std::optional<bool> cached;
    std::optional<QList<ServerPhrase>> phrases;
};

// One element that is not an object fails the whole list instead of being skipped. The key serves
// only the error message.
template<typename Item>
QList<Item> decodeObjects(const QJsonArray &array, QLatin1StringView key)
{
    QList<Item> items;
    items.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw DecodingError(u"Expected an object in \"%1\"."_s.arg(key));
        items.append(Item::fromJson(element.toObject()));
    }
    return items;
}

SpeakResponse decodeSpeakResponse(const QByteArray &bytes)
{
    const QJsonObject json = Json::parseObject(bytes);
    SpeakResponse response;
    response.audioBase64 = Json::requireString(json, "audio_base64"_L1);
    response.words = decodeObjects<SpokenWord>(Json::requireArray(json, "words"_L1), "words"_L1);
    response.durationMs = Json::optionalInteger(json, "duration_ms"_L1);
    response.cached = Json::optionalBool(json, "cached"_L1);
    // Missing phrases are accepted, but once the key counts as present its value has to be a valid
    // array of objects.
    if (Json::has(json, "phrases"_L1))
        response.phrases = decodeObjects<ServerPhrase>(Json::requireArray(json, "phrases"_L1), "phrases"_L1);
    return response;
}

// Standard base64 without options: the RFC 4648 alphabet with padding, nothing else
// (a line break makes the whole value invalid).
std::optional<QByteArray> strictBase64(const QString &text)
{
    // Padded base64 comes in blocks of four: "QUI=" goes on, "QUI" is refused. An empty text
    // passes and decodes to no bytes, which speak() rejects.
    if (text.size() % 4 != 0)
        return std::nullopt;
    // This runs before toLatin1(), which would replace characters outside Latin-1 and so hide what
    // was really received.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool inAlphabet = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
            || u == '/' || u == '=';
        if (!inAlphabet)
            return std::nullopt;
    }
    // The loop accepts "=" anywhere; a misplaced one is left to the decoder, which with this
    // option reports an error instead of skipping it.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

// The text is taken by value because the coroutine outlives the call expression; the client is
// only referenced and must live until the task ends.
QCoro::Task<SpeakResult> LiveSpeech::speak(LiveAPIClient &client, QString text, SpokenLanguage lang,
                                           CancellationToken cancel)
{
    // The same shortened text goes into the body and into the offset check below, as the service's
    // offsets refer to what it received.
    const QString sent = Unicode::prefixGraphemes(text, maxSpokenCharacters);
    const QByteArray body = Json::serialize(QJsonObject{
        {u"text"_s, sent},
        {u"lang"_s, lang.apiCode()},
        {u"native_lang"_s, NativeLanguage::current().code()},
    });
    LiveAPIClient::Request request = client.buildRequest(u"speak"_s, "POST", speakTimeout, body);
    LiveAPIClient::Decoder<SpeakResponse> decoder = &decodeSpeakResponse;
    const SpeakResponse response = co_await client.send<SpeakResponse>(request, true, decoder, cancel);

    const auto audio = strictBase64(response.audioBase64);
    if (!audio || audio->isEmpty())
        throw APIError::decoding(u"speak: no audio"_s);
    // The service's offsets cut the text later on (highlighting, phrases): keep only
    // words whose offsets fit the text that was sent.
    QList<SpokenWord> words;
    for (const SpokenWord &word : response.words) {
        if (word.fitsIn(sent))
            words.append(word);
    }
    // Absent fields become 0, false and an empty list, so a caller cannot tell a missing duration
    // from a duration of 0.
    co_return SpeakResult(*audio, words, response.durationMs.value_or(0), response.cached.value_or(false),
                          response.phrases.value_or(QList<ServerPhrase>()));
}

QList<ServerPhrase> LiveSpeech::decodeAlignResponse(const QByteArray &bytes)
{
    // A bare array first, then {"phrases": [...]}; the object form's error is the one told.
    try {
        // A JSON object passes this block without an error and is parsed again below. An array
        // with a bad element throws inside the block and also ends up there.
        const QJsonValue value = Json::parseValue(bytes);
        if (value.isArray())
            return decodeObjects<ServerPhrase>(value.toArray(), "phrases"_L1);
    } catch (const DecodingError &) {
    }
    const QJsonObject json = Json::parseObject(bytes);
    return decodeObjects<ServerPhrase>(Json::requireArray(json, "phrases"_L1), "phrases"_L1);
}

QCoro::Task<QList<ServerPhrase>> LiveSpeech::align(LiveAPIClient &client, QString text, CancellationToken cancel)
{
    // Cut to the same limit as in speak(), so for one text both operations send the same
    // beginning. Offsets in the reply are returned unchecked; PhraseAligner::place() tests them
    // against the text.
    const QByteArray body = Json::serialize(QJsonObject{
        {u"text"_s, Unicode::prefixGraphemes(text, maxSpokenCharacters)},
        {u"native_lang"_s, NativeLanguage::current().code()},
    });
    LiveAPIClient::Request request = client.buildRequest(u"align"_s, "POST", alignTimeout, body);
    LiveAPIClient::Decoder<QList<ServerPhrase>> decoder = &decodeAlignResponse;
    co_return co_await client.send<QList<ServerPhrase>>(request, true, decoder, cancel);
}

LiveSpeech::Transcript LiveSpeech::decodeTranscribeResponse(const QByteArray &bytes)
{
    const QJsonObject json = Json::parseObject(bytes);
    // The values are given by position and must follow the field order of Transcript: text, lang,
    // serverMs.
    return Transcript{
        Json::requireString(json, "text"_L1),
        Json::optionalString(json, "lang"_L1),
        Json::optionalInteger(json, "ms"_L1),
    };
}

// Each part is a "--boundary" line, its headers, an empty line and the content. The line breaks
// have to be CRLF, and the empty line is what separates headers from content.
QByteArray LiveSpeech::transcribeBody(const QByteArray &boundary, const QByteArray &audio,
                                      std::optional<SpokenLanguage> language)
{
    const QByteArray crlf = "\r\n";
    QByteArray body;
    body += "--" + boundary + crlf;
    body += "Content-Disposition: form-data; name=\"lang\"" + crlf;
    body += crlf;
    body += (language ? language->apiCode().toUtf8() : QByteArray("auto")) + crlf;
    body += "--" + boundary + crlf;
    body += "Content-Disposition: form-data; name=\"audio\"; filename=\"speech.m4a\"" + crlf;
    body += "Content-Type: audio/mp4" + crlf;
    body += crlf;
    body += audio;
    // This line break belongs to the delimiter that follows, not to the audio, so the recorded
    // bytes arrive unchanged.
    body += crlf;
    // The extra "--" after the boundary marks the end of the body; without it the last part counts
    // as unfinished.
    body += "--" + boundary + "--" + crlf;
    return body;
}

QCoro::Task<LiveSpeech::Transcript> LiveSpeech::transcribeTimed(LiveAPIClient &client, QByteArray audio,
                                                                std::optional<SpokenLanguage> language,
                                                                CancellationToken cancel)
{
    // A fresh boundary per call; a retry sends the same request, boundary included.
    const QByteArray boundary = "fexlo-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
    LiveAPIClient::Request request = client.buildRequest(u"transcribe"_s, "POST", transcribeTimeout);
    request.body = transcribeBody(boundary, audio, language);
    // Names the boundary used in the body just built. The two must be identical, or the receiver
    // cannot split the parts.
    request.request.setRawHeader("content-type", "multipart/form-data; boundary=" + boundary);
    LiveAPIClient::Decoder<Transcript> decoder = &decodeTranscribeResponse;
    co_return co_await client.send<Transcript>(request, true, decoder, cancel);
}
