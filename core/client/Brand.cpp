/*
 * Supplies the fixed texts and web addresses that the rest of the program shows or connects to.
 * Addresses written as constants go through a strict parse that stops the program on a bad one,
 * and this happens when the getter is first called, not at start-up. The site address is the root
 * for the domain, the privacy page and the appcast, so changing it moves all three.
 */
#include "core/client/Brand.h"

#include "core/BuildConfig.h"

using namespace Qt::StringLiterals;

namespace {

// Parses a fixed address; a malformed one is a build mistake and stops the program.
QUrl fixedURL(const char *text)
{
    const QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        qFatal("Brand: malformed address constant: %s", text);
    return url;
}

// The address with one path component added behind a single slash.
QUrl appendingComponent(QUrl url, const QString &component)
{
    // Taken in encoded form so that escapes already in the path survive being written back.
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    // A slash inside the component is escaped too, so "a/b" is added as "a%2Fb" and stays one
    // component. TolerantMode keeps these escapes; the default DecodedMode would turn each "%"
    // into "%25".
    url.setPath(path + QString::fromLatin1(QUrl::toPercentEncoding(component)), QUrl::TolerantMode);
    return url;
}

} // namespace

QString Brand::name()
{
    return u"Quendix"_s;
}

QString Brand::company()
{
    return u"Tessolt"_s;
}

QUrl Brand::companyURL()
{
    static const QUrl url = fixedURL("https://tessolt.invalid/");
    return url;
}

QString Brand::byline()
{
    return u"Quendix by Tessolt"_s;
}

QString Brand::copyright()
{
    return u"© 2026 Tessolt. All rights reserved."_s;
}

QString Brand::supportEmail()
{
    return u"support@quendix.invalid"_s;
}

QUrl Brand::supportURL()
{
    return fixedURL("mailto:support@quendix.invalid");
}

QUrl Brand::siteURL()
{
    static const QUrl url = fixedURL("https://quendix.invalid/");
    return url;
}

QString Brand::domain()
{
    return siteURL().host(QUrl::FullyEncoded);
}

QUrl Brand::privacyURL()
{
    return appendingComponent(siteURL(), u"privacy"_s);
}

QUrl Brand::appcastURL()
{
    return appendingComponent(siteURL(), u"appcast.xml"_s);
}

QUrl Brand::updateFeedURL()
{
    // The empty case is tested first because fixedURL() would stop the program on an empty text.
    static const QUrl url = QByteArrayView(FEXLO_UPDATE_FEED_URL).isEmpty() ? QUrl() : fixedURL(FEXLO_UPDATE_FEED_URL);
    return url;
}

QString Brand::aiNote()
{
    return u"Fixes and translations are written by AI. They can be wrong, so check before you send."_s;
}

QString Brand::bundleID()
{
    return u"ai.tessolt.fexlo.mac"_s;
}

QString Brand::legacyBundleID()
{
    return u"app.fexlo.mac"_s;
}

QUrl Brand::defaultBaseURL()
{
    static const QUrl url = fixedURL(FEXLO_PUBLIC_BASE_URL);
    return url;
}

QUrl Brand::publicFallbackURL()
{
    static const QUrl url = fixedURL(FEXLO_TAILNET_BASE_URL);
    return url;
}

QUrl Brand::tailnetBaseURL()
{
    static const QUrl url = fixedURL(FEXLO_DEV_HOST_BASE_URL);
    return url;
}

QUrl Brand::fallbackBaseURL()
{
    static const QUrl url = fixedURL(FEXLO_DEV_IP_BASE_URL);
    return url;
}
