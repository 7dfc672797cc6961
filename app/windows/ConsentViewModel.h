#pragma once

#include "app/windows/FirstRunRoutes.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Preferences;

// The AI-consent window: which outside services get the user's text, and the answer.
// Both answers write the two consent settings at once, close the window and have the
// router test the server again; agreeing also opens the empty panel. Closing the window
// any other way writes nothing. Return agrees.
//
// The shell opens it as the window of kind `consent` through FirstRunWindows::consent(), a
// widget window around ConsentView.qml, titled "AI services", 480 wide and as tall as its text.
// QML owners can load qrc:/Fexlo/windows/ConsentWindow.qml with the initial property "model".
class ConsentViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window's owner")

    Q_PROPERTY(QString windowTitle READ windowTitle CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString lead READ lead CONSTANT)
    // One map per service: name, gets.
    Q_PROPERTY(QVariantList services READ services CONSTANT)
    Q_PROPERTY(QStringList footnotes READ footnotes CONSTANT)
    // The privacy line as rich text: the words "Privacy policy" linking to the address.
    Q_PROPERTY(QString privacyLink READ privacyLink CONSTANT)
    Q_PROPERTY(QString notNowText READ notNowText CONSTANT)
    Q_PROPERTY(QString agreeText READ agreeText CONSTANT)

public:
    ConsentViewModel(Preferences &prefs, FirstRunRoutes routes, QObject *parent = nullptr);

    static QString windowTitle() { return QStringLiteral("AI services"); }
    static QString title() { return QStringLiteral("Before your first fix"); }
    static QString lead();
    static QVariantList services();
    static QStringList footnotes();
    static QString privacyLink();
    static QString notNowText() { return QStringLiteral("Not now"); }
    static QString agreeText() { return QStringLiteral("Agree and Continue"); }

    Q_INVOKABLE void notNow();
    Q_INVOKABLE void agree();
    Q_INVOKABLE void openLink(const QString &url);
    // The privacy link from the keyboard.
    Q_INVOKABLE void openPrivacyPolicy();
    // The window's keys: Return and Enter agree. True when the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

private:
    void answer(int version, bool openPanel);

    Preferences &m_prefs;
    FirstRunRoutes m_routes;
};
