/*
 * Decides which settings pane is shown and owns the model behind it. Until a pane is chosen here,
 * the stored name decides and the settings file is watched, so a change from outside switches the
 * pane. The first `choose` ends that for good: it drops the watches, and `m_selection` wins from
 * then on. Both paths end in `makePaneModel`, which builds the new model and emits `changed`.
 */
#include "app/settings/SettingsViewModel.h"

#include "app/settings/GeneralPaneModel.h"

#include "app/services/SettingsValues.h"
#include "core/BuildConfig.h"
#include "core/client/Brand.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

SettingsViewModel::SettingsViewModel(QSettings &standardDefaults, PaneFactory makePane, QObject *parent)
    : QObject(parent)
    , m_defaults(standardDefaults)
    , m_makePane(std::move(makePane))
{
    makePaneModel();
    watchStored();
    connect(&m_storedFile, &QFileSystemWatcher::fileChanged, this, &SettingsViewModel::followStored);
    connect(&m_storedFile, &QFileSystemWatcher::directoryChanged, this, &SettingsViewModel::followStored);
}

SettingsViewModel::~SettingsViewModel() = default;

QString SettingsViewModel::windowTitle()
{
    return Brand::name() + QStringLiteral(" Settings");
}

QString SettingsViewModel::brandName()
{
    return Brand::name();
}

QString SettingsViewModel::versionText()
{
    return versionText(QStringLiteral(FEXLO_VERSION));
}

QString SettingsViewModel::versionText(const QString &version)
{
    return QStringLiteral("v") + (version.isEmpty() ? QStringLiteral("0.1") : version);
}

SettingsPane SettingsViewModel::currentPane(std::optional<SettingsPane> selection, const QString &saved)
{
    if (selection)
        return *selection;
    // A missing or unknown stored name opens the General pane.
    return SettingsPanes::fromRawValue(saved).value_or(SettingsPane::general);
}

QString SettingsViewModel::saved() const
{
    return SettingsValues::readString(m_defaults, tabKey).value_or(QString());
}

SettingsPane SettingsViewModel::current() const
{
    return currentPane(m_selection, saved());
}

QVariantList SettingsViewModel::panes() const
{
    const SettingsPane shown = current();
    QVariantList rows;
    for (SettingsPane pane : SettingsPanes::all()) {
        rows.append(QVariantMap{{QStringLiteral("raw"), SettingsPanes::rawValue(pane)},
                                {QStringLiteral("title"), SettingsPanes::title(pane)},
                                {QStringLiteral("icon"), SettingsPanes::icon(pane)},
                                {QStringLiteral("selected"), pane == shown}});
    }
    return rows;
}

void SettingsViewModel::choose(int index)
{
    if (index >= 0 && index < SettingsPanes::all().size())
        choose(SettingsPanes::all().at(index));
}

void SettingsViewModel::watchStored()
{
    // A settings name that is not an absolute path can't be watched as a file, so it is left
    // alone.
    const QFileInfo file(m_defaults.fileName());
    if (m_selection || !file.isAbsolute())
        return;
    // The folder is watched too, so that a file created later, or put in place of the old one, is
    // noticed.
    if (!m_storedFile.directories().contains(file.absolutePath()) && file.dir().exists())
        m_storedFile.addPath(file.absolutePath());
    // A file replaced by a new one is no longer the one watched.
    if (!m_storedFile.files().contains(file.absoluteFilePath()) && file.exists())
        m_storedFile.addPath(file.absoluteFilePath());
}

void SettingsViewModel::followStored()
{
    if (m_selection)
        return;
    // Read the file again before `current` looks at it, or the old value would be compared. The
    // watches are renewed on each notice, as a replaced file has lost its own.
    m_defaults.sync();
    watchStored();
    if (current() != m_shown)
        makePaneModel();
}

void SettingsViewModel::choose(SettingsPane pane)
{
    // From now on the choice made here is shown, whatever the file says.
    if (const QStringList watched = m_storedFile.files() + m_storedFile.directories(); !watched.isEmpty())
        m_storedFile.removePaths(watched);
    // Set before `makePaneModel`, which asks `current` for the pane to build.
    m_selection = pane;
    m_defaults.setValue(tabKey, SettingsPanes::rawValue(pane));
    makePaneModel();
}

bool SettingsViewModel::handleKey(int key, int modifiers)
{
    // A shortcut being recorded takes every key, Ctrl+1 to Ctrl+4 included.
    if (auto *general = qobject_cast<GeneralPaneModel *>(m_paneModel.get()); general && general->handleKey(key, modifiers))
        return true;
    // The keypad flag is ignored, so Ctrl with a keypad digit works too; any further modifier,
    // such as Shift, makes the key not ours.
    const auto mods = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier || key < Qt::Key_1 || key > Qt::Key_4)
        return false;
    // Ctrl+3 gives index 2, the Profile pane.
    choose(key - Qt::Key_1);
    return true;
}

void SettingsViewModel::makePaneModel()
{
    const SettingsPane pane = current();
    // The same pane keeps its model and the state in it. The check for a model lets the first call
    // build one whatever `m_shown` holds.
    if (m_shown == pane && m_paneModel) {
        Q_EMIT changed();
        return;
    }
    m_shown = pane;
    // The view lets go of the old model on `changed`; it is deleted after that.
    std::unique_ptr<QObject> old = std::move(m_paneModel);
    // The old model is still alive here, held by `old`, so bindings to it stay valid until
    // `changed` has been handled.
    m_paneModel = m_makePane ? m_makePane(pane) : nullptr;
    Q_EMIT changed();
    // Ownership passes to the event loop, which matters when the switch was started from code of
    // the old model itself.
    if (old)
        old.release()->deleteLater();
}
