// The series detail dialog in a real window, with artwork from the TMDB stand-in: "Loading…"
// until the details come, then the banner, poster and chips; the error view without secrets;
// the bottom sheet on a low window; the close button and Escape.

#include "core/color/ambient_color_provider.h"
#include "core/color/color_extractor.h"
#include "shared/detail/series_detail_services.h"
#include "shared/theme/app_theme.h"
#include "test_paths.h"
#include "tmdb_stand_in.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

// Plays a title's details into the dialog from one stored answer. `initTestCase` starts the image
// server and builds a window whose dialog layer reads `services`; its `seriesInfo` callback
// returns `state`. A test stores an answer with `answer()`, opens the dialog, then polls the item
// tree by object name, since pages and images arrive asynchronously. The window and `services` are
// shared by the tests, so each test closes its dialog before it ends and sets its own answer
// before opening the next one.
class SeriesDetailGuiTest : public QObject {
    Q_OBJECT

    TmdbStandIn tmdb;
    // Owned by this object as a QObject child, so it is deleted in the QObject destructor, after
    // the members below. `root`, which was made by this engine, is therefore gone first.
    QQmlEngine *engine = nullptr;
    SeriesDetailServices services;
    // Owns the window. It is declared after `services`, which the QML holds by pointer, so it is
    // also destroyed before it.
    std::unique_ptr<QObject> root;
    // The same object as `root`, seen as a window; not owned here and dangling once `root` is
    // reset.
    QQuickWindow *window = nullptr;
    // What `seriesInfo` returns on the next call, whatever title is asked for. Change it through
    // `answer()`, so that the dialog is told to read it again.
    SeriesInfoState state;

    // Pages of the dialog's navigator are visual children only, so search the item tree. Items
    // under a rounded clip are drawn through a hidden holder: `visibleOnly` skips hidden views.
    static QQuickItem *findItem(QQuickItem *item, const QString &name, bool visibleOnly = true)
    {
        if (item->objectName() == name && (!visibleOnly || item->isVisible()))
            return item;
        // Depth first: the first match in child order wins. An item that fails the visibility test
        // does not end the search, its children are still looked at.
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findItem(child, name, visibleOnly))
                return found;
        }
        return nullptr;
    }
    QQuickItem *find(const char *name) const { return findItem(window->contentItem(), QString::fromLatin1(name)); }
    int imageStatus(const char *name) const
    {
        // Hidden images count too, because the item that holds the picture may be drawn only
        // through the clip's holder. The result is the QML `Image.status`: 1 is Ready, and -1 here
        // means that no such item exists.
        QQuickItem *image = findItem(window->contentItem(), QString::fromLatin1(name), false);
        return image ? image->property("status").toInt() : -1;
    }
    QString text(const char *name) const
    {
        QQuickItem *item = find(name);
        // A missing item gives an empty string, so a comparison with real text fails instead of
        // crashing.
        return item ? item->property("text").toString() : QString();
    }
    // The trailing slash is stripped first, so the join has exactly one slash before `t/p/`.
    QString images() const { return tmdb.baseUrl().toString(QUrl::StripTrailingSlash) + QStringLiteral("/t/p/"); }
    Series series(qint64 id, const QString &name) const
    {
        Series s;
        s.seriesId = id;
        s.name = name;
        // The id is part of the picture's address: series 302 gets `…/t/p/w500/p302.png`, so
        // different ids give different covers.
        s.cover = images() + QStringLiteral("w500/p%1.png").arg(id);
        s.releaseDate = QStringLiteral("2021-03-14");
        s.rating = QStringLiteral("8.1");
        s.genre = QStringLiteral("Drama");
        s.plot = QStringLiteral("A family inherits a house by a lake.");
        return s;
    }
    // Opens the middle one of three series, id 302, at the given window size. The dialog asks for
    // details when it opens, so call `answer()` before this.
    void open(const QSize &size)
    {
        window->resize(size);
        // A resize goes through the window system and may take effect later; the wait makes sure
        // that the size given to `services` is also the real one.
        QTRY_COMPARE(window->size(), size);
        services.setWindowSize(size.width(), size.height());
        const QList<Series> items {series(301, QStringLiteral("The Lake House")),
            series(302, QStringLiteral("Northern Signal")), series(303, QStringLiteral("Harbour Lights"))};
        // The index 1 in the sequence must point at the same series as the first argument,
        // `items.at(1)`.
        services.showSeriesDetailDialog(items.at(1), SeriesDetailSequence {items, 1});
        QTRY_VERIFY(find("seriesDetailDialog"));
    }
    void save(const QString &name)
    {
        // `QImage::save` does not create directories, so the folder has to exist first.
        QDir().mkpath(binaryPath(u"/screenshots"));
        window->grabWindow().save(binaryPath(u"/screenshots/%1.png").arg(name));
    }
    void answer(SeriesInfoState next)
    {
        // Stored before the signal goes out: a directly connected listener calls `seriesInfo`
        // during the emit and would otherwise read the previous answer.
        state = std::move(next);
        Q_EMIT services.changed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmdb.listen());
        AppTheme::setLight(false);
        // The identity is ignored, so a test controls the answer through `state` alone. The lambda
        // returns a copy, and a later `answer()` reaches the dialog only by another call.
        services.seriesInfo = [this](const TitleIdentity &) { return state; };
        engine = new QQmlEngine(this);
        // The path under which the QML modules are built into the resources; without it `import
        // Orvanel.Shared` may not be found.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { id: w; width: 1280; height: 800; visible: true; color: \"#202020\"\n"
                          "  required property SeriesDetailServices services\n"
                          "  SeriesDetailDialogLayer { services: w.services } }",
            QUrl(QStringLiteral("qrc:/series_detail_test.qml")));
        // `services` is a required property, so it has to be given at creation; setting it
        // afterwards would be too late and the creation would fail.
        root.reset(component.createWithInitialProperties({{"services", QVariant::fromValue(&services)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    // Takes the window down while the engine and `services` it uses are still alive.
    void cleanupTestCase() { root.reset(); }

    void loadsThenShowsBannerPosterAndChips()
    {
        // No details, no error, and the loading flag set: the state in which the dialog must show
        // its loading view.
        answer({{}, {}, true});
        open(QSize(1280, 800));
        QTRY_VERIFY(find("seriesDetailLoading"));
        auto *pane = find("seriesDetailPane");
        QVERIFY(pane);
        // On a window of this size the pane is a dialog 85% as wide: 0.85 * 1280 = 1088. The low
        // window below gets the full 1280 instead.
        QCOMPARE(pane->width(), 0.85 * 1280);

        Series detailed = series(302, QStringLiteral("Northern Signal"));
        answer({SeriesInfo {detailed, {}}, {}, false});
        QTRY_VERIFY(find("seriesDetailBody"));
        // The body can appear while the loading view is still on its way out, so its absence is
        // polled as well.
        QTRY_VERIFY(!find("seriesDetailLoading"));
        QCOMPARE(text("seriesDetailTitle"), QStringLiteral("Northern Signal"));
        QTRY_COMPARE(imageStatus("seriesDetailPoster"), 1); // from the stand-in
        QTRY_COMPARE(imageStatus("seriesDetailBanner"), 1);
        // The three chips come from the release date, genre and rating that `series()` fills in.
        QVERIFY(find("seriesDateChip"));
        QVERIFY(find("seriesGenreChip"));
        QVERIFY(find("seriesRatingChip"));
        QCOMPARE(text("seriesSynopsisText"), QStringLiteral("A family inherits a house by a lake."));
        save(QStringLiteral("series_detail_dialog"));

        // The close button closes a dialog that holds only the series pane.
        auto *close = find("seriesDetailClose");
        // The click is sent to the window, so the button's centre is mapped from its own
        // coordinates to the scene's.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
            close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_VERIFY(!find("seriesDetailDialog"));
    }

    void failureShowsTheErrorWithoutSecrets()
    {
        // The error text carries a whole request address with user name and password, as a network
        // failure might report it. The view has to keep the password out of its message.
        answer({{},
            QStringLiteral("Server error 500 for http://panel.test/player_api.php?username=viewer"
                           "&password=s3cretPw&action=get_series_info&series_id=302"),
            false});
        open(QSize(1280, 800));
        QTRY_VERIFY(find("seriesDetailError"));
        QVERIFY(!find("seriesDetailBody"));
        const QString message = find("seriesDetailError")->property("message").toString();
        QVERIFY2(message.startsWith(QStringLiteral("Error: ")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("s3cretPw")), qPrintable(message));
        QCOMPARE(
            find("seriesDetailError")->property("title").toString(), QStringLiteral("Series details could not load"));
        save(QStringLiteral("series_detail_error"));

        // A reload that succeeds brings the body.
        answer({SeriesInfo {series(302, QStringLiteral("Northern Signal")), {}}, {}, false});
        // The same dialog is still open; only `changed()` from `answer()` makes it leave the error
        // view.
        QTRY_VERIFY(find("seriesDetailBody"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find("seriesDetailDialog"));
    }

    // The background, the banner's fade and Play take the series' ambient tones, and repaint
    // when its colour arrives after the pane has opened.
    void ambientTonesRepaintWhenTheColourArrives()
    {
        // The provider is a process-wide instance, so colours kept from the earlier tests are
        // dropped before this one.
        AmbientColorProvider::instance().clear();
        Series detailed = series(306, QStringLiteral("Harbour Lights"));
        Episode pilot;
        pilot.id = QStringLiteral("30601");
        pilot.episodeNum = 1;
        pilot.title = QStringLiteral("Pilot");
        // One season with one episode; the other tests pass no seasons. This test also needs the
        // Play button, whose colours are checked below.
        answer({SeriesInfo {detailed, {Season {1, {pilot}}}}, {}, false});
        window->resize(1280, 800);
        services.setWindowSize(1280, 800);
        services.showSeriesDetailDialog(detailed);
        QTRY_VERIFY(find("seriesDetailBody"));
        auto *overlay = find("seriesDetailOverlay");
        QVERIFY(overlay);
        // The key under which the provider keeps this series' colour. The test reads with the
        // model's own key, so both sides look at the same entry.
        const QString source = overlay->property("model").value<QObject *>()->property("ambientSource").toString();
        QVERIFY(!source.isEmpty());
        auto *background = findItem(window->contentItem(), QStringLiteral("seriesDetailBackground"), false);
        QVERIFY(background);
        // The fixed dark tone until the colour is known.
        if (!AmbientColorProvider::instance().read(source))
            QCOMPARE(background->property("color").value<QColor>(), QColor(0x0D, 0x0D, 0x0D));

        std::optional<QColor> colour;
        // The assignment sits inside the polled condition, so `colour` holds the value that ended
        // the wait. Loading the picture and extracting its colour get 10 seconds instead of the
        // default 5.
        QTRY_VERIFY_WITH_TIMEOUT((colour = AmbientColorProvider::instance().read(source)).has_value(), 10000);
        // `rgba()` reduces both sides to 8 bits per channel, so small differences in how a QColor
        // stores its value do not matter.
        QTRY_COMPARE(background->property("color").value<QColor>().rgba(),
            ColorExtractor::ambientModalScaffoldColor(colour).rgba());
        auto *fade = findItem(window->contentItem(), QStringLiteral("seriesDetailBannerFade"), false);
        QVERIFY(fade);
        QCOMPARE(fade->property("ambient").value<QColor>().rgba(), colour->rgba());
        auto *play = find("seriesDetailPlay");
        QVERIFY(play);
        auto *fill = play->property("background").value<QQuickItem *>();
        QVERIFY(fill);
        // The pair holds the button's fill first and its label colour second; both are derived
        // from the same ambient colour.
        QTRY_COMPARE(
            fill->property("color").value<QColor>().rgba(), ColorExtractor::playButtonForAmbient(colour).first.rgba());
        QCOMPARE(find("seriesDetailPlayLabel")->property("color").value<QColor>().rgba(),
            ColorExtractor::playButtonForAmbient(colour).second.rgba());
        save(QStringLiteral("series_detail_ambient"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find("seriesDetailDialog"));
    }

    void lowWindowShowsTheSheet()
    {
        answer({SeriesInfo {series(302, QStringLiteral("Northern Signal")), {}}, {}, false});
        // Only the height differs from the other tests, 690 instead of 800, and that alone turns
        // the dialog into the sheet.
        open(QSize(1280, 690));
        auto *pane = find("seriesDetailPane");
        // Polled, since the pane may still be changing to the full window width when it is first
        // found.
        QTRY_COMPARE(pane->width(), 1280.0);
        QTRY_VERIFY(find("seriesDetailBody"));
        // The sheet shows the synopsis in the body, under its title, not in the header.
        QVERIFY(!find("seriesDetailHeaderSynopsis"));
        QVERIFY(find("seriesBodySynopsis"));
        QTRY_COMPARE(imageStatus("seriesDetailPoster"), 1);
        save(QStringLiteral("series_detail_sheet"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find("seriesDetailDialog"));
    }
};

// Supplies `main` and runs the private slots in the order they are declared. The `.moc` include is
// needed because a `Q_OBJECT` class is defined in this source file.
QTEST_MAIN(SeriesDetailGuiTest)
#include "tst_gui_series_detail.moc"
