/*
 * Combines three sources into one reduced-motion flag. Each source's latest answer is kept, and
 * any change runs update(), which weighs all of them again through reducedFrom() and signals only
 * when the result differs. The order in which answers arrive therefore does not matter.
 */
#include "app/ui/DesktopMotion.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// A settings file is small; one larger than this is not read.
constexpr qint64 kdeGlobalsLimit = 1 << 20;
} // namespace

DesktopMotion::DesktopMotion(QDBusConnection bus, QString kdeGlobals, QObject *parent)
    : QObject(parent)
    , m_portalAnimations(std::move(bus), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"))
    , m_kdeGlobals(std::move(kdeGlobals))
{
    connect(&m_portalAnimations, &PortalSetting::valueChanged, this, &DesktopMotion::update);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &DesktopMotion::readKdeGlobals);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DesktopMotion::readKdeGlobals);
}

QString DesktopMotion::userKdeGlobals()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kdeglobals");
}

void DesktopMotion::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_kdeGlobals.isEmpty()) {
        // KDE writes the file anew and renames it into place: its folder shows that.
        const QString folder = QFileInfo(m_kdeGlobals).absolutePath();
        if (QFileInfo(folder).isDir())
            m_watcher.addPath(folder);
        // The watcher reports only later changes, so the present content is read here.
        readKdeGlobals();
    }
    m_portalAnimations.start();
}

void DesktopMotion::setXSettingsAnimations(std::optional<qint32> value)
{
    m_xsettings = value;
    update();
}

bool DesktopMotion::reducedFrom(std::optional<bool> portalAnimations, std::optional<qint32> xsettingsAnimations,
                                std::optional<double> kdeAnimationFactor)
{
    // The first source with an answer ends the search even if a later one disagrees: portal
    // animations on and a KDE factor of 0 give false.
    if (portalAnimations)
        return !*portalAnimations;
    if (xsettingsAnimations)
        return *xsettingsAnimations == 0;
    if (kdeAnimationFactor)
        return *kdeAnimationFactor <= 0;
    return false;
}

// Scans the text line by line, remembering whether the current group is [KDE]. The last matching
// key counts, and one whose value is no number clears an earlier factor. For example,
// "AnimationDurationFactor[$i]=0" under "[KDE]" loses its flag, gives 0, and reducedFrom() then
// reports reduced motion if no earlier source answers.
std::optional<double> DesktopMotion::kdeAnimationFactor(const QByteArray &kdeGlobals)
{
    std::optional<double> factor;
    bool inGroup = false;
    for (const QByteArray &raw : kdeGlobals.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // A group header; "[KDE][$i]" marks the group immutable and is still [KDE].
            inGroup = line == "[KDE]" || line.startsWith("[KDE][");
            continue;
        }
        if (!inGroup || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        QByteArray key = line.left(equals).trimmed();
        // "Key[$i]" is the same key, locked.
        if (const qsizetype flags = key.indexOf("[$"); flags >= 0)
            key.truncate(flags);
        if (key != "AnimationDurationFactor")
            continue;
        bool ok = false;
        // QByteArray reads numbers in the C locale, so "0.5" means the same whatever the user's
        // language.
        const double value = line.mid(equals + 1).trimmed().toDouble(&ok);
        factor = ok ? std::optional<double>(value) : std::nullopt;
    }
    return factor;
}

void DesktopMotion::readKdeGlobals()
{
    // A file replaced by a rename is no longer watched: its new one is.
    if (QFileInfo::exists(m_kdeGlobals) && !m_watcher.files().contains(m_kdeGlobals))
        m_watcher.addPath(m_kdeGlobals);
    QFile file(m_kdeGlobals);
    std::optional<double> factor;
    // A missing file has size 0 and passes the limit, then fails to open and leaves the factor
    // unset.
    if (file.size() <= kdeGlobalsLimit && file.open(QIODevice::ReadOnly))
        factor = kdeAnimationFactor(file.readAll());
    // Stored even when unset, so a factor from an earlier read does not outlive the file or key it
    // came from.
    m_kdeFactor = factor;
    update();
}

void DesktopMotion::update()
{
    const QVariant portal = m_portalAnimations.value();
    // Only a real bool counts as an answer. An invalid QVariant converts to false, which would
    // read as animations switched off.
    const std::optional<bool> portalAnimations =
        portal.metaType() == QMetaType::fromType<bool>() ? std::optional<bool>(portal.toBool()) : std::nullopt;
    const bool reduced = reducedFrom(portalAnimations, m_xsettings, m_kdeFactor);
    if (reduced == m_reduced)
        return;
    m_reduced = reduced;
    Q_EMIT reducedChanged();
}
