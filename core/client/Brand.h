#pragma once

#include "core/FexloCoreExport.h"

#include <QString>
#include <QUrl>

// Every product-level constant in one place: names, the maker, web addresses, bundle
// identifiers and the four base addresses of the service (set when the project is
// configured). Made once on first use, read-only, safe from any thread.
class FEXLOCORE_EXPORT Brand
{
public:
    Brand() = delete;

    static QString name();
    static QString company();
    static QUrl companyURL();
    static QString byline();
    static QString copyright();
    static QString supportEmail();
    // The support address as a "mailto:" address.
    static QUrl supportURL();
    static QUrl siteURL();
    // The host of siteURL(), percent-encoded; empty when it has none.
    static QString domain();
    static QUrl privacyURL();
    static QUrl appcastURL();
    // The update feed set when the project is configured; empty when none is (then the
    // program has no update check).
    static QUrl updateFeedURL();
    static QString aiNote();
    static QString bundleID();
    static QString legacyBundleID();

    // Production service (https), then the same server by its numeric host name.
    static QUrl defaultBaseURL();
    static QUrl publicFallbackURL();
    // The development server by machine name, then by address (plain http, port 8787).
    static QUrl tailnetBaseURL();
    static QUrl fallbackBaseURL();
};
