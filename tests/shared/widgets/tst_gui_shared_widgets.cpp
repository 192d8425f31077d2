// Every shared control loaded in a real window: they build, draw, react to the mouse, the
// dropdown without an action cannot open, and the update gate covers a blocked version.

#include "core/backend/app_update_status.h"
#include "shared/theme/app_theme.h"
#include "shared/utils/safe_url_launch.h"
#include "shared/widgets/app_snack_host.h"
#include "test_paths.h"
#include "test_support.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

class DeclineAll final : public UrlLauncher, public ProcessRunner {
public:
    int attempts = 0;
    bool openUrl(const QUrl &) override
    {
        ++attempts;
        return false;
    }
    QCoro::Task<std::optional<int>> run(QString, QStringList) override { co_return 1; }
    bool startDetached(const QString &, const QStringList &) override { return false; }
};

} // namespace

// The engine is a child of the test object and so outlives cleanupTestCase, where the QML tree it
// serves is destroyed.
class SharedWidgetsGuiTest : public QObject {
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    std::unique_ptr<QObject> root;
    // The same object as root under its window type; root owns it.
    QQuickWindow *window = nullptr;

    // Searches the QObject children of the root at any depth, not the visual item tree, and gives
    // null when no object of that type has the name.
    template<typename T = QQuickItem> T *find(const char *name)
    {
        return root->findChild<T *>(QString::fromLatin1(name));
    }
    // The middle of the item in scene coordinates, which is what the mouse helpers take as a
    // position in the window.
    QPoint centre(QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::setLight(false);
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(
            engine, QUrl::fromLocalFile(orvanel::testing::sourcePath(u"/tests/shared/widgets/qml/Controls.qml")));
        root.reset(component.create());
        // create() returns null when the QML has errors, and errorString() then says why.
        QVERIFY2(root, qPrintable(component.errorString()));
        window = qobject_cast<QQuickWindow *>(root.get());
        // Input events and window grabs need a window that is really on screen, so the slots must
        // not start before this.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanupTestCase()
    {
        root.reset();
        setDesktopOpeners(nullptr, nullptr);
    }

    // Samples one pixel in 49, every seventh in both directions. A blank window would give a
    // colour or so, so more than 20 means that something was drawn.
    void everythingDraws()
    {
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 20, "the controls are drawn");
    }

    void avatarsShowTheirKind()
    {
        QCOMPARE(find("avatarPicture")->property("kind").toInt(), 0);
        QCOMPARE(find("avatarGlyph")->property("kind").toInt(), 1);
        QCOMPARE(find("avatarIcon")->property("kind").toInt(), 2);
        // The picture inside has the same object name as the avatar around it. findChild never
        // returns the object it is called on, so this search gets the inner one.
        auto *picture = find("avatarPicture")->findChild<QQuickItem *>(QStringLiteral("avatarPicture"));
        QVERIFY(picture);
        QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
    }

    // The hovered property can change a frame after the pointer moves, so both directions are
    // polled instead of read at once.
    void pillHoverFollowsTheNextFrame()
    {
        QQuickItem *pill = find("pill");
        QTest::mouseMove(window, centre(pill));
        QTRY_VERIFY(pill->property("hovered").toBool());
        QTest::mouseMove(window, QPoint(window->width() - 5, window->height() - 5));
        QTRY_VERIFY(!pill->property("hovered").toBool());
    }

    // The pointer enters the card only; the glow is a separate item that must follow the card's
    // hover, both on and off.
    void hoveredCardActivatesItsGlow()
    {
        QQuickItem *card = find("card");
        QQuickItem *glow = find("glow");
        QTest::mouseMove(window, centre(card));
        QTRY_VERIFY(card->property("hovered").toBool());
        QTRY_VERIFY(glow->property("active").toBool());
        QTest::mouseMove(window, QPoint(window->width() - 5, window->height() - 5));
        QTRY_VERIFY(!glow->property("active").toBool());
    }

    void dropdownWithoutActionCannotOpen()
    {
        QQuickItem *inert = find("inertDropdown");
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(inert));
        // There is no event to wait for when nothing should happen, so the popup gets a fixed time
        // in which it could have opened.
        QTest::qWait(200);
        QVERIFY(!inert->property("popupOpen").toBool());

        QQuickItem *dropdown = find("dropdown");
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(dropdown));
        QTRY_VERIFY(dropdown->property("popupOpen").toBool());
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!dropdown->property("popupOpen").toBool());
        // Down and Return picked one entry. The list holds only that 2, so the choice was reported
        // once and the inert dropdown added nothing.
        QCOMPARE(root->property("chosen").toList(), QVariantList {2});
    }

    void formFieldValidates()
    {
        QQuickItem *form = find("formField");
        QVariant valid;
        // A function written in QML returns its result as a QVariant, so the return argument must
        // have that type for the call to match.
        QMetaObject::invokeMethod(form, "validate", Q_RETURN_ARG(QVariant, valid));
        QCOMPARE(valid.toBool(), false);
        QCOMPARE(form->property("errorText").toString(), QStringLiteral("Too short"));
    }

    // The message goes in through the shared host and is read back from the QML item, so this
    // covers the link between them.
    void snackBarShowsMessages()
    {
        AppSnackHost::instance().show(QStringLiteral("Link copied"));
        QQuickItem *snacks = find("snacks");
        QTRY_VERIFY(snacks->property("showing").toBool());
        QCOMPARE(snacks->property("message").toString(), QStringLiteral("Link copied"));
    }

    // The cast's notices: white on a dark panel, and white on red with a white action, the same
    // in the light and the dark appearance.
    void castSnacksLookAlikeInBothAppearances_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("alert");
        for (const bool light : {true, false}) {
            QTest::addRow("%s, casting to", light ? "light" : "dark") << light << false;
            QTest::addRow("%s, cast error", light ? "light" : "dark") << light << true;
        }
    }
    // Shows one snack per row and checks first the colours the items report, then a pixel really
    // drawn. Each row ends with the snack gone and the dark theme back, because the next row and
    // the later slots use the same window.
    void castSnacksLookAlikeInBothAppearances()
    {
        QFETCH(bool, light);
        QFETCH(bool, alert);
        AppTheme::setLight(light);
        AppSnackHost::ActionSnack snack {QStringLiteral("Casting to Salon"), {}, {}, 60000,
            alert ? AppSnackHost::Tone::alert : AppSnackHost::Tone::dark};
        if (alert) {
            snack.actionLabel = QStringLiteral("Details");
            snack.onAction = [] {};
        }
        AppSnackHost::instance().showActionSnack(snack);
        QQuickItem *bar = find("snackBar");
        // Until the fade has ended, the grabbed pixel would mix the panel with what lies under it.
        QTRY_COMPARE(bar->opacity(), 1.0);
        QTest::qWait(50);
        const QColor panel = bar->property("color").value<QColor>();
        const QColor white(Qt::white);
        QCOMPARE(find("snackText")->property("color").value<QColor>(), white);
        // Checked in all four rows, although the action is visible only in the alert ones.
        QCOMPARE(find("snackAction")->property("color").value<QColor>(), white);
        QCOMPARE(find("snackAction")->isVisible(), alert);
        // A short notice leaves by itself; the error with its action waits to be closed.
        QCOMPARE(find("snackClose")->isVisible(), alert);
        if (alert) {
            QCOMPARE(panel.alphaF(), 0.8f);
            QVERIFY(panel.red() > 200 && panel.green() < 90 && panel.blue() < 90);
        } else {
            QCOMPARE(panel.alphaF(), 1.0f);
            QVERIFY(panel.lightness() < 60);
        }
        // What is drawn: the panel's left edge, clear of the text.
        const QPointF edge = bar->mapToScene(QPointF(6, bar->height() / 2));
        const QColor drawn = window->grabWindow().pixelColor(edge.toPoint());
        // The alert panel has an alpha of 0.8, so its pixel takes on some of what is beneath. The
        // check therefore asks only that red leads green by more than 80, not for an exact colour.
        if (alert)
            QVERIFY2(drawn.red() > drawn.green() + 80, qPrintable(drawn.name()));
        else
            QVERIFY2(drawn.lightness() < 80, qPrintable(drawn.name()));
        AppSnackHost::instance().dismiss();
        // Waits for the old snack to fade out; otherwise the next row's wait for full opacity
        // could pass on this one.
        QTRY_COMPARE(bar->opacity(), 0.0);
        AppTheme::setLight(false);
    }

    // Feeds a fixed installed version and a fixed release through the real notifier to the QML
    // root, then follows the result: the gate blocks, the page shows its texts, the pointer no
    // longer reaches the controls, and a failed download offers the address.
    void blockedVersionSeesOnlyTheUpdatePage()
    {
        DeclineAll openers;
        setDesktopOpeners(&openers, &openers);
        auto *version = new AppVersionProvider(
            []() -> QCoro::Task<AppVersion> {
                co_return AppVersion {QStringLiteral("0.9.3"), QStringLiteral("12")};
            },
            root.get());
        // The installed 0.9.3 is lower than both versions given here, which is what makes the gate
        // block.
        auto *release = new AppReleaseProvider(
            []() -> QCoro::Task<std::optional<AppRelease>> {
                co_return AppRelease {QStringLiteral("1.2.0"), QStringLiteral("1.0.0")};
            },
            root.get());
        auto *status = new AppUpdateStatusNotifier(version, release, root.get());
        root->setProperty("updateSource", QVariant::fromValue(status));
        QTRY_VERIFY(find("gate")->property("blocked").toBool());
        QTRY_VERIFY(find("updateRequiredPage"));
        QCOMPARE(find("updateTitle")->property("text").toString(), QStringLiteral("Mise à jour requise"));
        QCOMPARE(find("versionLine")->property("text").toString(), QStringLiteral("Version 0.9.3 (build 12)"));
        QVERIFY(find("beta")->property("shown").toBool());

        // Nothing below reacts: the pointer over a pill's place reaches the page only.
        QQuickItem *pill = find("pill");
        QTest::mouseMove(window, centre(pill));
        QTest::qWait(100);
        QVERIFY(!pill->property("hovered").toBool());

        QQuickItem *button = find("downloadButton");
        QTRY_VERIFY(button->hasActiveFocus());
        // Checked before the click, so that the notice seen afterwards can only come from the
        // refused opening.
        QVERIFY(!find("openFailedNotice")->isVisible());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(button));
        QTRY_VERIFY(find("openFailedNotice")->isVisible());
        // One click makes one attempt: openUrl returned false and was not tried again.
        QCOMPARE(openers.attempts, 1);
        QVERIFY(find("downloadAddress")->isVisible());
        QVERIFY(!find("downloadAddress")->property("text").toString().isEmpty());
    }
};

// Creates the application before the slots run; the .moc include after it is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(SharedWidgetsGuiTest)
#include "tst_gui_shared_widgets.moc"
