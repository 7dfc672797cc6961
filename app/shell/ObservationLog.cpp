/*
 * Writes a debug line when the text on screen changes and after each save of the store. The panel
 * is read on its frameSwapped signal, the store on didSave, and the view windows and status menu
 * on a 150 ms timer. The screen readers compare each reading with the last one kept and stay
 * silent when they are equal, so a repaint without new text adds no line. The store reader makes
 * no such comparison.
 */
#include "app/shell/ObservationLog.h"

#include "app/panel/PanelController.h"
#include "app/panel/PanelSurface.h"
#include "app/shell/AppModel.h"
#include "app/shell/StatusItemController.h"
#include "app/store/CheckEvent.h"
#include "app/store/ModelContainer.h"
#include "app/store/ModelContext.h"
#include "app/windows/QuickWindowHost.h"

#include <QApplication>
#include <QMenu>
#include <QQuickWidget>
#include <QTimer>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTextDocument>

#include <algorithm>

// With info as the lowest level, debug lines are off by default; attachIfEnabled tests exactly
// that.
Q_LOGGING_CATEGORY(observationLog, "ai.tessolt.fexlo.mac.observe", QtInfoMsg)

namespace {

// Goes depth first, a parent's text before its children's. A hidden or fully transparent item ends
// the walk for its whole subtree, since its children are not seen either.
void collectTexts(QQuickItem *item, QStringList &texts)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const QVariant value = item->property("text");
    // An item without a `text` property gives an invalid variant, so it fails this test, as does a
    // `text` of another type.
    if (value.metaType().id() == QMetaType::QString) {
        QString text = value.toString();
        if (Qt::mightBeRichText(text)) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        // Line breaks and runs of spaces become single spaces, which keeps a text on one log line.
        text = text.simplified();
        if (!text.isEmpty())
            texts.append(text);
    }
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

QString orNone(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("-");
}

} // namespace

std::unique_ptr<ObservationLog> ObservationLog::attachIfEnabled(AppModel &model)
{
    if (!observationLog().isDebugEnabled())
        return nullptr;
    return std::make_unique<ObservationLog>(model);
}

ObservationLog::ObservationLog(AppModel &model, QObject *parent)
    : QObject(parent)
    , m_model(&model)
{
    PanelSurface *surface = model.panel().surface();
    // Without a surface the panel goes unwatched, while the store, window and menu readers still
    // work.
    m_window = surface ? surface->quickWindow() : nullptr;
    if (m_window) {
        // Swapped on the render thread; read the items back on this one.
        connect(m_window, &QQuickWindow::frameSwapped, this, &ObservationLog::frameDrawn, Qt::QueuedConnection);
        connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) {
                // Forgotten on hiding, so that a panel opened again with the same texts is
                // reported again.
                m_lastTexts.clear();
                qCDebug(observationLog) << "panel hidden";
            }
        });
    }
    connect(&model.container().mainContext(), &ModelContext::didSave, this, &ObservationLog::storeSaved);
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &ObservationLog::readWindows);
    poll->start(150);
}

void ObservationLog::readWindows()
{
    readMenu();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *host = qobject_cast<QuickWindowHost *>(widget);
        if (!host)
            continue;
        const QString title = host->windowTitle();
        if (!host->isVisible()) {
            // remove() is true only if a reading was kept, so the hidden line comes once, not at
            // every poll.
            if (m_lastWindowTexts.remove(title))
                qCDebug(observationLog).noquote() << "window hidden:" << title;
            continue;
        }
        const QStringList texts = visibleTexts(*host->quickWidget()->quickWindow());
        // value() gives an empty list for an unknown title, so a window that has no texts yet is
        // neither reported nor recorded.
        if (m_lastWindowTexts.value(title) == texts)
            continue;
        m_lastWindowTexts.insert(title, texts);
        qCDebug(observationLog).noquote() << "window text:" << title << "|" << texts.join(QStringLiteral(" | "));
    }
}

void ObservationLog::readMenu()
{
    const QMenu *menu = m_model ? m_model->statusBar().menu() : nullptr;
    QString line;
    if (menu && menu->isVisible()) {
        QStringList entries;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                entries.append(action->text());
        }
        const QAction *active = menu->activeAction();
        line = QStringLiteral("menu: ") + entries.join(QStringLiteral(" | ")) + QStringLiteral(" | active: ")
            + (active ? active->text() : QStringLiteral("-"));
    }
    // An empty line stands for a closed menu. m_lastMenu starts empty too, so "menu hidden" is
    // written only after the menu was seen open.
    if (line == m_lastMenu)
        return;
    m_lastMenu = line;
    qCDebug(observationLog).noquote() << (line.isEmpty() ? QStringLiteral("menu hidden") : line);
}

ObservationLog::~ObservationLog() = default;

QStringList ObservationLog::visibleTexts(QQuickWindow &window)
{
    QStringList texts;
    collectTexts(window.contentItem(), texts);
    return texts;
}

QString ObservationLog::oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    // Doubling the backslash keeps the two cases apart: a line feed becomes `\n`, while a typed
    // backslash followed by n becomes `\\n`.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            line += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            line += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            line += QStringLiteral("\\r");
        else
            line += c;
    }
    return line;
}

void ObservationLog::frameDrawn()
{
    // The queued signal can arrive after the panel was hidden; reading then would refill
    // m_lastTexts and report text after "panel hidden".
    if (!m_window || !m_window->isVisible())
        return;
    const QStringList texts = visibleTexts(*m_window);
    if (texts == m_lastTexts)
        return;
    m_lastTexts = texts;
    qCDebug(observationLog).noquote() << "panel text:" << texts.join(QStringLiteral(" | "));
}

void ObservationLog::storeSaved()
{
    if (!m_model)
        return;
    QList<std::shared_ptr<CheckEvent>> checks = m_model->container().mainContext().fetchAll<CheckEvent>();
    // For an empty store this is cend(), and the line ends after "checks=0".
    const auto newest = std::max_element(checks.cbegin(), checks.cend(),
                                         [](const auto &a, const auto &b) { return a->date < b->date; });
    QString line = QStringLiteral("store: checks=%1").arg(checks.size());
    if (newest != checks.cend()) {
        // The three-argument arg() fills the markers in one pass, so a "%2" inside a checked text
        // stays as it is; chained calls would replace it.
        line += QStringLiteral(" original=%1 corrected=%2 source=%3")
                    .arg(oneLine(orNone((*newest)->original)), oneLine(orNone((*newest)->corrected)),
                         orNone((*newest)->sourceBundleID));
    }
    qCDebug(observationLog).noquote() << line;
}
