/*
 * Turns the Exec value of a desktop entry into plain command words, in three passes. unescapeValue
 * undoes the escapes of the file format, split then applies quoting and marks words that hold
 * field codes, and execWords drops those words and a leading env. The order matters, because a
 * backslash meant for the quoting rules is itself escaped in the file: "a\\$b" becomes "a\$b" in
 * the first pass and a$b in the second.
 */
#include "app/platform/DesktopEntriesExec.h"

#include <QRegularExpression>

#include <optional>
#include <utility>

namespace {

// The escapes of a desktop entry's string values, undone before the Exec rules apply.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // An unknown escape keeps both characters, so a \" reaches split intact.
        default: out += c; out += next; break;
        }
    }
    return out;
}

// One word while it is being split; fieldCode marks it for removal by execWords.
struct Word
{
    QString text;
    bool fieldCode = false;
};

bool isFieldCode(QChar c)
{
    return QStringLiteral("fFuUdDnNickvm").contains(c);
}

// Splits at unquoted spaces; inside double quotes a backslash keeps the next '"', '`',
// '$' or '\'. Nothing when a quote is left open.
std::optional<QList<Word>> split(const QString &command)
{
    QList<Word> words;
    Word word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < command.size()
                       && QStringLiteral("\"`$\\").contains(command.at(i + 1))) {
                word.text += command.at(++i);
            } else {
                word.text += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            // The exchange also resets fieldCode, so the mark can't pass to the next word.
            if (inWord)
                words.append(std::exchange(word, Word()));
            inWord = false;
            continue;
        }
        // Set before the character is looked at, so that "" still yields an empty word.
        inWord = true;
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('%') && i + 1 < command.size()) {
            // Both characters are consumed: %% adds one '%', a known code marks the whole word
            // (--file=%f is dropped entirely), and an unknown code adds nothing.
            const QChar code = command.at(++i);
            if (code == QLatin1Char('%'))
                word.text += code;
            else if (isFieldCode(code))
                word.fieldCode = true;
        } else {
            word.text += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words.append(word);
    return words;
}

bool isSetting(const QString &word)
{
    // Anchored at the start: LANG=C is a setting, --lang=C is not.
    static const QRegularExpression setting(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*="));
    return setting.match(word).hasMatch();
}

} // namespace

QStringList DesktopEntries::execWords(const QString &exec)
{
    const auto words = split(unescapeValue(exec));
    if (!words)
        return {};
    QStringList out;
    for (const Word &word : *words) {
        if (!word.fieldCode)
            out.append(word.text);
    }
    // For example, env LANG=C editor %U has lost %U by now and leaves just editor.
    if (!out.isEmpty() && (out.first() == QLatin1String("env") || out.first() == QLatin1String("/usr/bin/env"))) {
        out.removeFirst();
        while (!out.isEmpty() && isSetting(out.first()))
            out.removeFirst();
    }
    return out;
}
