#pragma once

#include "app/shell/StatusItemModel.h"

#include <QPointer>

class AppModel;

// The status item's view of the application model. Once the model is gone every
// command does nothing and the state reads as empty.
class AppStatusModel final : public StatusItemModel
{
public:
    explicit AppStatusModel(AppModel &model);

    QDateTime now() const override;
    PauseState pause() const override;
    bool isPaused() const override;
    APIRouter::Connection connection() const override;
    qint64 dueCount(const QDateTime &now) const override;
    QKeySequence checkTextShortcut() const override;
    std::optional<QString> storeFailure() const override;

    void checkText() override;
    void openSayIt() override;
    void openWindow(WindowKind kind) override;
    void resume() override;
    void pauseForMenu() override;
    void refreshServer() override;
    void quit() override;

    std::unique_ptr<QWidget> makePopover() override;

private:
    QPointer<AppModel> m_model;
};
