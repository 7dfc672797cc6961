/*
 * Presents a two-way mode as segments and turns clicks into requests. The selection moves only
 * through setTranslateMode(), so a pick() that its owner doesn't act on leaves the switch
 * unchanged.
 */
#include "app/panel/ModeSwitchModel.h"

#include <QVariantMap>

ModeSwitchModel::ModeSwitchModel(QObject *parent)
    : QObject(parent)
{
}

void ModeSwitchModel::setTranslateMode(bool translate)
{
    if (m_translate == translate)
        return;
    m_translate = translate;
    Q_EMIT changed();
}

QVariantList ModeSwitchModel::segments() const
{
    const auto segment = [](const QString &title, bool selected) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("selected"), selected},
                           {QStringLiteral("enabled"), true}};
    };
    return {segment(QStringLiteral("Fix"), !m_translate), segment(QStringLiteral("Translate"), m_translate)};
}

void ModeSwitchModel::pick(int index)
{
    // Any index other than 0 or 1 asks for nothing.
    if (index == 0)
        Q_EMIT fixRequested();
    else if (index == 1)
        Q_EMIT translateRequested();
}
