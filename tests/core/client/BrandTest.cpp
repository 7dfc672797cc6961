/*
 * Checks that the brand's derived web addresses share the scheme and host of one site address, and
 * that the service addresses keep their expected schemes and ports.
 */
#include "core/client/Brand.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

class BrandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void derivedAddresses()
    {
        for (const auto &[url, component] : {std::pair(Brand::privacyURL(), QString("privacy")),
                                             std::pair(Brand::appcastURL(), QString("appcast.xml"))}) {
            QCOMPARE(url.host(), Brand::siteURL().host());
            QCOMPARE(url.scheme(), Brand::siteURL().scheme());
            QVERIFY(url.path().endsWith("/" + component));
            QVERIFY(!url.toString().mid(8).contains("//"));
        }
        QCOMPARE(Brand::domain(), Brand::siteURL().host());
        QVERIFY(!Brand::domain().contains(':') && !Brand::domain().contains('/'));
        QCOMPARE(Brand::supportURL().scheme(), QString("mailto"));
        QCOMPARE(Brand::supportURL().path(), Brand::supportEmail());
    }

    void serviceAddresses()
    {
        for (const QUrl &production : {Brand::defaultBaseURL(), Brand::publicFallbackURL()}) {
            QCOMPARE(production.scheme(), QString("https"));
            // QUrl::port() returns -1 when the address names no port, so even an explicit 443
            // would fail.
            QCOMPARE(production.port(), -1);
        }
        for (const QUrl &development : {Brand::tailnetBaseURL(), Brand::fallbackBaseURL()}) {
            QCOMPARE(development.scheme(), QString("http"));
            QCOMPARE(development.port(), 8787);
        }
        QCOMPARE(Brand::name(), QString("Quendix"));
        QCOMPARE(Brand::byline(), QString("Quendix by Tessolt"));
    }
};

FEXLO_TEST(BrandTest)
#include "BrandTest.moc"
