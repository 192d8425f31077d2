// The update page's texts and version line per language, its download flow with a fake
// launcher, the avatar choice and the application's messenger.

#include "core/backend/app_update_status.h"
#include "shared/widgets/app_snack_host.h"
#include "shared/widgets/app_update_gate.h"
#include "shared/widgets/profile_avatar.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <qcoro/qcorosignal.h>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Holds the fake launcher open until the test emits; the signal's bool becomes the value of the
// launcher's co_await.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void open(bool opened);
};

std::unique_ptr<AppVersionProvider> versionProvider(const QString &version, const QString &build)
{
    // Captured by value because callers pass temporaries, which are gone by the time the provider
    // asks for the version.
    return std::make_unique<AppVersionProvider>([version, build]() -> QCoro::Task<AppVersion> {
        co_return AppVersion {version, build};
    });
}

std::unique_ptr<AppReleaseProvider> releaseProvider(const QString &latest, const QString &minimum)
{
    return std::make_unique<AppReleaseProvider>([latest, minimum]() -> QCoro::Task<std::optional<AppRelease>> {
        AppRelease release;
        release.version = latest;
        // An empty minimum leaves minimumSupported unset, which is different from a minimum that
        // is an empty string.
        if (!minimum.isEmpty())
            release.minimumSupported = minimum;
        co_return release;
    });
}

} // namespace

class UpdateGateAndAvatarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsPerLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        // Only the beginning of the notice is compared, so the text after its first sentence may
        // change without touching these rows.
        QTest::addColumn<QString>("noticeStart");
        QTest::addRow("en") << QStringLiteral("en") << QStringLiteral("Update required")
                            << QStringLiteral("Download the latest version")
                            << QStringLiteral("The download page could not be opened.");
        QTest::addRow("fr") << QStringLiteral("fr") << QStringLiteral("Mise à jour requise")
                            << QStringLiteral("Télécharger la dernière version")
                            << QStringLiteral("La page de téléchargement n'a pas pu s'ouvrir.");
        QTest::addRow("es") << QStringLiteral("es") << QStringLiteral("Actualización necesaria")
                            << QStringLiteral("Descargar la última versión")
                            << QStringLiteral("No se pudo abrir la página de descarga.");
        QTest::addRow("other language reads English") << QStringLiteral("de") << QStringLiteral("Update required")
                                                      << QStringLiteral("Download the latest version")
                                                      << QStringLiteral("The download page could not be opened.");
    }
    void textsPerLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QString, noticeStart);
        // An unlisted language falls back to English: "de" must give the same title, label and
        // notice as "en".
        const AppUpdateRequiredTexts texts = appUpdateRequiredTexts(language);
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.downloadLabel, label);
        QVERIFY(texts.openFailedNotice.startsWith(noticeStart));
        QVERIFY(texts.explanation.contains(QStringLiteral("OrvanelTV")));
    }

    void versionLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::addRow("en") << QStringLiteral("en") << QStringLiteral("Version 1.4.2 (build 57)");
        QTest::addRow("fr") << QStringLiteral("fr") << QStringLiteral("Version 1.4.2 (build 57)");
        QTest::addRow("es") << QStringLiteral("es") << QStringLiteral("Versión 1.4.2 (build 57)");
    }
    void versionLine()
    {
        QFETCH(QString, language);
        QFETCH(QString, line);
        QCOMPARE(appUpdateVersionLine(language, QStringLiteral("1.4.2"), QStringLiteral("57")), line);

        auto version = versionProvider(QStringLiteral("1.4.2"), QStringLiteral("57"));
        // The minimum has to lie above the running version for the gate to block: 1.4.2 is below
        // 2.0.0. The test then uses the blocked state as the sign that the version has been read.
        auto release = releaseProvider(QStringLiteral("2.0.0"), QStringLiteral("2.0.0"));
        // The notifier gets plain pointers to the providers, and the model one to the notifier.
        // Declared in this order they are destroyed in reverse, so each goes before what it points
        // to.
        AppUpdateStatusNotifier status(version.get(), release.get());
        AppUpdateGateModel model;
        model.setLanguage(language);
        QCOMPARE(model.versionLine(), QString()); // no source: version not known
        model.setSource(&status);
        // The providers are coroutines and the status may arrive through the event loop, so the
        // test waits for it instead of checking once.
        QTRY_VERIFY(model.isBlocked());
        QCOMPARE(model.versionLine(), line);
    }

    void downloadFlow()
    {
        auto version = versionProvider(QStringLiteral("0.9.0"), QStringLiteral("3"));
        // 0.9.0 is below the minimum of 1.0.0, so the gate blocks; the latest version, 1.1.0, is a
        // separate value.
        auto release = releaseProvider(QStringLiteral("1.1.0"), QStringLiteral("1.0.0"));
        AppUpdateStatusNotifier status(version.get(), release.get());
        Gate gate;
        QStringList opened;
        auto model = std::make_unique<AppUpdateGateModel>();
        model->setSource(&status);
        model->setDownloadAddress(QStringLiteral("http://127.0.0.1:9/download"));
        // The captures are used only before the co_await. What follows needs just the local
        // result, so the coroutine can still finish after model.reset() at the end of the test.
        model->setLauncher([&](QString address) -> QCoro::Task<bool> {
            opened << address;
            const bool ok = co_await qCoro(&gate, &Gate::open);
            co_return ok;
        });
        QTRY_VERIFY(model->isBlocked());

        model->download();
        QVERIFY(model->isOpening());
        model->download(); // already opening: nothing
        // The launcher records the address as soon as it is called, so a single entry proves that
        // the second press never reached it.
        QCOMPARE(opened, QStringList {QStringLiteral("http://127.0.0.1:9/download")});
        // The launcher must already be waiting when this is emitted, since a signal sent earlier
        // would be lost. The check of opened above shows that it has run up to its wait.
        Q_EMIT gate.open(false);
        QTRY_VERIFY(!model->isOpening());
        QVERIFY2(model->isOpenFailed(), "the notice and the address show");

        model->download(); // can be pressed again
        // A successful second try also has to clear the failure left by the first, which the check
        // below confirms.
        Q_EMIT gate.open(true);
        QTRY_VERIFY(!model->isOpening());
        QVERIFY(!model->isOpenFailed());

        // The page goes away while the browser opens: the late answer touches nothing.
        model->download();
        // Removes the model while the launcher is suspended. The emit then completes the launcher,
        // and processEvents() runs whatever that queued, so a late use of the model would happen
        // inside this test.
        model.reset();
        Q_EMIT gate.open(false);
        QCoreApplication::processEvents();
    }

    void avatarChoice_data()
    {
        QTest::addColumn<QString>("id");
        // The kind travels as an int, so the enum needs no metatype to serve as a data column.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("glyph");
        const int picture = int(ProfileAvatarChoice::Kind::picture);
        const int glyph = int(ProfileAvatarChoice::Kind::glyph);
        const int icon = int(ProfileAvatarChoice::Kind::icon);
        // Spaces around the id are dropped before it is matched: " a07 " gives the same picture as
        // "a07".
        QTest::addRow("built-in with spaces")
            << QStringLiteral(" a07 ") << picture << QStringLiteral("qrc:/orvanel/assets/profile_avatars/a07.webp")
            << QString();
        QTest::addRow("first") << QStringLiteral("a01") << picture
                               << QStringLiteral("qrc:/orvanel/assets/profile_avatars/a01.webp") << QString();
        // The built-in ids end at a12. One past that is treated like any other text, so a13 is
        // shown as a glyph and has no picture.
        QTest::addRow("past the last is text") << QStringLiteral("a13") << glyph << QString() << QStringLiteral("a13");
        QTest::addRow("emoji") << QStringLiteral("🦊") << glyph << QString() << QStringLiteral("🦊");
        QTest::addRow("empty") << QString() << icon << QString() << QString();
        QTest::addRow("spaces") << QStringLiteral("   ") << icon << QString() << QString();
    }
    void avatarChoice()
    {
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(QString, picture);
        QFETCH(QString, glyph);
        const ProfileAvatarChoice choice = chooseProfileAvatar(id);
        QCOMPARE(int(choice.kind), kind);
        QCOMPARE(choice.picture, picture);
        QCOMPARE(choice.glyph, glyph);
        // A missing id behaves like an empty one and gives the icon. It needs no row of its own
        // because it does not depend on the data.
        QCOMPARE(chooseProfileAvatar(std::nullopt).kind, ProfileAvatarChoice::Kind::icon);
    }

    void everyBuiltInAvatarIsBundled()
    {
        for (int i = 1; i <= 12; ++i) {
            // Pads the number to two digits with zeros: 7 becomes "a07" and 12 becomes "a12".
            const QString id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
            // QImage opens resources by a path starting with ":/", while the choice holds a
            // "qrc:/" URL for QML. Cutting three characters turns "qrc:/orvanel/..." into
            // ":/orvanel/...".
            const QString path = chooseProfileAvatar(id).picture.mid(3); // drop "qrc"
            QImage image(path);
            QVERIFY2(!image.isNull(), qPrintable(path));
            QCOMPARE(image.size(), QSize(256, 256));
        }
    }

    void snackHostTrimsAndChecksTheContext()
    {
        // The host is one instance for the whole process, so the spy is set up first and counts
        // only what this test shows.
        QSignalSpy shown(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        AppSnackHost::instance().show(QStringLiteral("  Link copied  "));
        AppSnackHost::instance().show(QStringLiteral("   "));
        auto context = std::make_unique<QObject>();
        QPointer<QObject> weak(context.get());
        showSnack(weak, QStringLiteral("shown"));
        // Destroying the context clears the QPointer, so the next showSnack call sees that the
        // place it came from is gone.
        context.reset();
        showSnack(weak, QStringLiteral("not shown"));
        // Four messages go in and two come out: the blank one and the one with a dead context
        // request nothing.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("Link copied"));
        QCOMPARE(shown.at(1).at(0).toString(), QStringLiteral("shown"));
    }
};

QTEST_MAIN(UpdateGateAndAvatarTest)
#include "tst_update_gate_and_avatar.moc"
