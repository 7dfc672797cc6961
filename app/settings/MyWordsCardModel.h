#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class Preferences;

// The "My words" card: the words corrections leave exactly as written, as chips with a
// remove button, and a field that adds one or several (comma-separated). The list's
// rules (trimmed, 40 characters, no case-insensitive duplicates, 50 entries) are
// MyWords's; the card stores what they give. Main thread only. QML: MyWordsCard.qml.
class MyWordsCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Learning pane")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString addText READ addText CONSTANT)
    Q_PROPERTY(QStringList words READ words NOTIFY wordsChanged)
    Q_PROPERTY(QString newWord READ newWord WRITE setNewWord NOTIFY newWordChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY newWordChanged)

public:
    explicit MyWordsCardModel(Preferences &prefs, QObject *parent = nullptr);

    static QString title() { return QStringLiteral("My words"); }
    static QString footer();
    static QString placeholder() { return QStringLiteral("Add a name"); }
    static QString addText() { return QStringLiteral("Add"); }
    QStringList words() const;
    QString newWord() const { return m_newWord; }
    void setNewWord(const QString &value);
    // The field holds more than spaces and tabs (a line break counts as text here).
    bool canAdd() const;
    Q_INVOKABLE static QString removeLabel(const QString &word);

    // Adds the field's pieces and empties the field, also when nothing was added.
    Q_INVOKABLE void add();
    // Removes every entry exactly equal to `word`.
    Q_INVOKABLE void remove(const QString &word);

Q_SIGNALS:
    void wordsChanged();
    void newWordChanged();

private:
    Preferences &m_prefs;
    QString m_newWord;
};
