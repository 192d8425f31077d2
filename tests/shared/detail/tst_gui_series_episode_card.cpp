// The synopsis of an episode card in a real window. In the dialog as many whole lines as fit,
// and nothing at all (no loading bar either) when not one line fits; in the bottom sheet the
// whole text scrolls, faded toward the foot once it runs past its box.

#include "shared/theme/app_theme.h"
#include "test_paths.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Depth-first search that also returns hidden items, so the tests can tell an item that exists but
// is hidden from one that is missing. Visibility is judged separately by `shown`.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Visible in the scene (its own flag and every parent's).
bool shown(QQuickItem *item)
{
    // A missing item counts as not shown, so a row that expects `false` passes whether the card
    // hides the item or never creates it.
    return item && item->isVisible();
}

} // namespace

// Checks one card per data row. `synopsis_data` gives the card's mode, size and text together with
// what should be visible; `synopsis` builds a new window for the row, sets the card up from C++
// and compares. Only the engine is shared, so no row depends on what another left behind.
class SeriesEpisodeCardGuiTest : public QObject {
    Q_OBJECT

    QQmlEngine *engine = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::setLight(false);
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void synopsis_data()
    {
        // The order and types of the columns must match the `<<` values in the rows below, and the
        // names those in `QFETCH`.
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("sentences"); // of the synopsis
        QTest::addColumn<bool>("loading");
        // What shows: the cut text and the bar of the dialog, the scroller of the sheet and its fade.
        QTest::addColumn<bool>("dialogText");
        QTest::addColumn<bool>("dialogBar");
        QTest::addColumn<bool>("scroller");
        QTest::addColumn<bool>("faded");

        // The base case for the dialog: 360 high leaves room for text, and the loading bar shows
        // along with it.
        QTest::addRow("dialog, room for lines, loading")
            << false << 360 << 360 << 6 << true << true << true << false << false;
        // The same card, 110 lower. Now neither the text nor the bar may show, though the synopsis
        // is loading.
        QTest::addRow("dialog, no line fits, loading: nothing")
            << false << 360 << 250 << 6 << true << false << false << false << false;
        QTest::addRow("dialog, no line fits") << false << 360 << 250 << 6 << false << false << false << false << false;
        // Twelve sentences overrun the box at 200 by 330; the next row has one sentence in the
        // same box and must stay unfaded.
        QTest::addRow("sheet, long text scrolls under the fade")
            << true << 200 << 330 << 12 << false << false << false << true << true;
        QTest::addRow("sheet, short text: no fade")
            << true << 200 << 330 << 1 << false << false << false << true << false;
        // No sentences make an empty synopsis. The scroller must still be visible, with nothing to
        // scroll and so no fade.
        QTest::addRow("sheet, loading without text: the bar")
            << true << 200 << 330 << 0 << true << false << false << true << false;
    }
    void synopsis()
    {
        QFETCH(bool, sheet);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, sentences);
        QFETCH(bool, loading);
        QFETCH(bool, dialogText);
        QFETCH(bool, dialogBar);
        QFETCH(bool, scroller);
        QFETCH(bool, faded);

        QStringList words;
        for (int i = 0; i < sentences; ++i)
            words.append(QStringLiteral("The lighthouse keeper counts the ships that pass in the night, one by one."));
        // Declared before `root`, and both are local, so the window is closed and destroyed at the
        // end of its row.
        QQmlComponent component(engine);
        // The alias makes the card readable as a property of the window, so C++ gets it without a
        // search.
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { width: 600; height: 600; visible: true; color: \"#101010\"\n"
                          "  property alias card: card\n"
                          "  SeriesDetailPlaybackModel { id: playbackModel }\n"
                          "  SeriesEpisodeCard { id: card; x: 20; y: 20; playback: playbackModel } }",
            QUrl(QStringLiteral("qrc:/series_episode_card_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *card = root->property("card").value<QQuickItem *>();
        QVERIFY(card);
        card->setWidth(width);
        card->setHeight(height);
        card->setProperty("sheet", sheet);
        card->setProperty("episode",
            QVariantMap {{"heading", QStringLiteral("E3 - The Long Night of the Harbour Lights Keeper")},
                {"duration", QStringLiteral("45 min")}, {"synopsis", words.join(u' ')}, {"synopsisLoading", loading},
                {"pictures", QVariantList {}}, {"placeholder", QStringLiteral("Ep. 3")}, {"showDownload", false}});
        // The comparisons below are made once, without polling. A row that expects nothing to show
        // would pass at once if it were polled, so the layout gets time to settle first.
        QTest::qWait(50);

        QCOMPARE(shown(findItem(card, QStringLiteral("seriesEpisodeSynopsis"))), dialogText);
        QCOMPARE(shown(findItem(card, QStringLiteral("seriesEpisodeSynopsisLoading"))), dialogBar);
        // Must exist in the dialog rows too, where it is only hidden.
        QQuickItem *scrollerItem = findItem(card, QStringLiteral("seriesEpisodeSynopsisScroller"));
        QVERIFY(scrollerItem);
        QCOMPARE(shown(scrollerItem), scroller);
        if (scroller) {
            // The whole text is laid out, not cut, and the box can be dragged through it.
            QQuickItem *text = findItem(card, QStringLiteral("seriesEpisodeSheetSynopsis"));
            // `Text.truncated` is true when a text is elided or cut by a line limit; the sheet
            // must do neither.
            QCOMPARE(text->property("truncated").toBool(), false);
            // The distance the text can be scrolled: text 400 high in a box of 150 would give 250,
            // while text that fits gives zero or less.
            const double overflow = scrollerItem->property("contentHeight").toDouble() - scrollerItem->height();
            QCOMPARE(overflow > 0, faded);
            // `layer.enabled` belongs to a grouped property, which `QQmlProperty` resolves by its
            // dotted path; plain `QObject::property` does not.
            QCOMPARE(QQmlProperty(scrollerItem, QStringLiteral("layer.enabled")).read().toBool(), faded);
            if (faded) {
                // The furthest position, with the foot of the text at the foot of the box. Reading
                // it back shows that the scroller kept it.
                scrollerItem->setProperty("contentY", overflow);
                QCOMPARE(scrollerItem->property("contentY").toDouble(), overflow);
            }
        }
        QDir().mkpath(binaryPath(u"/screenshots"));
        // The row's name becomes part of the file name, so the rows do not overwrite each other:
        // "dialog, no line fits" ends in `dialog,_no_line_fits.png`.
        window->grabWindow().save(binaryPath(u"/screenshots/series_episode_card_%1.png")
                                      .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
    }
};

// The `.moc` include after it carries the meta-object code of the class above, which is defined in
// this source file.
QTEST_MAIN(SeriesEpisodeCardGuiTest)
#include "tst_gui_series_episode_card.moc"
