#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "core/preferences/preference_notifiers.h"
#include "core/storage/local_storage.h"
#include "test_support.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// Runs the real application in this process, against the account stand-in, and changes the
// language setting while its window is open.
class LanguageSwitchGuiTest : public QObject {
    Q_OBJECT

private:
    AccountStandIn m_account;
    QTemporaryDir m_home;

    QString shownTitle() const
    {
        QQuickWindow *window = appRuntime().window;
        QQuickItem *subtitle = window ? visibleItem(window->contentItem(), QStringLiteral("accountSubtitle")) : nullptr;
        if (!subtitle)
            return QStringLiteral("<nothing shown>");
        return subtitle->property("text").toString();
    }

    bool setLanguage(AppLanguageMode mode)
    {
        return runTask(appLanguageModeProvider(*appRuntime().scope)->setMode(mode)).ok();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_account.listen());
        QVERIFY(launchAppInProcess(m_home, "ORVANEL_BACKEND_URL=" + m_account.baseUrl().toString().toUtf8() + "\n"));
    }

    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void languageSettingSwitchesTheOpenWindow()
    {
        QVERIFY(setLanguage(AppLanguageMode::english));
        // Without a stored session the application opens on the account screen.
        QTRY_COMPARE(shownTitle(),
            QStringLiteral("Sign in to recover your profiles, playlists, favorites, history and preferences."));
        const QPointer<QQuickWindow> window = appRuntime().window;
        const QPointer<QQuickItem> title = visibleItem(window->contentItem(), QStringLiteral("accountSubtitle"));
        // What the window draws around the title, which stays centred in every language.
        const auto drawnTitle = [&] {
            const QPointF centre = title->mapToScene(QPointF(title->width() / 2, title->height() / 2));
            const qreal ratio = window->devicePixelRatio();
            const QRect area(qRound((centre.x() - 350) * ratio), qRound((centre.y() - 30) * ratio), qRound(700 * ratio),
                qRound(90 * ratio));
            return window->grabWindow().copy(area);
        };
        const QImage english = drawnTitle();

        QVERIFY(setLanguage(AppLanguageMode::french));
        QTRY_COMPARE(shownTitle(),
            QStringLiteral(
                "Connectez-vous pour retrouver vos profils, playlists, favoris, historique et préférences."));
        const QImage french = drawnTitle();
        QVERIFY(french != english);

        QVERIFY(setLanguage(AppLanguageMode::english));
        QTRY_COMPARE(shownTitle(),
            QStringLiteral("Sign in to recover your profiles, playlists, favorites, history and preferences."));
        QVERIFY(drawnTitle() != french);

        // The same window and the same page all along: nothing restarted or rebuilt.
        QCOMPARE(appRuntime().window, window.data());
        QVERIFY(title);
        QCOMPARE(visibleItem(window->contentItem(), QStringLiteral("accountSubtitle")), title.data());
    }
};

QTEST_MAIN(LanguageSwitchGuiTest)
#include "tst_gui_language_switch.moc"
