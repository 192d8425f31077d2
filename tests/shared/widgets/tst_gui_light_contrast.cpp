// Texts that sat on theme surfaces in a fixed white must read in both appearances: the profile
// snack, the session preparation page, a profile management card, and the player's failure
// panel on its black layer, and a player bar over bright video. Measured on drawn pixels: the
// text's strongest pixel against the most common colour of its box.

#include "features/player/widgets/player_chrome_layout.h"
#include "features/profiles/viewer_profile_list_model.h"
#include "features/session/session_preparing_model.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_snack_host.h"
#include "test_paths.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace orvanel;

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb)
{
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// The contrast ratio of the text in `box` of `image`: its background is the box's most common
// colour, its ink the pixel furthest from it in luminance.
double textContrast(const QImage &image, const QRect &box)
{
    QHash<QRgb, int> counts;
    const QRect area = box.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most)
            most = it.value(), background = it.key();
    }
    const double bg = luminance(background);
    double ink = bg;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(it.key());
        if (std::abs(l - bg) > std::abs(ink - bg))
            ink = l;
    }
    return (std::max(bg, ink) + 0.05) / (std::min(bg, ink) + 0.05);
}

QQuickItem *findText(QQuickItem *item, const QString &text)
{
    if (!item)
        return nullptr;
    if (item->isVisible() && QByteArray(item->metaObject()->className()) == "QQuickText"
        && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findText(child, text))
            return found;
    }
    return nullptr;
}

QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class LightContrastGuiTest : public QObject {
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // A symbol of each feature library keeps it linked, and so its QML module importable.
        QVERIFY(!sessionPreparingCaption(QStringLiteral("en"), 1, 2).isEmpty());
        QVERIFY(ViewerProfileListModel::staticMetaObject.className());
        QVERIFY(_useCompactPlayerChrome(100, 100));
        AppTheme::setLight(true);
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(
            engine, QUrl::fromLocalFile(orvanel::testing::sourcePath(u"/tests/shared/widgets/qml/LightContrast.qml")));
        root.reset(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        AppSnackHost::instance().showActionSnack(
            {QStringLiteral("This profile is not linked yet."), QStringLiteral("Manage"), [] {}, 60000});
    }
    void cleanupTestCase()
    {
        AppSnackHost::instance().dismiss();
        root.reset();
        AppTheme::setLight(false);
    }

    void textsReadOnTheirSurface_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("name"); // an object name, or "=" and the shown text
        const QStringList texts {QStringLiteral("=This profile is not linked yet."),
            QStringLiteral("sessionPreparingTitle"), QStringLiteral("sessionPreparingStepLabel"),
            QStringLiteral("cardName"), QStringLiteral("chipLabel"), QStringLiteral("=Playback could not start"),
            QStringLiteral("=The stream could not be loaded: 404")};
        for (const bool light : {true, false}) {
            for (const QString &name : texts)
                QTest::addRow("%s, %s", light ? "light" : "dark", qPrintable(name)) << light << name;
        }
    }
    void textsReadOnTheirSurface()
    {
        QFETCH(bool, light);
        QFETCH(QString, name);
        AppTheme::setLight(light);
        QQuickItem *content = window->contentItem();
        QQuickItem *item = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (item = name.startsWith(u'=') ? findText(content, name.mid(1)) : findNamed(content, name)) != nullptr,
            5000);
        QTest::qWait(400); // the snack's fade and the theme's colour animations
        QVERIFY(item->width() > 4 && item->height() > 4);
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QImage image = window->grabWindow();
        const double ratio = textContrast(image, box.toAlignedRect());
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("contrast %1").arg(ratio)));
    }

    // A glass icon button on the page's surface (a channel tile's heart) reads in both
    // appearances.
    void iconButtonReadsOnThePage_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addRow("light") << true;
        QTest::addRow("dark") << false;
    }
    void iconButtonReadsOnThePage()
    {
        QFETCH(bool, light);
        AppTheme::setLight(light);
        QQuickItem *heart = findNamed(window->contentItem(), QStringLiteral("tileHeart"));
        QVERIFY(heart);
        QTest::qWait(400);
        const QRectF box = heart->mapRectToScene(QRectF(0, 0, heart->width(), heart->height()));
        const double ratio = textContrast(window->grabWindow(), box.toAlignedRect());
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("contrast %1").arg(ratio)));
    }

    // The player's bars tint with the video under them; on a bright picture their white
    // controls still read, a control at rest (drawn dim) included, also with the blur off.
    void playerBarReadsOnBrightVideo_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<bool>("blur");
        QTest::addColumn<QString>("name");
        for (const char *video : {"#ffff00", "#00ff00", "#ffffff", "#ffb300", "#202040"}) {
            for (const char *name : {"barIcon", "barTime"})
                QTest::addRow("%s, %s", video, name) << QString::fromLatin1(video) << true << QString::fromLatin1(name);
        }
        for (const char *name : {"barIcon", "barTime"})
            QTest::addRow("#ffffff without blur, %s", name)
                << QStringLiteral("#ffffff") << false << QString::fromLatin1(name);
    }
    void playerBarReadsOnBrightVideo()
    {
        QFETCH(QString, video);
        QFETCH(bool, blur);
        QFETCH(QString, name);
        root->setProperty("videoColor", QColor(video));
        QQuickItem *blurItem = findNamed(window->contentItem(), QStringLiteral("controlsBlur"));
        QVERIFY(blurItem);
        blurItem->setProperty("effectsEnabled", blur);
        QQuickItem *item = findNamed(window->contentItem(), name);
        QVERIFY(item);
        QTest::qWait(400); // the blur is read again
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const double ratio = textContrast(window->grabWindow(), box.toAlignedRect());
        blurItem->setProperty("effectsEnabled", true);
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("contrast %1").arg(ratio)));
    }

    // An open drop-down menu hides the text under it in both appearances.
    void menuHidesTheTextUnderIt_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addRow("light") << true;
        QTest::addRow("dark") << false;
    }
    void menuHidesTheTextUnderIt()
    {
        QFETCH(bool, light);
        AppTheme::setLight(light);
        QQuickItem *under = findNamed(window->contentItem(), QStringLiteral("underTheMenu"));
        QQuickItem *combo = findNamed(window->contentItem(), QStringLiteral("menuDropdown"));
        QVERIFY(under && combo);
        const QRect box = under->mapRectToScene(QRectF(0, 0, under->width(), under->height())).toAlignedRect();
        QVERIFY(textContrast(window->grabWindow(), box) >= 3.0); // shown before the menu opens
        auto *popup = combo->property("popup").value<QObject *>();
        QVERIFY(popup);
        QMetaObject::invokeMethod(popup, "open");
        QTRY_VERIFY(combo->property("popupOpen").toBool());
        QTest::qWait(400);
        const QImage image = window->grabWindow();
        QDir().mkpath(orvanel::testing::binaryPath(u"/screenshots"));
        image.save(orvanel::testing::binaryPath(u"/screenshots")
            + (light ? QStringLiteral("/light-menu-open.png") : QStringLiteral("/dark-menu-open.png")));
        const double ratio = textContrast(image, box);
        QVERIFY2(ratio < 1.05, qPrintable(QStringLiteral("contrast %1").arg(ratio)));
        QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!combo->property("popupOpen").toBool());
    }
};

QTEST_MAIN(LightContrastGuiTest)
#include "tst_gui_light_contrast.moc"
