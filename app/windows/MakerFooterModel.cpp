/*
 * Supplies the texts and links of the credit from Brand, so nothing is stored here but two
 * switches. They decide which extra lines are listed, and a real change of either emits the shared
 * signal.
 */
#include "app/windows/MakerFooterModel.h"

#include "core/client/Brand.h"

#include <QDesktopServices>

void MakerFooterModel::setShowSupport(bool value)
{
    if (m_showSupport == value)
        return;
    m_showSupport = value;
    Q_EMIT changed();
}

void MakerFooterModel::setShowCopyright(bool value)
{
    if (m_showCopyright == value)
        return;
    m_showCopyright = value;
    Q_EMIT changed();
}

QString MakerFooterModel::productName()
{
    return Brand::name();
}

QString MakerFooterModel::companyName()
{
    return Brand::company();
}

QUrl MakerFooterModel::companyURL()
{
    return Brand::companyURL();
}

QString MakerFooterModel::supportText()
{
    return Brand::supportEmail();
}

QUrl MakerFooterModel::supportURL()
{
    return Brand::supportURL();
}

QString MakerFooterModel::copyrightText()
{
    return Brand::copyright();
}

QStringList MakerFooterModel::lines() const
{
    // The three parts are joined with spaces into one string, the list's first line.
    QStringList result{QStringList{productName(), byText(), companyName()}.join(u' ')};
    if (m_showSupport)
        result << supportText();
    if (m_showCopyright)
        result << copyrightText();
    return result;
}

void MakerFooterModel::openLink(const QUrl &url) const
{
    // The match is exact: an address that differs even by a trailing slash is not opened.
    if (url == companyURL() || url == supportURL())
        QDesktopServices::openUrl(url);
}
