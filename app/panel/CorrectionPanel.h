#pragma once

#include "app/panel/PanelController.h"
#include "app/panel/PanelSessionAdapter.h"

#include <QObject>

#include <memory>

class BottomBarModel;
class Clock;
class CorrectionSession;
class PanelInputModel;
class ModelContainer;
class PanelViewModel;
class Preferences;
class QQmlEngine;
class RecentListModel;
class ResultViewModel;
class StatusLineModel;
class TranslatePanelModel;

// The whole fix-mode panel of one correction session: its view models, the adapter that
// joins them to the session, the window with its key router, and the PanelController
// that places, shows and closes it. The application model makes one and keeps it.
class CorrectionPanel : public QObject
{
    Q_OBJECT

public:
    // The program's panel: a Qt Quick window on `engine`, the desktop's clipboard,
    // replaces through TextBridge's replace gate, and Listen on the application's player.
    CorrectionPanel(QQmlEngine &engine, CorrectionSession &session, Preferences &prefs, Clock &clock,
                    AlignedSpeechPlayer *listen, QObject *parent = nullptr);
    // The program's services: the desktop's clipboard, replaces through TextBridge's
    // replace gate, the checks of `store`, and Listen on `listen`.
    static PanelSessionAdapter::Services standardServices(Clock &clock, ModelContainer *store,
                                                          AlignedSpeechPlayer *listen);
    // With other services (tests).
    CorrectionPanel(QQmlEngine &engine, CorrectionSession &session, Preferences &prefs, Clock &clock,
                    PanelSessionAdapter::Services services, std::shared_ptr<PanelScreens> screens,
                    QObject *parent = nullptr);
    ~CorrectionPanel() override;

    PanelController &controller() { return *m_controller; }
    PanelSessionAdapter &adapter() { return *m_adapter; }
    PanelViewModel &panelModel() { return *m_panel; }
    ResultViewModel &resultModel() { return *m_result; }
    PanelInputModel &inputModel() { return *m_input; }
    BottomBarModel &barModel() { return *m_bar; }
    StatusLineModel &statusModel() { return *m_status; }
    RecentListModel &recentModel() { return *m_recent; }

    // The translate layout, shown while it is active; set before the window is made.
    void setTranslate(TranslatePanelModel *translate) { m_translate = translate; }
    TranslatePanelModel *translate() const { return m_translate; }

    // The initial properties the panel window is loaded with.
    QVariantMap windowProperties() const;

private:
    class KeyFilter;

    QQmlEngine &m_engine;
    PanelViewModel *m_panel;
    ResultViewModel *m_result;
    PanelInputModel *m_input;
    BottomBarModel *m_bar;
    StatusLineModel *m_status;
    RecentListModel *m_recent;
    std::unique_ptr<PanelController> m_controller;
    std::unique_ptr<PanelSessionAdapter> m_adapter;
    KeyFilter *m_keys = nullptr;
    TranslatePanelModel *m_translate = nullptr;
};
