/*
 * Holds one resolved flag, m_dark, from which the colours that differ between appearances are
 * picked at each read. Three inputs feed it: the chosen appearance, the portal's preference and
 * the palette's darkness. Their setters store the input and call update(), which resolves all
 * three through ColorScheme::isDark and announces a change only when the result flips. Once
 * followDesktop() runs, DesktopAppearance supplies the portal input.
 */
#include "app/ui/Theme.h"

#include "app/ui/DesktopAppearance.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>

namespace {
bool paletteIsDark()
{
    // The palette belongs to QGuiApplication; under a plain QCoreApplication, or with no
    // application, the answer is light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    // Text lighter than its window means a dark palette.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}
} // namespace

Theme::Theme(QObject *parent)
    : QObject(parent)
    , m_paletteIsDark(paletteIsDark())
{
    // Set directly rather than through update(): nothing can be connected to darkChanged yet.
    m_dark = ColorScheme::isDark(m_appearance, m_portal, m_paletteIsDark);
}

Theme::~Theme() = default;

Theme *Theme::instance()
{
    // Parent and palette are taken at the first call, so the application must exist before it.
    static Theme *const shared = new Theme(QCoreApplication::instance());
    return shared;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    Theme *theme = instance();
    // Without this the QML engine could delete the object that C++ callers share.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void Theme::followDesktop()
{
    if (m_desktop)
        return;
    m_desktop = new DesktopAppearance(QDBusConnection::sessionBus(), this);
    // Connected before start() so that no preference announced during it is missed.
    connect(m_desktop, &DesktopAppearance::preferenceChanged, this,
            [this] { setPortalPreference(m_desktop->preference()); });
    m_desktop->start();
}

void Theme::setAppearance(ColorScheme::Appearance appearance)
{
    if (m_appearance == appearance)
        return;
    m_appearance = appearance;
    // Handlers called directly by this signal still read the old dark value; update() comes after.
    Q_EMIT appearanceChanged();
    update();
}

QString Theme::appearanceName() const
{
    switch (m_appearance) {
    case ColorScheme::Appearance::light:
        return QStringLiteral("light");
    case ColorScheme::Appearance::dark:
        return QStringLiteral("dark");
    case ColorScheme::Appearance::system:
        break;
    }
    return QStringLiteral("system");
}

void Theme::setAppearanceName(const QString &name)
{
    setAppearance(ColorScheme::appearanceFromName(name));
}

void Theme::setPortalPreference(std::optional<ColorScheme::PortalPreference> preference)
{
    // An empty optional is stored too, and withdraws an earlier preference.
    m_portal = preference;
    update();
}

void Theme::setPaletteIsDark(bool dark)
{
    m_paletteIsDark = dark;
    update();
}

void Theme::update()
{
    const bool dark = ColorScheme::isDark(m_appearance, m_portal, m_paletteIsDark);
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
}

QColor Theme::ink(double opacity) const
{
    return m_dark ? QColor::fromRgbF(1, 1, 1, float(opacity)) : QColor::fromRgbF(0, 0, 0, float(opacity));
}

QColor Theme::brand() const
{
    // Declared CONSTANT to QML, so it must not depend on m_dark: bindings would keep the old
    // colour.
    return QColor::fromRgbF(1.0f, 0.8f, 0.0f, 1.0f);
}

QColor Theme::onAccent() const
{
    return QColor(Qt::black);
}

QColor Theme::accentText() const
{
    // The yellow itself stands out too little from the light background to be read.
    return m_dark ? brand() : QColor(0x8a, 0x65, 0x00);
}

QColor Theme::cardStroke() const
{
    return QColor::fromRgbF(1, 1, 1, 0.12f);
}

QColor Theme::windowBackground() const
{
    // Opaque: without a compositor there is no translucency to blend with.
    return m_dark ? QColor(0x2b, 0x2b, 0x2e) : QColor(0xf4, 0xf4, 0xf5);
}

QColor Theme::floatingBackground() const
{
    return m_dark ? QColor(0x36, 0x36, 0x3a) : QColor(Qt::white);
}

QColor Theme::floatingStroke() const
{
    // The card stroke's faint white is lost on the light appearance's surfaces.
    return m_dark ? cardStroke() : ink(0.12);
}

QColor Theme::added() const
{
    return m_dark ? QColor(0x4c, 0xc4, 0x69) : QColor(0x1e, 0x8e, 0x3e);
}

QColor Theme::destructive() const
{
    return m_dark ? QColor(0xff, 0x6b, 0x60) : QColor(0xd9, 0x30, 0x25);
}

QColor Theme::onDestructive() const
{
    // White stands out less than 3:1 from the dark appearance's lighter red.
    return m_dark ? QColor(Qt::black) : QColor(Qt::white);
}

QColor Theme::success() const
{
    return m_dark ? QColor(0x32, 0xd7, 0x4b) : QColor(0x28, 0xa7, 0x45);
}

QColor Theme::warning() const
{
    return m_dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xe0, 0x7b, 0x00);
}

QColor Theme::warningText() const
{
    // The orange itself stands out too little from the light background to be read.
    return m_dark ? warning() : QColor(0xb0, 0x5a, 0x00);
}

QColor Theme::yellow() const
{
    // The light value equals brand(): 0.8 of 255 is 204, or 0xcc.
    return m_dark ? QColor(0xff, 0xd6, 0x0a) : QColor(0xff, 0xcc, 0x00);
}

QColor Theme::loaderPixel() const
{
    // Also CONSTANT, hence one colour for both appearances.
    return QColor::fromRgbF(124 / 255.0f, 108 / 255.0f, 240 / 255.0f, 1.0f);
}
