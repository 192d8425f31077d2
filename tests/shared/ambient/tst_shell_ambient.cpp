// The shell's ambient background: which source the notifier publishes as the pointer moves
// (fake clock), and the colour the background layer shows for it (caches, the 160 ms delay,
// stale results, the name colour, effects off, the light and dark bases).

#include "core/api/tmdb/tmdb_config.h"
#include "core/color/color_extractor.h"
#include "core/preferences/color_extractor_switch.h"
#include "core/preferences/preference_notifiers.h"
#include "shared/ambient/app_shell_ambient.h"
#include "shared/ambient/app_shell_ambient_layer.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/cards/visual_effects.h"
#include "temp_local_storage.h"
#include "tmdb_stand_in.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Turns a source into one comparable string: "none" without a source, the palette URL where there
// is one, otherwise "name:" followed by the logo name. The prefix keeps a channel's name from
// being mistaken for a URL in the expected values.
QString describe(const std::optional<AppShellAmbientSource> &s)
{
    if (!s)
        return QStringLiteral("none");
    return s->paletteUrl.isEmpty() ? QStringLiteral("name:") + s->logoName.value_or(QString()) : s->paletteUrl;
}

// Polls in real time, for work that the fake clock does not drive, such as a colour decode. The
// condition is tested before the time limit, so one that already holds returns true without
// running any events. Otherwise each turn processes pending events for at most 10 ms, and the loop
// gives up once more than timeoutMs have passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace

// Most tests drive the notifier alone: they feed it pointer moves, advance the fake clock and
// compare state() or the recorded publications. The last test puts a background layer behind the
// same notifier. The clock lives as long as the test object and is not wound back between tests,
// so the delays are measured from the latest call and not from zero.
class ShellAmbientTest : public QObject {
    Q_OBJECT

    FakeClock clock;
    // Read by the notifier through the callback passed in init(), so a test can switch effects in
    // the middle of a sequence without building another notifier.
    bool effects = true;
    std::unique_ptr<AppShellAmbientNotifier> notifier;
    // Holds an entry for each changed() signal, in order. Comparing the whole list also catches a
    // source that was published twice or flashed up between two others, which a look at the final
    // state would miss.
    QStringList published;

    const QString a = QStringLiteral("http://cdn.example/a.png");
    const QString b = QStringLiteral("http://cdn.example/b.png");
    const QString hero = QStringLiteral("http://cdn.example/hero.png");

private Q_SLOTS:
    // Runs before every test function and every data row, so no base, shown card or pending
    // activation carries over from the one before.
    void init()
    {
        effects = true;
        published.clear();
        notifier = std::make_unique<AppShellAmbientNotifier>(clock, [this] { return effects; });
        // The state is read inside the signal handler, so each entry is what a listener would see
        // at that moment.
        connect(notifier.get(), &AppShellAmbientNotifier::changed, this,
            [this] { published << describe(notifier->state()); });
    }
    void cleanup() { notifier.reset(); }

    // Entering a card takes 70 ms to show and leaving takes 170 ms to fall back to the base. With
    // A left at 0 and B entered at 150, B shows at 220, later than A's clear was due; entering B
    // therefore has to cancel that clear.
    void movingBetweenCardsNeverShowsTheBase()
    {
        notifier->activateBaseFromPoster(hero);
        notifier->activateFromPoster(a);
        clock.advance(Millis(69));
        QCOMPARE(describe(notifier->state()), hero);
        clock.advance(Millis(1));
        QCOMPARE(describe(notifier->state()), a);
        // Leave A, enter B within 170 ms.
        notifier->scheduleClear();
        clock.advance(Millis(150));
        notifier->activateFromPoster(b);
        // It is now 219 ms since A was left, past the 170 ms of the clear, and A must still be
        // showing.
        clock.advance(Millis(69));
        QCOMPARE(describe(notifier->state()), a);
        clock.advance(Millis(1));
        // An exact list: a second hero between a and b would be the flash of the base that this
        // test guards against.
        QCOMPARE(published, (QStringList {hero, a, b}));
        // Leaving for good: the base after 170 ms.
        notifier->scheduleClear();
        // One millisecond short of the 170, the card must still stand; the next millisecond brings
        // the base back.
        clock.advance(Millis(169));
        QCOMPARE(describe(notifier->state()), b);
        clock.advance(Millis(1));
        QCOMPARE(describe(notifier->state()), hero);
    }

    // B is left after 50 of its 70 ms, so it is never shown. Returning to A replaces B's pending
    // activation, and since A is already on display nothing is published a second time. The 500 ms
    // outlast both the 70 ms and the 170 ms delay.
    void aShortVisitKeepsTheShownCard()
    {
        notifier->activateFromPoster(a);
        clock.advance(Millis(70));
        notifier->activateFromPoster(b);
        clock.advance(Millis(50));
        notifier->activateFromPoster(a);
        clock.advance(Millis(500));
        QCOMPARE(published, QStringList {a});
    }

    // Each row gives the input of one activation and the source expected 70 ms later. URLs and
    // names are trimmed, and an input that yields neither a usable URL nor a name ends at the hero
    // base.
    void sources_data()
    {
        QTest::addColumn<bool>("logo");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown"); // after 70 ms, with the hero as the base
        QTest::addRow("poster") << false << QStringLiteral("  http://cdn.example/a.png ") << QString()
                                << QStringLiteral("http://cdn.example/a.png");
        QTest::addRow("blank poster drops to the base") << false << QStringLiteral("  ") << QString() << hero;
        QTest::addRow("other scheme drops to the base")
            << false << QStringLiteral("file:///a.png") << QString() << hero;
        // Without a logo the trimmed name becomes the source, so the layer can still derive a
        // colour for the channel.
        QTest::addRow("channel known by its name")
            << true << QString() << QStringLiteral(" News 24 ") << QStringLiteral("name:News 24");
        QTest::addRow("channel without logo or name") << true << QString() << QStringLiteral("  ") << hero;
        QTest::addRow("channel logo") << true << QStringLiteral("https://logos.example/n.png") << QStringLiteral("News")
                                      << QStringLiteral("https://logos.example/n.png");
    }
    void sources()
    {
        QFETCH(bool, logo);
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        notifier->activateBaseFromPoster(hero);
        // B is shown first, so a row expecting the hero proves a real drop to the base and not a
        // state that simply never changed.
        notifier->activateFromPoster(b);
        clock.advance(Millis(70));
        if (logo)
            notifier->activateFromLiveLogo(url, name);
        else
            notifier->activateFromPoster(url);
        // Only 70 ms pass, so the rows that drop to the base must do so on the activation's delay,
        // not after the 170 ms of a scheduled clear.
        clock.advance(Millis(70));
        QCOMPARE(describe(notifier->state()), shown);
    }

    // With effects off, new activations are ignored but the shown card stays until something
    // clears it. That clear then skips both the 170 ms wait and the fall back to the hero.
    void effectsOff()
    {
        notifier->activateBaseFromPoster(hero);
        notifier->activateFromPoster(a);
        clock.advance(Millis(70));
        effects = false;
        notifier->activateFromPoster(b);
        clock.advance(Millis(500));
        QCOMPARE(describe(notifier->state()), a); // ignored
        notifier->scheduleClear();
        QCOMPARE(describe(notifier->state()), QStringLiteral("none")); // at once
        notifier->activateBaseFromPoster(hero);
        QCOMPARE(describe(notifier->state()), QStringLiteral("none"));
        // Effects turning off under a pending activation stop it.
        effects = true;
        notifier->activateFromPoster(a);
        // The activation was accepted while effects were on, so the switch has to be asked again
        // when the 70 ms run out; a check on entry alone would still publish A.
        effects = false;
        clock.advance(Millis(70));
        QCOMPARE(describe(notifier->state()), QStringLiteral("none"));
    }

    // Clearing at once removes the shown card and the base behind it. The later visit to B shows
    // the second part: leaving B ends at "none", where a base that had survived would bring back
    // the hero.
    void clearNowDropsEverything()
    {
        notifier->activateBaseFromPoster(hero);
        notifier->activateFromPoster(a);
        clock.advance(Millis(70));
        notifier->clearNow();
        QCOMPARE(describe(notifier->state()), QStringLiteral("none"));
        notifier->activateFromPoster(b);
        clock.advance(Millis(70));
        notifier->scheduleClear();
        clock.advance(Millis(170));
        QCOMPARE(describe(notifier->state()), QStringLiteral("none")); // the base is gone too
        notifier->activateBaseFromPoster(hero);
        notifier->clearBase();
        // The base was the shown source, so withdrawing it has to publish the empty state as well.
        QCOMPARE(published.last(), QStringLiteral("none"));
    }

    // The gradient has three stops: the wash at its strongest, about half of that in the middle,
    // and the bare base at the end. Over the light base the wash is weaker, 0.2 and 0.1 against
    // 0.46 and 0.24 over the dark one.
    void gradientFor_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("middle");
        QTest::addColumn<QColor>("last");
        const QColor dark = QColor::fromRgba(0xFF0A0A0A);
        const QColor lightBase = QColor::fromRgba(0xFFF5F6F8);
        const QColor red = QColor(255, 0, 0);
        const QColor wash = ColorExtractor::shellAmbientWash(red);
        // Takes the colour by value, so setting its alpha leaves the shared wash untouched, and
        // flattens it on the base to give the opaque colour a stop should have.
        auto over = [](QColor c, double alpha, QColor base) {
            c.setAlphaF(float(alpha));
            return compositeOver(c, base);
        };
        // An invalid QColor stands for no colour. All three stops are then the base, so the
        // gradient is flat.
        QTest::addRow("none, dark") << false << QColor() << dark << dark << dark;
        QTest::addRow("none, light") << true << QColor() << lightBase << lightBase << lightBase;
        QTest::addRow("red, dark") << false << red << over(wash, 0.46, dark) << over(wash, 0.24, dark) << dark;
        QTest::addRow("red, light") << true << red << over(wash, 0.2, lightBase) << over(wash, 0.1, lightBase)
                                    << lightBase;
    }
    void gradientFor()
    {
        QFETCH(bool, light);
        QFETCH(QColor, color);
        QFETCH(QColor, first);
        QFETCH(QColor, middle);
        QFETCH(QColor, last);
        const auto stops = AppShellAmbientBackgroundLayer::_gradientFor(
            color.isValid() ? std::optional<QColor>(color) : std::nullopt, light);
        // The stops are compared as 8-bit ARGB values, because comparing QColor objects also looks
        // at their colour spec and 16-bit channels and could fail on colours that look the same.
        QCOMPARE(stops[0].rgba(), first.rgba());
        QCOMPARE(stops[1].rgba(), middle.rgba());
        QCOMPARE(stops[2].rgba(), last.rgba());
    }

    // Follows one layer through a cached colour, a decoded one, a stale result, a name colour, a
    // change of appearance and the effects switch. The steps build on each other: each starts from
    // the colour the previous one left.
    void layerFollowsTheSource()
    {
        ScopedLocalStorage env;
        QVERIFY(env.open(false));
        TmdbStandIn standIn;
        QVERIFY(standIn.listen());
        // The trailing slash is stripped because the paths appended to this origin start with one.
        setTmdbOrigins(QString(), standIn.baseUrl().toString(QUrl::StripTrailingSlash));
        // The decodeCount() checks below compare absolute numbers, so the extractor's state is
        // reset before the first source is shown.
        ColorExtractor::resetForTesting(1);
        Box *box = testing::CatalogFixtureFiles::box(*env.local, box_names::paletteColorCache);
        ColorExtractor::setPersistentBox(box);
        ColorExtractorSwitch::setEnabled(true);
        VisualEffects::instance().follow(visualEffectsEnabledProvider(*env.scope));
        AppTheme::setLight(false);

        const QColor cached = QColor::fromRgba(0xFF2050A0);
        // Seeds the persistent cache directly, with the "v8:" prefix before the URL as the key and
        // the ARGB value as an integer. The layer can then show A's colour without fetching the
        // image.
        QVERIFY(runTask(box->put(QStringLiteral("v8:") + a, qint64(cached.rgba()))).ok());
        const QString image = standIn.baseUrl().toString(QUrl::StripTrailingSlash) + QStringLiteral("/t/p/w500/p9.png");
        const QString slow = standIn.baseUrl().toString(QUrl::StripTrailingSlash) + QStringLiteral("/t/p/w500/p10.png");

        AppShellAmbientBackgroundLayer layer;
        // The layer runs on the test's clock too, so one advance() covers both the notifier's 70
        // ms and the layer's own 160 ms.
        layer.setClock(&clock);
        layer.setNotifier(notifier.get());
        QVERIFY(!layer.ambientColor().isValid());

        // Cached: shown at once.
        notifier->activateFromPoster(a);
        clock.advance(Millis(70));
        QCOMPARE(layer.ambientColor(), cached);
        QCOMPARE(layer.targetStops(), AppShellAmbientBackgroundLayer::_gradientFor(cached, false));

        // Not cached: the old colour stays; after 160 ms a decode, then its colour.
        notifier->activateFromPoster(image);
        clock.advance(Millis(70));
        QCOMPARE(layer.ambientColor(), cached);
        // The layer's delay starts when the notifier publishes, so at 159 ms the old colour is
        // kept and no decode has begun.
        clock.advance(Millis(159));
        QCOMPARE(ColorExtractor::decodeCount(), 0);
        clock.advance(Millis(1));
        // The fetch and decode take real time, so their result is awaited by polling and not by
        // advancing the clock.
        QVERIFY(waitUntil([&] { return layer.ambientColor() != cached; }));
        QCOMPARE(std::optional<QColor>(layer.ambientColor()), ColorExtractor::peek(image));

        // A result for a source no longer shown is dropped.
        standIn.setFault(QStringLiteral("/t/p/w500/p10.png"), FaultSwitch::delayed(150));
        notifier->activateFromPoster(slow);
        clock.advance(Millis(230));
        QCOMPARE(ColorExtractor::decodeCount(), 2);
        // No logo is given, so the colour comes from the name and needs neither an image nor the
        // 160 ms wait.
        notifier->activateFromLiveLogo(std::nullopt, QStringLiteral("News 24"));
        clock.advance(Millis(70));
        const QColor nameColor = ColorExtractor::liveLogoFallbackColor(QStringLiteral("News 24"));
        QCOMPARE(layer.ambientColor(), nameColor);
        // The slow job must finish, and the events it queued must run, before the colour is
        // compared again; otherwise the check could pass simply because the stale result had not
        // arrived yet.
        QVERIFY(waitUntil([] { return ColorExtractor::activeJobs() == 0; }));
        QCoreApplication::processEvents();
        QCOMPARE(layer.ambientColor(), nameColor);

        // Light appearance: the same wash on the other base.
        AppTheme::setLight(true);
        // The stops follow the appearance without any new source being published.
        QCOMPARE(layer.targetStops(), AppShellAmbientBackgroundLayer::_gradientFor(nameColor, true));
        AppTheme::setLight(false);

        // Effects off: the plain background at once, before the notifier is cleared.
        QVERIFY(runTask(ambientBackgroundHoverEnabledProvider(*env.scope)->setEnabled(false)).ok());
        QVERIFY(!layer.ambientColor().isValid());
        QVERIFY(runTask(ambientBackgroundHoverEnabledProvider(*env.scope)->setEnabled(true)).ok());
        // The notifier kept its source while effects were off, so switching them on restores the
        // colour without another activation.
        QCOMPARE(layer.ambientColor(), nameColor);

        VisualEffects::instance().follow(nullptr);
        ColorExtractor::setPersistentBox(nullptr);
        ColorExtractor::resetForTesting();
        setTmdbOrigins(QString(), QString());
    }
};

QTEST_MAIN(ShellAmbientTest)
#include "tst_shell_ambient.moc"
