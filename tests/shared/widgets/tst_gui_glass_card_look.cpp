// The shared glass pieces a list tile is made of draw at rest without item layers or effect
// items (each made a tile of a long list slow to build and to destroy), a poster frame with only
// its content's layer, and they look as their costlier forms did (multisampled shape layers,
// full-size blurs): each pair in GlassCardLook.qml puts a piece beside that form, over the same
// content, in both appearances.

#include "shared/theme/app_theme.h"
#include "test_paths.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace orvanel;

namespace {

QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// Items under `item` (itself included) that draw through an offscreen layer or an effect.
QStringList layered(QQuickItem *item)
{
    QStringList found;
    const QByteArray kind = item->metaObject()->className();
    if (item->property("layer").value<QObject *>()
        && item->property("layer").value<QObject *>()->property("enabled").toBool())
        found << QStringLiteral("layer on ") + QString::fromLatin1(kind);
    if (kind.startsWith("QQuickShaderEffect"))
        found << QString::fromLatin1(kind);
    for (QQuickItem *child : item->childItems())
        found << layered(child);
    return found;
}

} // namespace

class GlassCardLookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void piecesLookAsTheirEffectForms_data()
    {
        QTest::addColumn<bool>("light");
        QTest::newRow("dark") << false;
        QTest::newRow("light") << true;
    }
    void piecesLookAsTheirEffectForms()
    {
        QFETCH(bool, light);
        AppTheme::setLight(light);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(
            &engine, QUrl::fromLocalFile(orvanel::testing::sourcePath(u"/tests/shared/widgets/qml/GlassCardLook.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *content = window->contentItem();

        for (const char *name : {"plainCard", "plainButton"}) {
            QQuickItem *item = findNamed(content, QString::fromLatin1(name));
            QVERIFY(item);
            const QStringList effects = layered(item);
            QVERIFY2(
                effects.isEmpty(), qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + effects.join(u", ")));
        }

        // A poster frame keeps one layer, its content's, and no shape layer for its mask.
        QQuickItem *frame = findNamed(content, QStringLiteral("card2"));
        QVERIFY(frame);
        const QStringList frameLayers = layered(frame).filter(QStringLiteral("layer on "));
        QVERIFY2(frameLayers.size() == 1, qPrintable(frameLayers.join(u", ")));

        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(!(image = window->grabWindow().convertToFormat(QImage::Format_RGB32)).isNull(), 5000);
        QTest::qWait(200);
        image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = orvanel::testing::binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        image.save(dir + QStringLiteral("/glass_card_look_%1.png").arg(light ? u"light" : u"dark"));

        for (int pair = 0;; ++pair) {
            QQuickItem *reference = findNamed(content, QStringLiteral("reference%1").arg(pair));
            QQuickItem *piece = findNamed(content, QStringLiteral("card%1").arg(pair));
            if (!reference)
                break;
            QVERIFY(piece);
            // The whole item and the shadow's reach around it, unless a part is named.
            const QRectF part = reference->property("compared").toRectF();
            const QRect area = part.isValid()
                ? reference->mapRectToScene(part).toAlignedRect()
                : reference->mapRectToScene(QRectF(0, 0, reference->width(), reference->height()))
                      .toAlignedRect()
                      .adjusted(-12, -12, 12, 16);
            const QPoint shift = (piece->mapToScene(QPointF(0, 0)) - reference->mapToScene(QPointF(0, 0))).toPoint();
            int worst = 0;
            QPoint where;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb a = image.pixel(x, y);
                    const QRgb b = image.pixel(x + shift.x(), y + shift.y());
                    const int d = std::max(
                        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                    if (d > worst)
                        worst = d, where = QPoint(x, y) - area.topLeft();
                }
            }
            qInfo("pair %d: worst difference %d", pair, worst);
            const QVariant allowance = reference->property("tolerance");
            QVERIFY2(worst <= (allowance.isValid() ? allowance.toInt() : 3),
                qPrintable(QStringLiteral("pair %1 differs by %2 at %3,%4")
                               .arg(pair)
                               .arg(worst)
                               .arg(where.x())
                               .arg(where.y())));
        }
    }

    // The glow's two shadows are bound to its colours when they are made (on the first hover):
    // a binding that reads anything but a colour leaves the glow uncoloured and warns.
    void glowLightsWithoutWarnings()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(
            &engine, QUrl::fromLocalFile(orvanel::testing::sourcePath(u"/tests/shared/widgets/qml/GlassCardGlow.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *glow = findNamed(window->contentItem(), QStringLiteral("glow"));
        QVERIFY(glow);

        QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to assign")));
        QTest::mouseMove(window, QPoint(170, 160));
        QTRY_VERIFY_WITH_TIMEOUT(glow->property("active").toBool(), 5000);
        QTest::qWait(300);
        QTest::mouseMove(window, QPoint(380, 380));
        QTRY_VERIFY_WITH_TIMEOUT(!glow->property("active").toBool(), 5000);
    }
};

QTEST_MAIN(GlassCardLookTest)
#include "tst_gui_glass_card_look.moc"
