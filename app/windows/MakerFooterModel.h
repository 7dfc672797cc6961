#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The product-by-maker credit: the product's name, "by" and a link to the maker's site;
// when asked for, a link to the support address and the legal notice. Every text and
// address is the brand's. QML: TessoltFooter.qml.
class MakerFooterModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool showSupport READ showSupport WRITE setShowSupport NOTIFY changed)
    Q_PROPERTY(bool showCopyright READ showCopyright WRITE setShowCopyright NOTIFY changed)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString byText READ byText CONSTANT)
    Q_PROPERTY(QString companyName READ companyName CONSTANT)
    Q_PROPERTY(QUrl companyURL READ companyURL CONSTANT)
    Q_PROPERTY(QString supportText READ supportText CONSTANT)
    Q_PROPERTY(QUrl supportURL READ supportURL CONSTANT)
    Q_PROPERTY(QString copyrightText READ copyrightText CONSTANT)

public:
    using QObject::QObject;

    bool showSupport() const { return m_showSupport; }
    void setShowSupport(bool value);
    bool showCopyright() const { return m_showCopyright; }
    void setShowCopyright(bool value);

    static QString productName();
    static QString byText() { return QStringLiteral("by"); }
    static QString companyName();
    static QUrl companyURL();
    static QString supportText();
    static QUrl supportURL();
    static QString copyrightText();

    // The lines as shown, top to bottom: "Quendix by Tessolt", then the support address
    // and the legal notice when they are on.
    QStringList lines() const;

    // Opens the maker's site or the support address; any other address is ignored.
    Q_INVOKABLE void openLink(const QUrl &url) const;

Q_SIGNALS:
    void changed();

private:
    bool m_showSupport = false;
    bool m_showCopyright = false;
};
