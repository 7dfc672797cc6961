/*
 * Presents settings, connection, stored data and sync state as properties computed anew at each
 * read. Preferences, the router, the store and the sync control all report through the single
 * `changed` signal, which makes the pane read its values again. Setters write to the preferences
 * and let their signals bring the new value back. The model itself holds just two pieces of state,
 * the running test and the message of a failed erase.
 */
#include "app/settings/AdvancedPaneModel.h"

#include "app/services/APIRouter.h"
#include "app/services/Preferences.h"
#include "app/settings/SyncControl.h"
#include "app/store/ModelContext.h"
#include "app/store/StoreQueries.h"
#include "app/windows/AIConsent.h"
#include "core/client/Brand.h"

AdvancedPaneModel::AdvancedPaneModel(Preferences &prefs, APIRouter &router, ModelContext &context, SyncControl *sync,
                                     QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_router(router)
    , m_context(context)
    , m_sync(sync)
{
    // These signals only refresh the pane; a new address or user id starts no test from here,
    // unlike the offline switch below.
    for (auto signal : {&Preferences::aiConsentVersionChanged, &Preferences::baseURLChanged,
                        &Preferences::userIDChanged})
        connect(&m_prefs, signal, this, &AdvancedPaneModel::changed);
    // Working offline changed from anywhere while the pane is shown: test again.
    connect(&m_prefs, &Preferences::forceOfflineChanged, this, [this] {
        Q_EMIT changed();
        test();
    });
    connect(&m_router, &APIRouter::connectionChanged, this, &AdvancedPaneModel::changed);
    connect(&m_router, &APIRouter::tokenNotKeptChanged, this, &AdvancedPaneModel::changed);
    // The saved and waiting counts come from the store, so each save has them read again.
    connect(&m_context, &ModelContext::didSave, this, &AdvancedPaneModel::changed);
    // The sync control may be null. The pane then reports sync as unavailable, keeps its button
    // disabled and shows no warning.
    if (m_sync)
        connect(m_sync, &SyncControl::changed, this, &AdvancedPaneModel::changed);
}

AdvancedPaneModel::~AdvancedPaneModel() = default;

// The keys are looked up by name from QML, so a key renamed here alone shows up there as
// undefined, not as a build error.
QVariantMap AdvancedPaneModel::texts()
{
    return {
        {QStringLiteral("serverCard"), QStringLiteral("Server")},
        {QStringLiteral("serverFooter"),
         QStringLiteral("When the server can't be reached, a small local helper answers (not the AI) and offline "
                        "mistakes sync later.")},
        {QStringLiteral("status"), QStringLiteral("Status")},
        {QStringLiteral("useAI"), QStringLiteral("Use AI services")},
        {QStringLiteral("workOffline"), QStringLiteral("Work offline")},
        {QStringLiteral("workOfflineDetail"), QStringLiteral("Local answers only.")},
        {QStringLiteral("developer"), QStringLiteral("Developer")},
        {QStringLiteral("connectionCard"), QStringLiteral("Connection")},
        {QStringLiteral("serverURL"), QStringLiteral("Server URL")},
        {QStringLiteral("userID"), QStringLiteral("User ID")},
        {QStringLiteral("dataCard"), QStringLiteral("Data on this computer")},
        {QStringLiteral("saved"), QStringLiteral("Saved")},
        {QStringLiteral("waiting"), QStringLiteral("Waiting to sync")},
        {QStringLiteral("erase"), QStringLiteral("Erase local data")},
        {QStringLiteral("eraseDetail"), QStringLiteral("Drill and profile start empty. Server data stays.")},
        {QStringLiteral("eraseButton"), QStringLiteral("Erase…")},
        {QStringLiteral("eraseTitle"), QStringLiteral("Erase all mistakes and chunks on this computer?")},
        {QStringLiteral("eraseMessage"),
         QStringLiteral("Your drill and profile start empty. Data already on the server stays there.")},
        {QStringLiteral("eraseConfirm"), QStringLiteral("Erase Local Data")},
        {QStringLiteral("cancel"), QStringLiteral("Cancel")},
    };
}

QString AdvancedPaneModel::statusKind() const
{
    return m_router.connection().kindName();
}

QString AdvancedPaneModel::statusText() const
{
    // The offline case leaves the switch because its wording depends on the preference: the same
    // connection state reads as a choice when the user asked for it and as a failure otherwise.
    switch (m_router.connection().kind()) {
    case APIRouter::Connection::Kind::live:
        return QStringLiteral("Connected");
    case APIRouter::Connection::Kind::checking:
        return QStringLiteral("Checking…");
    case APIRouter::Connection::Kind::offline:
        break;
    }
    return m_prefs.forceOffline() ? QStringLiteral("Offline (by choice)") : QStringLiteral("Can't reach server");
}

QString AdvancedPaneModel::keyringNote() const
{
    if (!m_router.tokenNotKept())
        return {};
    return QStringLiteral("No keyring (Secret Service) is running, so this computer can't remember its sign-in. "
                          "Checks still work.");
}

QString AdvancedPaneModel::testText() const
{
    return m_testing ? QStringLiteral("Testing…") : QStringLiteral("Test");
}

QString AdvancedPaneModel::aiDetail()
{
    QStringList names;
    for (const AIConsent::Service &service : AIConsent::services())
        names << service.name;
    return names.join(QStringLiteral(", "));
}

bool AdvancedPaneModel::aiOn() const
{
    // Any version above 0 counts as consent, although setAiOn() itself stores only 1 or 0.
    return m_prefs.aiConsentVersion() > 0;
}

bool AdvancedPaneModel::workOffline() const
{
    return m_prefs.forceOffline();
}

QString AdvancedPaneModel::baseURL() const
{
    return m_prefs.baseURL();
}

QString AdvancedPaneModel::baseURLPlaceholder()
{
    return Brand::defaultBaseURL().toString();
}

QString AdvancedPaneModel::userID() const
{
    return m_prefs.userID();
}

QString AdvancedPaneModel::savedText() const
{
    // Fetches every record of both kinds just to count them, and does so at each read, so the cost
    // grows with the store and with how often `changed` is sent.
    return QString::number(m_context.fetchAll<MistakeRecord>().size()) + QStringLiteral(" mistakes · ")
        + QString::number(m_context.fetchAll<ChunkRecord>().size()) + QStringLiteral(" chunks");
}

QString AdvancedPaneModel::waitingText() const
{
    qint64 waiting = 0;
    // Counts mistakes alone; chunks do not enter the waiting number.
    for (const auto &record : m_context.fetchAll<MistakeRecord>())
        waiting += record->needsSync ? 1 : 0;
    return QString::number(waiting);
}

QString AdvancedPaneModel::syncText() const
{
    return m_sync && m_sync->syncing() ? QStringLiteral("Syncing…") : QStringLiteral("Sync Now");
}

bool AdvancedPaneModel::syncEnabled() const
{
    // Needs a sync control, a live connection and no sync under way; sync() asks this again before
    // it starts one.
    return m_sync && m_router.isLive() && !m_sync->syncing();
}

QString AdvancedPaneModel::syncWarning() const
{
    // The error is set between two sentences and needs its own full stop: \"Something went
    // wrong.\" gives \"Last sync didn't finish: Something went wrong. It retries in a few
    // minutes.\"
    const std::optional<QString> error = m_sync ? m_sync->lastSyncError() : std::nullopt;
    if (!error)
        return {};
    return QStringLiteral("Last sync didn't finish: ") + *error + QStringLiteral(" It retries in a few minutes.");
}

void AdvancedPaneModel::test()
{
    runTest(this, &m_router);
}

// Static, with guarded pointers, because the pane can be closed while the refresh is awaited.
// `self` must be alive on entry, as the part before the wait uses it unchecked; afterwards it is
// tested before any use. Without a router the test ends at once.
QCoro::Task<void> AdvancedPaneModel::runTest(QPointer<AdvancedPaneModel> self, QPointer<APIRouter> router)
{
    // Tests may overlap: whichever ends first clears the flag.
    if (!self->m_testing) {
        // Set before the signal, so the button already reads \"Testing…\" when QML asks for its
        // text.
        self->m_testing = true;
        Q_EMIT self->changed();
    }
    if (router) {
        auto refreshing = router->refresh();
        co_await std::move(refreshing);
    }
    if (!self)
        co_return;
    // When two tests overlap, the first to end shows the button as idle while the other still
    // runs. The second finds the flag cleared but sends both signals all the same, so testFinished
    // comes once for each test that the pane outlives.
    self->m_testing = false;
    Q_EMIT self->changed();
    Q_EMIT self->testFinished();
}

void AdvancedPaneModel::setAiOn(bool on)
{
    // Both values are stored before the test, so the refresh starts with the new choice in the
    // preferences. Switching off counts as having been asked, just as switching on does.
    m_prefs.setAiConsentVersion(on ? 1 : 0);
    m_prefs.setAiConsentAsked(true);
    test();
}

void AdvancedPaneModel::setWorkOffline(bool on)
{
    m_prefs.setForceOffline(on); // the change tests the server
}

void AdvancedPaneModel::setBaseURL(const QString &value)
{
    m_prefs.setBaseURL(value);
}

void AdvancedPaneModel::setUserID(const QString &value)
{
    m_prefs.setUserID(value);
}

void AdvancedPaneModel::sync()
{
    // Checked here as well as in the button, since the connection may drop or a sync may begin
    // between drawing the button and the click. The check also covers a null sync control.
    if (syncEnabled())
        m_sync->sync();
}

void AdvancedPaneModel::erase()
{
    // Success gives an empty message, which clears the one left by an earlier failure.
    const QString message = eraseLocalData(m_prefs, m_context)
        ? QString()
        : QStringLiteral("The local data could not be erased. Nothing was changed; try again.");
    // A second failure in a row leaves the text as it is and sends nothing. The counts do not rely
    // on this signal; they follow the store's own didSave.
    if (message != m_eraseMessage) {
        m_eraseMessage = message;
        Q_EMIT changed();
    }
}
