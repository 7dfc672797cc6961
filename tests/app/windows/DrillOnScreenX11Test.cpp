#include "app/ui/Theme.h"
#include "app/windows/DrillViewModel.h"
#include "app/windows/LearningWindows.h"
#include "app/windows/QuickWindowHost.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/app/windows/DrillFixture.h"
#include "tests/support/TestRegistry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QTest>

// The drill window under a real window manager: low on the screen, a long item's answer
// makes it grow, and it moves up so that the whole window, grade buttons included, stays
// within the screen's available area.
class DrillOnScreenX11Test : public QObject
{
    Q_OBJECT

    static QString words(int count)
    {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << (i % 7 == 6 ? QStringLiteral("sentence.") : QStringLiteral("word"));
        return list.join(u' ');
    }

private Q_SLOTS:
    void initTestCase()
    {
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
    }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void aGrownDrillStaysOnTheScreen()
    {
        AppModelFixture app;
        app.clock.setNow(DrillFixture::now);
        ModelContext &context = app.model->container().mainContext();
        const QString text = words(368);
        context.insert(DrillFixture::mistake(text, text + QStringLiteral(" Fixed."), QStringLiteral("word"),
                                             QStringLiteral("words")));
        context.save();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        std::unique_ptr<QWidget> window =
            LearningWindows::drill(engine, context, app.model->prefs(), app.clock, DrillViewModel::Routes{});
        auto *host = static_cast<QuickWindowHost *>(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect available = window->screen()->availableGeometry();

        // Low on the screen, as the window manager may have put it.
        QTRY_VERIFY(window->frameGeometry().height() > window->height()); // decorated
        const int answeringHeight = window->frameGeometry().height();
        const QPoint low(available.x() + 40, available.bottom() + 1 - answeringHeight - 20);
        window->move(low);
        QTRY_COMPARE(window->frameGeometry().topLeft(), low);

        QTest::keyClick(host->quickWidget(), Qt::Key_Return); // an empty answer shows it
        auto *model = static_cast<DrillViewModel *>(host->viewModel());
        QVERIFY(model->revealed());
        QTRY_VERIFY(window->frameGeometry().height() > answeringHeight);
        QTRY_VERIFY2(available.contains(window->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(window->frameGeometry().x())
                                    .arg(window->frameGeometry().y())
                                    .arg(window->frameGeometry().width())
                                    .arg(window->frameGeometry().height())));

        // The grade buttons lie inside the window, and so on the screen.
        auto *grades = host->view()->findChild<QQuickItem *>(QStringLiteral("drillGrades"));
        QVERIFY(grades);
        QTRY_VERIFY(grades->isVisible());
        const QRectF inView = grades->mapRectToScene(QRectF(0, 0, grades->width(), grades->height()));
        QVERIFY(QRectF(0, 0, host->quickWidget()->width(), host->quickWidget()->height()).contains(inView));
        const QRect onScreen(host->quickWidget()->mapToGlobal(inView.topLeft().toPoint()), inView.size().toSize());
        QVERIFY(available.contains(onScreen));
    }
};

FEXLO_TEST_X11(DrillOnScreenX11Test)
#include "DrillOnScreenX11Test.moc"
