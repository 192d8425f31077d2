// The movie detail sections in a real window: the cast strip from the credits, "Other sources"
// with its badge once scrolled into view, its cards' hover applied after the next frame, and a
// source chosen from the rail replacing the pane in place; every character on a source card has
// a glyph in its font (a flag emoji drew as boxes).

#include "hovered_card.h"
#include "shared/detail/detail_services.h"
#include "shared/detail/vod_detail_overlay_model.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/theme/app_theme.h"
#include "test_paths.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace orvanel;

// Fills the pane's sections from callbacks that answer at once with made-up credits, sources and
// recommendations, so the test needs no server. Sections further down appear or fill as they are
// scrolled to, so the tests scroll the info column while they wait, then hover, measure or choose
// a card. One window serves the tests in order: the later two first press Escape to close the pane
// left by the one before. A frame clock under the test's control replaces the real one while the
// hover timing is checked.
class VodDetailSectionsGuiTest : public QObject {
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    DetailServices services;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;
    int sourcesAsked = 0;

    static QQuickItem *findItem(QQuickItem *item, const QString &name)
    {
        // Visible here means not hidden in QML; an item scrolled outside the column or the window
        // still matches, so a test that needs it on screen checks its position as well.
        if (item->objectName() == name && item->isVisible())
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *find(const char *name) const { return findItem(window->contentItem(), QString::fromLatin1(name)); }
    QString shownTitle() const
    {
        auto *navigator = find("vodDetailNavigator");
        auto *page = navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
        auto *title = page ? findItem(page, QStringLiteral("vodDetailTitle")) : nullptr;
        return title ? title->property("text").toString() : QString();
    }
    // The characters of the shown texts under `item` that their font cannot draw.
    static QStringList missingGlyphs(QQuickItem *item)
    {
        QStringList missing;
        if (!item->isVisible())
            return missing;
        const QVariant text = item->property("text");
        const QVariant font = item->property("font");
        // An item with a text and a font counts, whatever its type; for others property() gives an
        // invalid variant and only the children are looked at.
        if (text.metaType() == QMetaType::fromType<QString>() && font.metaType() == QMetaType::fromType<QFont>()) {
            // QRawFont is one physical font without fallback, so a character Qt would borrow from
            // another font is reported too. UCS-4 keeps characters above U+FFFF, such as flag
            // emoji, in one piece per code point; as UTF-16 each would be two halves.
            const QRawFont raw = QRawFont::fromFont(font.value<QFont>());
            for (const uint point : text.toString().toUcs4()) {
                if (!QChar::isSpace(point) && !raw.supportsCharacter(point))
                    missing << QStringLiteral("U+%1 in \"%2\" (%3)")
                                   .arg(point, 0, 16)
                                   .arg(text.toString(), raw.familyName());
            }
        }
        for (QQuickItem *child : item->childItems())
            missing << missingGlyphs(child);
        return missing;
    }
    static Movie movie(qint64 id, const QString &name)
    {
        Movie m;
        m.streamId = id;
        m.name = name;
        m.plot = QStringLiteral("A long synopsis. ").repeated(6);
        return m;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::setLight(false);
        // Both optional layers are filled: the answer is ready and holds two people, the count the
        // cast list must show.
        services.movieCredits = [](const QString &, const std::optional<QString> &,
                                    std::optional<qint64>) -> std::optional<std::optional<QList<QVariantMap>>> {
            return QList<QVariantMap> {{{"id", 31}, {"name", "Al Pacino"}, {"character", "Hanna"}},
                {{"id", 32}, {"name", "Robert De Niro"}, {"character", "McCauley"}}};
        };
        services.alternativeSources
            = [this](const TitleIdentity &title, std::optional<qint64>) -> std::optional<QList<AlternativeSource>> {
            const qint64 streamId = title.id;
            ++sourcesAsked;
            QList<AlternativeSource> out;
            for (const auto &[id, name] :
                QList<std::pair<qint64, QString>> {{1, QStringLiteral("FR | Heat (1995) MULTI 1080p")},
                    {2, QStringLiteral("|EN| Heat (1995) 4K")}, {3, QStringLiteral("Heat VOSTFR 720p")}}) {
                // The film being shown is not offered as its own alternative: opened with id 1,
                // the callback returns 2 and 3, in that order.
                if (id == streamId)
                    continue;
                AlternativeSource source;
                source.movie = movie(id, name);
                source.title = normalizeVodTitle(name);
                // A language with its country, one with a country from the language table.
                if (id == 2)
                    source.flag = SourceFlag {QStringLiteral("en"), QStringLiteral("gb")};
                if (id == 3)
                    source.flag = SourceFlag {QStringLiteral("fr"), std::nullopt};
                out.append(source);
            }
            return out;
        };
        services.movieRecommendations = [](qint64) -> std::optional<QList<MatchedRecommendedMovie>> {
            QList<MatchedRecommendedMovie> out;
            for (int i = 0; i < 3; ++i) {
                TmdbMovie tmdb;
                tmdb.id = 900 + i;
                tmdb.title = QStringLiteral("Recommended %1").arg(i);
                out.append({tmdb, movie(20 + i, tmdb.title)});
            }
            return out;
        };
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { id: w; width: 1280; height: 800; visible: true; color: \"#202020\"\n"
                          "  required property DetailServices services\n"
                          "  VodDetailDialogLayer { services: w.services } }",
            QUrl(QStringLiteral("qrc:/vod_detail_sections_test.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        root.reset(component.createWithInitialProperties({{"services", QVariant::fromValue(&services)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanupTestCase() { root.reset(); }

    void castAndOtherSources()
    {
        services.setWindowSize(1280, 800);
        services.showVodDetailDialog(movie(1, QStringLiteral("FR | Heat (1995) MULTI 1080p")), std::nullopt);
        QTRY_VERIFY(find("vodDetailCastList"));
        QTRY_COMPARE(find("vodDetailCastList")->property("count").toInt(), 2);

        // The sources are asked once their placeholder scrolls into view.
        auto *column = find("vodDetailInfoColumn");
        QVERIFY(column->inherits("QQuickFlickable"));
        // Scrolled as a viewer does, with the wheel over the column.
        const auto toEnd = [this, column] {
            const QPointF at = column->mapToScene(QPointF(column->width() / 2, column->height() / 2));
            // An angle delta of 120 is one wheel notch, so -240 scrolls down by two. sendEvent()
            // delivers it before returning.
            QWheelEvent wheel(
                at, at, QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &wheel);
        };
        toEnd();
        QTRY_VERIFY(sourcesAsked > 0);
        QTRY_VERIFY(find("vodDetailOtherSourcesBadge"));
        toEnd();
        auto *badge = find("vodDetailOtherSourcesBadge");
        QCOMPARE(badge->childItems().first()->property("text").toString(), QStringLiteral("2"));

        // Choosing the second source replaces the pane in the same dialog.
        auto *sources = find("vodDetailOtherSources");
        QVERIFY(sources);
        QQuickItem *list = nullptr;
        // The rail is picked by its type among the direct children; inherits() compares class
        // names, so no private Qt header is needed.
        for (QQuickItem *child : sources->childItems()) {
            if (child->inherits("QQuickListView"))
                list = child;
        }
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), 2);

        // Hover over a card is applied after the next frame, not in the pointer event.
        QQuickItem *card = nullptr;
        // itemAtIndex() gives null for a card the view has not created, and invokeMethod() reports
        // only whether the call was made, so the pointer is checked on its own.
        QVERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card), Q_ARG(int, 0)));
        QVERIFY(card);
        // The column grows as the sections fill in: kept at its end until the card shows whole.
        const auto atEnd = [column] {
            column->setProperty(
                "contentY", std::max(0.0, column->property("contentHeight").toDouble() - column->height()));
        };
        // The comma scrolls on each poll before the card's bottom edge is measured; the extra
        // parentheses make it one macro argument.
        QTRY_VERIFY((atEnd(), card->mapToScene(QPointF(0, card->height())).y() < window->height()));
        for (int i = 0; i < 2; ++i) {
            QQuickItem *each = nullptr;
            QVERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, each), Q_ARG(int, i)));
            QVERIFY(each);
            const QStringList missing = missingGlyphs(each);
            QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
            QVERIFY(findItem(each, QStringLiteral("vodDetailSourceFlag")));
        }
        // The card's fill opacity is 0.04 at rest and 0.10 under the pointer; a tolerance of 0.01
        // keeps the two apart.
        const auto fill = [card] { return card->property("color").value<QColor>().alphaF(); };
        QVERIFY(qAbs(fill() - 0.04) < 0.01);
        // From here frame callbacks wait in `frames` until frame() is called, which makes the
        // moment between the pointer event and the next frame observable.
        FakeFrameClock frames;
        setFrameClockOverride(&frames);
        const auto flush = [&frames] {
            // Limited to ten frames, so a callback that keeps asking for another one cannot hang
            // the test.
            for (int i = 0; i < 10 && frames.pending() > 0; ++i)
                frames.frame();
        };
        QTest::mouseMove(window, card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
        QTRY_VERIFY(frames.pending() > 0);
        // The event has queued work, but the flag must not change until a frame runs; leaving the
        // card for (4, 4) is checked in the same way below.
        QVERIFY(!card->property("hovered").toBool());
        flush();
        QVERIFY(card->property("hovered").toBool());
        QTRY_VERIFY(qAbs(fill() - 0.10) < 0.01);
        QTest::mouseMove(window, QPoint(4, 4));
        QTRY_VERIFY(frames.pending() > 0);
        QVERIFY(card->property("hovered").toBool());
        flush();
        // The override points at a local object, so it is removed before `frames` goes out of
        // scope.
        setFrameClockOverride(nullptr);
        QVERIFY(!card->property("hovered").toBool());
        QTRY_VERIFY(qAbs(fill() - 0.04) < 0.01);

        QDir().mkpath(orvanel::testing::binaryPath(u"/screenshots"));
        window->grabWindow().save(orvanel::testing::binaryPath(u"/screenshots/vod_detail_sections.png"));
        auto *overlay = find("vodDetailOverlay");
        auto *model = overlay->property("model").value<VodDetailOverlayModel *>();
        QVERIFY(model);
        // Index 1 is the second of the two remaining sources, id 3, because the shown film, id 1,
        // was left out of the list.
        model->sections()->chooseSource(list, 1);
        QTRY_COMPARE(shownTitle(), QStringLiteral("Heat VOSTFR 720p"));
    }

    // A hovered recommendation grows past its slot and is drawn whole, also at the rail's start.
    void aHoveredRecommendationIsDrawnWhole()
    {
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find("vodDetailOverlay"));
        Movie shown = movie(5, QStringLiteral("Heat (1995)"));
        shown.tmdbId = 949;
        services.showVodDetailDialog(shown, std::nullopt);
        auto *column = find("vodDetailInfoColumn");
        QTRY_VERIFY(column && column->property("contentHeight").toDouble() > column->height());
        const auto toEnd = [column] {
            column->setProperty(
                "contentY", std::max(0.0, column->property("contentHeight").toDouble() - column->height()));
        };
        QQuickItem *card = nullptr;
        QTRY_VERIFY((toEnd(), card = find("detailRecommendationCard")) != nullptr);
        QTest::qWait(250);
        auto *content = column->property("contentItem").value<QQuickItem *>();
        const double end = std::max(0.0, column->property("contentHeight").toDouble() - column->height());
        // Puts the card's top 40 px below the column's top, which leaves it room to grow, but
        // stays within the scroll range. With an end of 700, a card at 900 would ask for 860 and
        // get 700. `end` cannot be negative, as std::clamp needs its low bound not above the high
        // one.
        column->setProperty("contentY", std::clamp(card->mapToItem(content, QPointF()).y() - 40, 0.0, end));
        QTest::mouseMove(window, card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
        // Waits until the card has really grown, as measuring earlier could miss a cut that only
        // the larger size causes.
        QTRY_VERIFY(orvanel::testing::grownItem(card) && orvanel::testing::grownItem(card)->scale() > 1.04);
        const QString cut = orvanel::testing::whatCutsGrownCard(card, column);
        // Saved before the check, so a failure leaves a picture to look at.
        window->grabWindow().save(orvanel::testing::binaryPath(u"/screenshots/vod_detail_recommendation_hover.png"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        QTest::mouseMove(window, QPoint(4, 4));
    }

    // The film's TMDB id found while its pane is open: the recommendations' place comes in view
    // and fills, and QML meets no binding within itself on the way.
    void aTmdbIdFoundAfterOpening()
    {
        // Set before the dialog opens, so a matching warning at any later point of this test fails
        // it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop detected")));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find("vodDetailOverlay"));
        std::optional<std::optional<qint64>> searched; // still searching
        services.searchedTmdbId = [&searched](const VodMovieArtworkKey &) { return searched; };
        // Declared after `searched`, so it runs first and the callback is gone before the variable
        // it refers to.
        const auto restore = qScopeGuard([this] { services.searchedTmdbId = nullptr; });
        services.showVodDetailDialog(movie(6, QStringLiteral("Ronin (1998)")), std::nullopt);
        QTRY_VERIFY(find("vodDetailInfoColumn"));
        // While the search is open there must be no such section, or the wait at the end would not
        // show that the id brought it.
        QVERIFY(!find("vodDetailRecommendations"));

        // Fills the outer layer, which says that the search has ended, and the inner one with the
        // id found; the signal then makes the pane read it again.
        searched = std::optional<qint64>(8195);
        Q_EMIT services.changed();
        auto *column = find("vodDetailInfoColumn");
        // Each poll first scrolls to the current end, because the column grows while the rail
        // comes in; the right side of the comma, the card found or null, decides.
        QTRY_VERIFY((column->setProperty(
                         "contentY", std::max(0.0, column->property("contentHeight").toDouble() - column->height())),
            find("detailRecommendationCard")));
    }
};

QTEST_MAIN(VodDetailSectionsGuiTest)
#include "tst_gui_vod_detail_sections.moc"
