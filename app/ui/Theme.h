#pragma once

#include "app/ui/ColorScheme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class DesktopAppearance;
class QJSEngine;
class QQmlEngine;

// Every colour and size token of the application's windows, light and dark. Views read
// colours from here and never write a colour or a font size of their own.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    // "system", "light" or "dark".
    Q_PROPERTY(QString appearance READ appearanceName WRITE setAppearanceName NOTIFY appearanceChanged)

    // The named colours.
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QColor accentText READ accentText NOTIFY darkChanged)
    Q_PROPERTY(QColor selectionFill READ selectionFill NOTIFY darkChanged)
    Q_PROPERTY(QColor subtleFill READ subtleFill NOTIFY darkChanged)
    Q_PROPERTY(QColor cardStroke READ cardStroke NOTIFY darkChanged)
    // Text and surfaces.
    Q_PROPERTY(QColor primary READ primary NOTIFY darkChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY darkChanged)
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor floatingBackground READ floatingBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor floatingStroke READ floatingStroke NOTIFY darkChanged)
    Q_PROPERTY(QColor separator READ separator NOTIFY darkChanged)
    Q_PROPERTY(QColor quaternaryFill READ quaternaryFill NOTIFY darkChanged)
    Q_PROPERTY(QColor quinaryFill READ quinaryFill NOTIFY darkChanged)
    Q_PROPERTY(QColor keycapFill READ keycapFill NOTIFY darkChanged)
    Q_PROPERTY(QColor pillStroke READ pillStroke NOTIFY darkChanged)
    Q_PROPERTY(QColor pressedFill READ pressedFill NOTIFY darkChanged)
    Q_PROPERTY(QColor added READ added NOTIFY darkChanged)
    Q_PROPERTY(QColor destructive READ destructive NOTIFY darkChanged)
    Q_PROPERTY(QColor onDestructive READ onDestructive NOTIFY darkChanged)
    Q_PROPERTY(QColor success READ success NOTIFY darkChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY darkChanged)
    Q_PROPERTY(QColor warningText READ warningText NOTIFY darkChanged)
    Q_PROPERTY(QColor yellow READ yellow NOTIFY darkChanged)
    Q_PROPERTY(QColor loaderPixel READ loaderPixel CONSTANT)

    // Sizes, in device-independent pixels.
    Q_PROPERTY(int panelWidth MEMBER panelWidth CONSTANT)
    Q_PROPERTY(int panelTallHeight MEMBER panelTallHeight CONSTANT)
    Q_PROPERTY(int panelRadius MEMBER panelRadius CONSTANT)
    Q_PROPERTY(int bottomBarHeight MEMBER bottomBarHeight CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int popoverRadius MEMBER popoverRadius CONSTANT)
    Q_PROPERTY(int keycapRadius MEMBER keycapRadius CONSTANT)
    Q_PROPERTY(int keycapSize MEMBER keycapSize CONSTANT)
    Q_PROPERTY(int controlHeight MEMBER controlHeight CONSTANT)
    Q_PROPERTY(int fontInput MEMBER fontInput CONSTANT)
    Q_PROPERTY(int fontLarge MEMBER fontLarge CONSTANT)
    Q_PROPERTY(int fontBody MEMBER fontBody CONSTANT)
    Q_PROPERTY(int fontSmall MEMBER fontSmall CONSTANT)
    Q_PROPERTY(int fontCaption MEMBER fontCaption CONSTANT)
    Q_PROPERTY(int fontKeycap MEMBER fontKeycap CONSTANT)

public:
    static constexpr int panelWidth = 620;
    static constexpr int panelTallHeight = 560;
    static constexpr int panelRadius = 16;
    static constexpr int bottomBarHeight = 44;
    static constexpr int cardRadius = 10;
    static constexpr int popoverRadius = 12;
    static constexpr int keycapRadius = 5;
    static constexpr int keycapSize = 16;
    static constexpr int controlHeight = 28;
    static constexpr int fontInput = 15;
    static constexpr int fontLarge = 17;
    static constexpr int fontBody = 13;
    static constexpr int fontSmall = 12;
    static constexpr int fontCaption = 11;
    static constexpr int fontKeycap = 10;

    // Follows the palette until an override or a portal preference is set.
    // Not default-constructible: QML must take the shared instance from create().
    explicit Theme(QObject *parent);
    ~Theme() override;

    // The one theme the views share.
    static Theme *instance();
    static Theme *create(QQmlEngine *, QJSEngine *);

    // Starts following the desktop portal on the session bus (the program does, tests don't).
    void followDesktop();

    bool dark() const { return m_dark; }
    ColorScheme::Appearance appearance() const { return m_appearance; }
    void setAppearance(ColorScheme::Appearance appearance);
    QString appearanceName() const;
    void setAppearanceName(const QString &name);
    void setPortalPreference(std::optional<ColorScheme::PortalPreference> preference);
    void setPaletteIsDark(bool paletteIsDark);

    QColor brand() const;
    QColor accent() const { return brand(); }
    QColor onAccent() const;
    // The accent as the colour of text on the window background (a link's text).
    QColor accentText() const;
    QColor selectionFill() const { return ink(0.10); }
    QColor subtleFill() const { return ink(0.06); }
    QColor cardStroke() const;
    QColor primary() const { return ink(0.88); }
    QColor secondary() const { return ink(0.55); }
    QColor windowBackground() const;
    // A surface floating over a window (the panel's actions list and feedback card): a
    // shade apart from the window behind it, with an edge that shows on it.
    QColor floatingBackground() const;
    QColor floatingStroke() const;
    QColor separator() const { return ink(m_dark ? 0.16 : 0.12); }
    QColor quaternaryFill() const { return ink(m_dark ? 0.08 : 0.05); }
    QColor quinaryFill() const { return ink(m_dark ? 0.05 : 0.03); }
    QColor keycapFill() const { return ink(0.07); }
    QColor pillStroke() const { return ink(0.12); }
    QColor pressedFill() const { return ink(0.16); }
    QColor added() const;
    QColor destructive() const;
    // A label on a destructive fill.
    QColor onDestructive() const;
    QColor success() const;
    QColor warning() const;
    // The warning as the colour of text on the window background.
    QColor warningText() const;
    // The system yellow: the line under the words a lesson is about.
    QColor yellow() const;
    QColor loaderPixel() const;

Q_SIGNALS:
    void darkChanged();
    void appearanceChanged();

private:
    // The primary label colour (black on light, white on dark) at `opacity`.
    QColor ink(double opacity) const;
    void update();

    ColorScheme::Appearance m_appearance = ColorScheme::Appearance::system;
    std::optional<ColorScheme::PortalPreference> m_portal;
    bool m_paletteIsDark = false;
    bool m_dark = false;
    DesktopAppearance *m_desktop = nullptr;
};
