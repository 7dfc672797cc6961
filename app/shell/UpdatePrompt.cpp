/*
 * Runs one update check at a time and reports its outcome in a message box. checkAndTell() ignores
 * a call while a check is under way or when the feed is invalid; otherwise it starts a coroutine
 * that waits for the answer and builds the box, with a button to the download page only for a
 * newer release.
 */
#include "app/shell/UpdatePrompt.h"

#include "app/services/UpdateCheck.h"
#include "core/BuildConfig.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace UpdatePrompt {

namespace {

bool running = false;

QCoro::Task<void> run(QNetworkAccessManager *session, QUrl feed)
{
    running = true;
    const QString current = QStringLiteral(FEXLO_VERSION);
    auto checking = UpdateCheck::check(session, feed, current);
    const UpdateCheck::Outcome outcome = co_await std::move(checking);
    // Cleared before the box is built, so a new check may start while an earlier box is still
    // open.
    running = false;

    auto *box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(UpdateCheck::title(outcome));
    box->setText(UpdateCheck::title(outcome));
    box->setInformativeText(UpdateCheck::text(outcome, current));
    box->setIcon(outcome.kind == UpdateCheck::Outcome::Kind::failed ? QMessageBox::Warning : QMessageBox::Information);
    if (outcome.kind == UpdateCheck::Outcome::Kind::newer) {
        QPushButton *download = box->addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        box->setDefaultButton(download);
        // Copied because the box outlives this coroutine and its `outcome`.
        const QUrl page = outcome.release.downloadPage;
        QObject::connect(download, &QPushButton::clicked, box, [page] { QDesktopServices::openUrl(page); });
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    box->open();
}

} // namespace

void checkAndTell(QNetworkAccessManager *session, const QUrl &feed)
{
    if (running || !feed.isValid())
        return;
    run(session, feed);
}

} // namespace UpdatePrompt
