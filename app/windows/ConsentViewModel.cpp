/*
 * Gives the consent window its texts and carries out the user's answer. agree() and notNow(),
 * which handleKey() also calls, differ only in what they pass to answer(): the version to store
 * and whether the panel opens. The texts are static and need no instance; the answer works through
 * the preferences and the routes.
 */
#include "app/windows/ConsentViewModel.h"

#include "app/services/Preferences.h"
#include "app/windows/AIConsent.h"
#include "core/client/Brand.h"

ConsentViewModel::ConsentViewModel(Preferences &prefs, FirstRunRoutes routes, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_routes(std::move(routes))
{
}

QString ConsentViewModel::lead()
{
    return QStringLiteral("To fix your messages, ") + Brand::name()
        + QStringLiteral(" sends them to these AI services:");
}

QVariantList ConsentViewModel::services()
{
    QVariantList list;
    for (const auto &service : AIConsent::services())
        list << QVariantMap{{QStringLiteral("name"), service.name}, {QStringLiteral("gets"), service.gets}};
    return list;
}

QStringList ConsentViewModel::footnotes()
{
    return {QStringLiteral("When you hold the mic, your voice is turned into text on Quendix's own server, not by "
                           "these services."),
            QStringLiteral("Nothing is used for ads or sold. You can delete your data any time in Settings.")};
}

QString ConsentViewModel::privacyLink()
{
    // Encoded as a URL first, then escaped for the attribute, where a bare quote or ampersand
    // could break the markup.
    const QString address = Brand::privacyURL().toString(QUrl::FullyEncoded);
    return QStringLiteral("<a href=\"") + address.toHtmlEscaped() + QStringLiteral("\">Privacy policy</a>");
}

void ConsentViewModel::notNow()
{
    // 0 is below AIConsent::version, so it does not count as consent; it also replaces an
    // agreement stored earlier.
    answer(0, false);
}

void ConsentViewModel::agree()
{
    answer(AIConsent::version, true);
}

void ConsentViewModel::answer(int version, bool openPanel)
{
    // Stored before any route runs: the preferences are reached through this object, which closing
    // may destroy, and the router is refreshed with the answer already in place.
    m_prefs.setAiConsentVersion(version);
    m_prefs.setAiConsentAsked(true);
    // Closing may destroy this object with its window: work from a copy.
    const FirstRunRoutes routes = m_routes;
    FirstRunRoutes::run(routes.closeConsent);
    FirstRunRoutes::run(routes.refreshRouter);
    // At once, while the router is still testing the server.
    if (openPanel)
        FirstRunRoutes::run(routes.checkText);
}

// The given text is only compared; the address opened is Brand's own.
void ConsentViewModel::openLink(const QString &url)
{
    // Only the one address this window shows.
    if (QUrl(url) == Brand::privacyURL())
        openPrivacyPolicy();
}

void ConsentViewModel::openPrivacyPolicy()
{
    m_routes.open(Brand::privacyURL());
}

bool ConsentViewModel::handleKey(int key, int modifiers)
{
    // Qt marks the keypad's Enter with KeypadModifier, so that one is masked out. With Shift, Ctrl
    // or another modifier the key is left unused.
    if ((Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Return is the default button's, Escape the cancel button's, as in any dialog.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        agree();
        return true;
    }
    if (key == Qt::Key_Escape) {
        notNow();
        return true;
    }
    return false;
}
