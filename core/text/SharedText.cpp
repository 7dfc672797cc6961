/*
 * Picks the first shared item with text worth checking: each is trimmed, blanks and bare links are
 * skipped, and the first one left is cut to the length limit. Later items are not looked at.
 */
#include "core/text/SharedText.h"

#include "core/text/Unicode.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A web address alone: no white space, a valid address with a scheme and a host.
bool isBareLink(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if (Unicode::isWhitespaceOrNewline(c))
            return false;
    }
    // Strict parsing does not repair the input, and "example.com" without a scheme counts as text.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
}

QString cut(const QString &text)
{
    const QStringList characters = Unicode::graphemes(text);
    if (characters.size() <= SharedText::maxLength)
        return text;
    const QStringList head = characters.mid(0, SharedText::maxLength);
    for (qsizetype i = head.size() - 1; i >= 0; --i) {
        const QString &c = head.at(i);
        if (c == "."_L1 || c == "!"_L1 || c == "?"_L1) {
            // Only the last sentence mark is considered, since earlier ones would leave even less.
            // A mark at index 700 keeps 701 characters; one at 300 is passed over for the last
            // space, or a hard cut if there is none.
            if (i >= 501)
                return head.mid(0, i + 1).join(QString());
            break;
        }
    }
    const qsizetype space = head.lastIndexOf(u" "_s);
    if (space >= 0)
        return head.mid(0, space).join(QString());
    return head.join(QString());
}

} // namespace

std::optional<QString> SharedText::prepare(const QStringList &items)
{
    for (const QString &item : items) {
        const QString trimmed = Unicode::trimmedWhitespaceAndNewlines(item);
        if (trimmed.isEmpty() || isBareLink(trimmed))
            continue;
        return cut(trimmed);
    }
    return std::nullopt;
}
