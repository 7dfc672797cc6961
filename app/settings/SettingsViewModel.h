#pragma once

#include "app/settings/SettingsPane.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

// The settings window: a sidebar of the four panes and the current pane's page. The last
// chosen pane is kept under "settingsTab" in the standard settings domain, so the window
// opens on it again; a missing or unknown value shows General and is left as it is until
// the user chooses. Until then the window follows the stored value, also when the
// settings file changes on disk. Ctrl+1 to Ctrl+4 choose the panes. Each pane's view model is made
// afresh whenever the pane becomes current. Main thread only. QML: SettingsView.qml.
class SettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window's owner")

    Q_PROPERTY(QString windowTitle READ windowTitle CONSTANT)
    Q_PROPERTY(QString brandName READ brandName CONSTANT)
    Q_PROPERTY(QString sidebarTitle READ sidebarTitle CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // One map per pane: raw, title, icon, selected.
    Q_PROPERTY(QVariantList panes READ panes NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(QString currentRaw READ currentRaw NOTIFY changed)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
    // The current pane's view model.
    Q_PROPERTY(QObject *paneModel READ paneModel NOTIFY changed)

public:
    static inline const QString tabKey = QStringLiteral("settingsTab");
    using PaneFactory = std::function<std::unique_ptr<QObject>(SettingsPane)>;

    SettingsViewModel(QSettings &standardDefaults, PaneFactory makePane, QObject *parent = nullptr);
    ~SettingsViewModel() override;

    static QString windowTitle();
    static QString brandName();
    static QString sidebarTitle() { return QStringLiteral("Settings"); }
    // The build's version (the project's version in CMake).
    static QString versionText();
    // "v" and the version, or "v0.1" without one.
    static QString versionText(const QString &version);

    SettingsPane current() const;
    // The choice made in this window when there is one, else the stored pane, else General.
    static SettingsPane currentPane(std::optional<SettingsPane> selection, const QString &saved);

    QVariantList panes() const;
    int currentIndex() const { return SettingsPanes::index(current()); }
    QString currentRaw() const { return SettingsPanes::rawValue(current()); }
    QString pageTitle() const { return SettingsPanes::title(current()); }
    QObject *paneModel() const { return m_paneModel.get(); }

    Q_INVOKABLE void choose(int index);
    void choose(SettingsPane pane);
    // Ctrl and a digit from 1 to 4 choose that pane. True when the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

Q_SIGNALS:
    void changed();

private:
    QString saved() const;
    void makePaneModel();
    // Watches the settings file (and its folder, where it is replaced whole) while no pane
    // was chosen here; reads it again and shows the stored pane when it changed.
    void watchStored();
    void followStored();

    QSettings &m_defaults;
    PaneFactory m_makePane;
    std::optional<SettingsPane> m_selection;
    std::optional<SettingsPane> m_shown;
    std::unique_ptr<QObject> m_paneModel;
    QFileSystemWatcher m_storedFile;
};
