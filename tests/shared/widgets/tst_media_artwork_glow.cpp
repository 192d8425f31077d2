// The artwork glow's state machine with a fake colour extractor, a fake clock for the 160 ms
// delay and a fake frame clock for the prefetch.

#include "core/color/color_extractor.h"
#include "core/preferences/color_extractor_switch.h"
#include "core/utils/clock.h"
#include "core/utils/signal_wait.h"
#include "shared/widgets/media_artwork_glow.h"
#include "test_support.h"

#include <QHash>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Completes a low-cost extraction when the test says so.
class Completer : public QObject {
    Q_OBJECT
public:
    QList<QPair<QString, QColor>> finished;
    // An invalid colour stands for an extraction that found no colour: fromUrlLowCost turns it
    // into nullopt.
    void finish(const QString &url, const QColor &color)
    {
        // The entry is stored before the signal goes out, because a waiting fromUrlLowCost looks
        // through this list as soon as done() resumes it. Emitted first, the signal would wake it
        // to an unchanged list and it would wait again.
        finished.append({url, color});
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

// Logs prefetch, prioritize and low-cost calls as text in the order they come. The first two do
// nothing else, so a colour can reach the glow from just two places: the cache a test fills, or a
// completion sent through the completer.
class FakeExtractor final : public ArtworkColorExtractor {
public:
    QStringList calls;
    QHash<QString, QColor> cache;
    Completer completer;

    void prefetch(const QString &url, bool liveLogo) override { calls << tag("prefetch", url, liveLogo); }
    // Lookups are not logged, so a test can compare the whole of calls without counting how often
    // the glow looked in the cache. The live-logo flag plays no part in the answer.
    std::optional<QColor> peek(const QString &url, bool) override
    {
        if (cache.contains(url))
            return cache.value(url);
        return std::nullopt;
    }
    void prioritize(const QString &url, bool liveLogo) override { calls << tag("prioritize", url, liveLogo); }
    // The URL is taken by value so that the suspended coroutine keeps its own copy; a reference
    // could outlive the caller's string.
    QCoro::Task<std::optional<QColor>> fromUrlLowCost(QString url, bool liveLogo) override
    {
        calls << tag("lowCost", url, liveLogo);
        // The first completion given after the call began; OperationCancelled when the
        // extractor goes first (the test is over).
        const QPointer<Completer> alive(&completer);
        // Starting at the current size leaves out older completions. In
        // lateResultForAnOldUrlIsDropped the poster's answer sits at index 0 when the second
        // extraction begins, so that one starts at 1 and takes the answer for kOther.
        qsizetype seen = completer.finished.size();
        for (;;) {
            SignalWait next = nextSignal(&completer, &Completer::done);
            if (!co_await next || !alive)
                throw OperationCancelled();
            // Goes through every entry added since the last look and passes over those for other
            // URLs. If none fits, seen has reached the end and the outer loop waits for the next
            // signal.
            for (; seen < completer.finished.size(); ++seen) {
                const auto &[doneUrl, color] = completer.finished.at(seen);
                if (doneUrl == url)
                    co_return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
            }
        }
    }
    // Returns the colour unchanged, so tests can compare the glow with the exact colour they
    // supplied.
    std::optional<QColor> visibleGlowColor(const std::optional<QColor> &color) override { return color; }

    int count(const char *kind) const
    {
        return static_cast<int>(std::count_if(calls.cbegin(), calls.cend(),
            [kind](const QString &c) { return c.startsWith(QString::fromLatin1(kind) + u' '); }));
    }

private:
    static QString tag(const char *kind, const QString &url, bool liveLogo)
    {
        return QString::fromLatin1(kind) + u' ' + url + (liveLogo ? QStringLiteral(" live") : QString());
    }
};

const QString kPoster = QStringLiteral("http://img.test/poster.jpg");
const QString kOther = QStringLiteral("https://img.test/other.png");

} // namespace

// Each test drives real glow states against three fakes, so time, frames and extraction results
// move only when the test moves them. The fakes are members and the glows are locals of the test,
// so a glow is gone before init() replaces the fakes it points to.
class MediaArtworkGlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeExtractor> extractor;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<FakeFrameClock> frames;

    // Builds a glow the way the QML engine would: properties are set between classBegin() and
    // componentComplete(). The fakes go in before that, so nothing the glow starts on completion
    // can reach a real clock or extractor. The glow is returned inactive.
    std::unique_ptr<MediaArtworkGlowState> makeGlow(const QString &url, bool liveLogo = false, const QString &name = {})
    {
        auto glow = std::make_unique<MediaArtworkGlowState>();
        glow->setExtractor(extractor.get());
        glow->setClock(clock.get());
        glow->setFrameClock(frames.get());
        QQmlParserStatus *status = glow.get();
        status->classBegin();
        glow->setImageUrl(url);
        glow->setLiveLogo(liveLogo);
        glow->setFallbackName(name);
        status->componentComplete();
        return glow;
    }

    void finish(const QString &url, const QColor &color)
    {
        extractor->completer.finish(url, color);
        // Lets work queued by the completion run before the caller checks the glow.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        extractor = std::make_unique<FakeExtractor>();
        clock = std::make_unique<FakeClock>();
        frames = std::make_unique<FakeFrameClock>();
        // The switch is shared by the whole process, and neverLights turns it off. A failed
        // QCOMPARE leaves a test function at once, skipping its own restore, so each test sets the
        // switch again here.
        ColorExtractorSwitch::setEnabled(true);
    }

    void prefetchesAfterTheFrameWhileShown()
    {
        auto glow = makeGlow(kPoster, /*liveLogo=*/true);
        QCOMPARE(extractor->count("prefetch"), 0);
        frames->frame();
        QCOMPARE(extractor->calls, QStringList {QStringLiteral("prefetch ") + kPoster + QStringLiteral(" live")});

        auto hidden = makeGlow(kOther);
        // Hidden after completion but before the next frame, so the prefetch has to look at the
        // shown state when the frame comes. The count stays at the 1 made by the first glow, which
        // also shows that a second frame does not repeat that prefetch.
        hidden->setShown(false);
        frames->frame();
        QCOMPARE(extractor->count("prefetch"), 1);
    }

    void hoverStartsALowCostExtractionOnlyAfterTheDelay_data()
    {
        QTest::addColumn<int>("hoverMs");
        QTest::addColumn<int>("lowCostStarts");
        // The rows at 159 and 160 pin the boundary: a hover of exactly 160 ms already counts as
        // long enough.
        QTest::addRow("left within 160 ms") << 159 << 0;
        QTest::addRow("stayed 160 ms") << 160 << 1;
        QTest::addRow("stayed long") << 2000 << 1;
    }
    void hoverStartsALowCostExtractionOnlyAfterTheDelay()
    {
        QFETCH(int, hoverMs);
        QFETCH(int, lowCostStarts);
        auto glow = makeGlow(kPoster);
        glow->setActive(true);
        // The priority call comes with the hover itself, before the clock has moved; only the
        // extraction waits for the delay.
        QCOMPARE(extractor->count("prioritize"), 1);
        clock->advance(Millis(hoverMs));
        glow->setActive(false);
        // Runs well past the delay after the pointer has left. In the 159 ms row, a timer still
        // alive would fire 1 ms into this step and raise the count to 1.
        clock->advance(Millis(1000));
        QCOMPARE(extractor->count("lowCost"), lowCostStarts);
    }

    void cachedColourLightsAtOnce()
    {
        extractor->cache.insert(kPoster, QColor(200, 40, 40));
        auto glow = makeGlow(kPoster);
        QCOMPARE(glow->nearShadowColor().alpha(), 0); // inactive: no shadows
        glow->setActive(true);
        QCOMPARE(glow->glowColor(), std::optional<QColor>(QColor(200, 40, 40)));
        QCOMPARE(glow->nearShadowColor().rgb(), QColor(200, 40, 40).rgb());
        // Compared with a tolerance because QColor keeps its alpha as an integer, so 0.54 does not
        // come back exactly.
        QVERIFY(qAbs(glow->nearShadowColor().alphaF() - 0.54f) < 0.01f);
        QVERIFY(qAbs(glow->farShadowColor().alphaF() - 0.24f) < 0.01f);
        // With the colour in the cache the delay is skipped altogether: no timer was ever left
        // waiting.
        QCOMPARE(clock->pendingTimers(), 0);
        QCOMPARE(extractor->count("lowCost"), 0);

        glow->setActive(false); // the colour stays for the next hover
        QCOMPARE(glow->nearShadowColor().alpha(), 0);
        QVERIFY(glow->glowColor());
    }

    void colourCachedDuringTheDelayNeedsNoExtraction()
    {
        auto glow = makeGlow(kPoster);
        glow->setActive(true);
        // Cached only after the hover began, so the lookup at the start found nothing. The colour
        // can be found only by a second lookup when the delay ends, which then makes the
        // extraction needless.
        extractor->cache.insert(kPoster, QColor(Qt::blue));
        clock->advance(Millis(160));
        QCOMPARE(glow->glowColor(), std::optional<QColor>(QColor(Qt::blue)));
        QCOMPARE(extractor->count("lowCost"), 0);
    }

    void extractionResult_data()
    {
        QTest::addColumn<bool>("liveLogo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("found");
        QTest::addColumn<QColor>("expected"); // invalid: no glow colour
        QTest::addRow("poster colour") << false << QString() << QColor(Qt::green) << QColor(Qt::green);
        QTest::addRow("poster without colour does not glow") << false << QStringLiteral("News") << QColor() << QColor();
        // The expected colour is computed from the trimmed name, so the row passes only if the
        // spaces around "News 24" do not change the colour.
        QTest::addRow("logo without colour glows in the name's colour")
            << true << QStringLiteral("  News 24 ") << QColor()
            << ColorExtractor::liveLogoFallbackColor(QStringLiteral("News 24"));
        QTest::addRow("logo of a blank name") << true << QStringLiteral("   ") << QColor() << QColor();
        QTest::addRow("logo colour wins over the name")
            << true << QStringLiteral("News") << QColor(Qt::red) << QColor(Qt::red);
    }
    void extractionResult()
    {
        QFETCH(bool, liveLogo);
        QFETCH(QString, name);
        QFETCH(QColor, found);
        QFETCH(QColor, expected);
        auto glow = makeGlow(kPoster, liveLogo, name);
        glow->setActive(true);
        clock->advance(Millis(160));
        QCOMPARE(extractor->count("lowCost"), 1);
        QVERIFY(glow->isLoadPending());
        finish(kPoster, found);
        QVERIFY(!glow->isLoadPending());
        // A missing glow colour becomes an invalid QColor, the same value the rows use for "no
        // glow", so one comparison serves both outcomes.
        QCOMPARE(glow->glowColor().value_or(QColor()), expected);
        QVERIFY(qAbs(toHsl(ColorExtractor::liveLogoFallbackColor(QStringLiteral("News 24"))).saturation - 0.62) < 0.01);
    }

    void lateResultForAnOldUrlIsDropped()
    {
        auto glow = makeGlow(kPoster);
        glow->setActive(true);
        clock->advance(Millis(160));
        // The poster's extraction is still suspended here. The new URL ends the pending state at
        // once and starts a delay of its own, which is why the clock must advance another 160 ms
        // below before the second extraction.
        glow->setImageUrl(kOther); // still active: prepares the new picture
        QVERIFY(!glow->isLoadPending());
        finish(kPoster, QColor(Qt::red));
        QVERIFY(!glow->glowColor());

        clock->advance(Millis(160));
        QCOMPARE(extractor->count("lowCost"), 2);
        finish(kOther, QColor(Qt::yellow));
        QCOMPARE(glow->glowColor(), std::optional<QColor>(QColor(Qt::yellow)));
    }

    void resultAfterLeavingIsDroppedAndTheLoadIsNotRepeated()
    {
        auto glow = makeGlow(kPoster);
        glow->setActive(true);
        clock->advance(Millis(160));
        glow->setActive(false);
        // The extraction had begun, so the answer does arrive, but the glow is no longer active
        // and must not take the colour.
        finish(kPoster, QColor(Qt::red));
        QVERIFY(!glow->glowColor());
        QVERIFY(!glow->isLoadPending());
    }

    void resultAfterRemovalIsHarmless()
    {
        auto glow = makeGlow(kPoster);
        glow->setActive(true);
        clock->advance(Millis(160));
        // Destroys the state while its extraction is suspended, so the completion below arrives
        // with no glow left to receive it.
        glow.reset();
        finish(kPoster, QColor(Qt::red));
        QCOMPARE(clock->pendingTimers(), 0);
    }

    void neverLights_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("switchOn");
        QTest::addRow("data URL") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=") << true;
        QTest::addRow("local file") << QStringLiteral("/home/viewer/poster.jpg") << true;
        QTest::addRow("file URL") << QStringLiteral("file:///tmp/poster.jpg") << true;
        QTest::addRow("empty") << QString() << true;
        QTest::addRow("extractor switched off") << kPoster << false;
    }
    void neverLights()
    {
        QFETCH(QString, url);
        QFETCH(bool, switchOn);
        ColorExtractorSwitch::setEnabled(switchOn);
        // Everything that could light the glow is supplied: a cached colour, the live-logo flag
        // and a name for the fallback colour. The glow can then stay dark only because of the URL
        // or the switch.
        extractor->cache.insert(url, QColor(Qt::red));
        auto glow = makeGlow(url, /*liveLogo=*/true, QStringLiteral("News"));
        frames->frame();
        glow->setActive(true);
        clock->advance(Millis(1000));
        QVERIFY(!glow->glowColor());
        QCOMPARE(extractor->count("lowCost"), 0);
        QCOMPARE(extractor->count("prioritize"), 0);
        QCOMPARE(glow->nearShadowColor().alpha(), 0);
        ColorExtractorSwitch::setEnabled(true);
    }
};

QTEST_MAIN(MediaArtworkGlowTest)
#include "tst_media_artwork_glow.moc"
