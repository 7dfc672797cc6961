/*
 * Holds only the text being typed; the word list stays in Preferences. `add` and `remove` read the
 * whole list, change it and store it back, and the view learns of it through `myWordsChanged`.
 */
#include "app/settings/MyWordsCardModel.h"

#include "app/services/Preferences.h"
#include "core/client/Brand.h"
#include "core/text/MyWords.h"

MyWordsCardModel::MyWordsCardModel(Preferences &prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
{
    connect(&m_prefs, &Preferences::myWordsChanged, this, &MyWordsCardModel::wordsChanged);
}

QString MyWordsCardModel::footer()
{
    return Brand::name() + QStringLiteral(" keeps these exactly as written. Add several at once with commas.");
}

QStringList MyWordsCardModel::words() const
{
    return m_prefs.myWords();
}

void MyWordsCardModel::setNewWord(const QString &value)
{
    // Stops the round trip with a bound text field: setting the same text again emits nothing.
    if (m_newWord == value)
        return;
    m_newWord = value;
    Q_EMIT newWordChanged();
}

bool MyWordsCardModel::canAdd() const
{
    for (const QChar ch : m_newWord) {
        if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t'))
            return true;
    }
    return false;
}

QString MyWordsCardModel::removeLabel(const QString &word)
{
    return QStringLiteral("Remove ") + word;
}

void MyWordsCardModel::add()
{
    // Preferences stores the list either way and tells only of a changed one.
    m_prefs.setMyWords(MyWords::adding(m_newWord, m_prefs.myWords()));
    // Emptied only after its text was used above; this also turns `canAdd` false through
    // `newWordChanged`.
    setNewWord(QString());
}

void MyWordsCardModel::remove(const QString &word)
{
    QStringList words = m_prefs.myWords();
    words.removeAll(word);
    m_prefs.setMyWords(words);
}
