// The session preparation page's model on a fake clock and fake frames, with a scripted home
// warming: steps, pacing, failure, the minimum visible time, a page that goes, and rebuilds.

#include "temp_local_storage.h"
#include "test_support.h"

#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/utils/clock.h"
#include "core/utils/provider.h"
#include "features/session/session_preparing_model.h"
#include "shared/profiles/profile_flow_services.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// One scripted report. The time counts from the start of the prefetch, not from the report before
// it.
struct Stage {
    int atMs;
    int stage;
    int total;
};

// Reports the scripted stages at their times, then answers.
class ScriptedWarmup final : public HomeWarmup {
public:
    explicit ScriptedWarmup(Clock &clock) : m_clock(clock) { }

    QList<Stage> stages;
    int finishAtMs = 0;
    bool answer = true;
    int prefetchCalls = 0;
    int precacheCalls = 0;

    // Each wait is worked out from the common start, so the times in the script do not add up.
    // Stages at 100, 150 and 700 with the end at 800 give sleeps of 100, 50, 550 and 100 ms. A
    // time already passed is raised to 0 and is reported without further delay.
    QCoro::Task<bool> prefetchHomeBootstrapData(StageCallback onStage) override
    {
        // Counted before the first suspension, so a call shows up even if the page is deleted
        // while the warming is still waiting.
        ++prefetchCalls;
        const std::int64_t start = m_clock.monotonicMs();
        for (const Stage &s : stages) {
            co_await sleepFor(m_clock, Millis(std::max<std::int64_t>(0, start + s.atMs - m_clock.monotonicMs())));
            onStage(s.stage, s.total);
        }
        co_await sleepFor(m_clock, Millis(std::max<std::int64_t>(0, start + finishAtMs - m_clock.monotonicMs())));
        co_return answer;
    }
    QCoro::Task<> precacheHomeHeroBackdrops() override
    {
        ++precacheCalls;
        co_return;
    }

private:
    Clock &m_clock;
};

// Turns "100:1:3,150:2:3" into {100, 1, 3} and {150, 2, 3}. An empty string gives an empty list,
// because empty parts are skipped. Each remaining part must have all three fields, since they are
// read by index without a check.
QList<Stage> parseStages(const QString &text)
{
    QList<Stage> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(':'));
        out.append({f[0].toInt(), f[1].toInt(), f[2].toInt()});
    }
    return out;
}

} // namespace

class TestSessionPreparing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preparation_data();
    void preparation();
    void texts_data();
    void texts();
};

void TestSessionPreparing::preparation_data()
{
    QTest::addColumn<bool>("hasPlaylist");
    QTest::addColumn<bool>("activeProfile");
    QTest::addColumn<QString>("stages"); // "ms:stage:total,..."
    QTest::addColumn<int>("finishAtMs");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("goneAtMs"); // -1: stays
    // How many times initState() is called on the same model, standing for a page that is rebuilt.
    QTest::addColumn<int>("initCalls");
    // Expected
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<QString>("firstLabel");
    // Step numbers joined by commas, without the zero from before the first step. An empty string
    // means that no step was completed.
    QTest::addColumn<QString>("steps"); // completed steps in the order drawn
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("went");
    // Lower limit for the fake clock's reading at the last navigation. A negative value turns the
    // check off, for rows where nothing opens.
    QTest::addColumn<int>("wentAtLeastMs");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("prefetchCalls");

    const QStringList home {QStringLiteral("/")};
    const QString first = QStringLiteral("Loading catalogues & TMDB trends…");
    // clang-format off
    QTest::addRow("one step without a playlist")
        << false << true << QString() << 0 << true << -1 << 1
        << "Step 1 of 1" << "Opening…" << "1" << false << "Step 1 of 1" << home << 900 + 120 << true << 0;
    // The warming has three stages, and the fourth step follows from its successful answer. Stages
    // 1 and 2 arrive only 50 ms apart, yet the steps must still be drawn at least 220 ms apart.
    QTest::addRow("four steps")
        << true << true << "100:1:3,150:2:3,700:3:3" << 800 << true << -1 << 1
        << "Step 1 of 4" << first << "1,2,3,4" << false << "Step 4 of 4" << home << 900 << true << 1;
    // Stage 2 arrives first, so step 1 has to be drawn on the way to it. The later 1, the second 2
    // and the 9 of 3 must neither move the progress back nor add a step. Home waits for the
    // warming, which ends at 1600, well after the 900 ms minimum.
    QTest::addRow("late and repeated stage reports")
        << true << true << "100:2:3,200:1:3,300:2:3,400:9:3,1500:3:3" << 1600 << true << -1 << 1
        << "Step 1 of 4" << first << "1,2,3,4" << false << "Step 4 of 4" << home << 1600 << true << 1;
    // The warming answers at once and reports no stage. All four steps are drawn one after the
    // other all the same, and home opens no earlier than 900.
    QTest::addRow("quick warming waits for the minimum time")
        << true << true << QString() << 0 << true << -1 << 1
        << "Step 1 of 4" << first << "1,2,3,4" << false << "Step 4 of 4" << home << 900 << true << 1;
    // A false answer stops the progress at step 1. Nothing is opened and the gate stays closed, so
    // the only way on is openHome(), which preparation() calls at its end for this row.
    QTest::addRow("failure after stage 1")
        << true << true << "100:1:3" << 200 << false << -1 << 1
        << "Step 1 of 4" << first << "1" << true << "Step 2 of 4" << QStringList() << -1 << false << 1;
    // The page is deleted at 400, between the reports at 150 and 700. The warming still has work
    // scheduled then, and its later report and answer must not navigate or confirm the session.
    // The empty caption is not compared, as there is no page left to ask.
    QTest::addRow("page gone mid-way")
        << true << true << "100:1:3,150:2:3,700:3:3" << 800 << true << 400 << 1
        << "Step 1 of 4" << first << "1,2" << false << "" << QStringList() << -1 << false << 1;
    // Same script as "four steps" with 25 initState() calls. The warming must be asked once, not
    // once per call.
    QTest::addRow("many rebuilds")
        << true << true << "100:1:3,150:2:3,700:3:3" << 800 << true << -1 << 25
        << "Step 1 of 4" << first << "1,2,3,4" << false << "Step 4 of 4" << home << 900 << true << 1;
    // Without an active profile the page turns to the profile selection. No warming is started and
    // the session is not confirmed.
    QTest::addRow("no active profile")
        << true << false << QString() << 0 << true << -1 << 1
        << "Step 1 of 4" << first << "" << false << "Step 1 of 4" << QStringList {QStringLiteral("/select-profile")}
        << 0 << false << 0;
    // clang-format on
}

void TestSessionPreparing::preparation()
{
    QFETCH(bool, hasPlaylist);
    QFETCH(bool, activeProfile);
    QFETCH(QString, stages);
    QFETCH(int, finishAtMs);
    QFETCH(bool, answer);
    QFETCH(int, goneAtMs);
    QFETCH(int, initCalls);

    ScopedLocalStorage scoped;
    // An empty id opens the storage without an active profile.
    QVERIFY(scoped.open(false, activeProfile ? QStringLiteral("p1") : QString()));
    Scope &scope = *scoped.scope;
    auto *gate = new ProfileSessionNotifier;
    installProfileSessionGate(scope, gate);
    FakeClock clock;
    FakeFrameClock frames;
    auto *warmup = new ScriptedWarmup(clock);
    warmup->stages = parseStages(stages);
    warmup->finishAtMs = finishAtMs;
    warmup->answer = answer;
    scope.override(kHomeWarmupKey, warmup);
    if (hasPlaylist)
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(QStringLiteral("http://panel.test"), QStringLiteral("u"), QStringLiteral("p")));

    QStringList went;
    std::int64_t wentAt = -1;
    SessionPreparingServices services(scope, [&](const QString &location) {
        went.append(location);
        wentAt = clock.monotonicMs();
    });
    auto *model = new SessionPreparingModel;
    // Becomes null when the model is deleted, so the loop, the later checks and the final delete
    // all cope with a page that went at goneAtMs.
    QPointer<SessionPreparingModel> page(model);
    // Both clocks are set before the first initState(), so the pacing follows the loop below and
    // not real time.
    model->setClock(&clock);
    model->setFrameClock(&frames);
    model->setServices(&services);
    QStringList drawn;
    QList<std::int64_t> drawnAt;
    // The signal can arrive without a new step, so a number equal to the last one is dropped. A
    // step backwards would still be recorded and show up in the joined text. With the model as
    // context, the connection ends when the model does.
    connect(model, &SessionPreparingModel::progressChanged, model, [&] {
        const QString n = QString::number(page->completedSteps());
        if (page->completedSteps() > 0 && (drawn.isEmpty() || drawn.last() != n)) {
            drawn.append(n);
            drawnAt.append(clock.monotonicMs());
        }
    });
    // Frames come after calls 1, 6, 11 and so on, so repeated calls fall both before and after a
    // drawn frame.
    for (int i = 0; i < initCalls; ++i) {
        model->initState();
        if (i % 5 == 0)
            frames.frame();
    }
    frames.frame();
    // The clock has not moved yet, so these are the texts the viewer sees first.
    QTEST(model->caption(), "firstCaption");
    QTEST(model->stepLabel(), "firstLabel");

    // Runs 4000 ms of fake time in 400 turns, each drawing a frame and then moving the clock by 10
    // ms. A goneAtMs must be a multiple of 10 to be met; -1 never is.
    for (int t = 0; t < 4000; t += 10) {
        if (t == goneAtMs && page)
            delete page.data();
        frames.frame();
        clock.advance(Millis(10));
    }

    QTEST(drawn.join(QLatin1Char(',')), "steps");
    // Compares neighbouring steps only. Four steps therefore spread over at least 3 × 220 = 660 ms
    // from the first to the last.
    for (int i = 1; i < drawnAt.size(); ++i)
        QVERIFY2(drawnAt[i] - drawnAt[i - 1] >= 220, qPrintable(drawn.join(QLatin1Char(','))));
    if (page) {
        QTEST(page->failed(), "failed");
        QTEST(page->caption(), "caption");
    }
    QTEST(went, "went");
    QFETCH(int, wentAtLeastMs);
    if (wentAtLeastMs >= 0)
        QVERIFY2(wentAt >= wentAtLeastMs, qPrintable(QString::number(wentAt)));
    QTEST(gate->isConfirmed(), "confirmed");
    QTEST(warmup->prefetchCalls, "prefetchCalls");

    // "Continue anyway" confirms and goes home.
    if (page && page->failed()) {
        page->openHome();
        QVERIFY(gate->isConfirmed());
        // The list was empty until now in a failed row, so this also shows that openHome()
        // navigates exactly once.
        QCOMPARE(went, QStringList {QStringLiteral("/")});
    }
    delete page.data();
}

void TestSessionPreparing::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("completed");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addRow("en one step") << "en" << 0 << 1 << "Step 1 of 1"
                                 << "Opening…";
    QTest::addRow("en two done") << "en" << 2 << 4 << "Step 3 of 4"
                                 << "Personal recommendations from your history…";
    // With everything done there is no next step to name, so both texts stay on the last one.
    QTest::addRow("en all done") << "en" << 4 << 4 << "Step 4 of 4"
                                 << "Caching banner artwork…";
    QTest::addRow("fr one done") << "fr" << 1 << 4 << "Étape 2 sur 4"
                                 << "Préparation de l'accueil et des chaînes en direct…";
    QTest::addRow("fr one step") << "fr" << 0 << 1 << "Étape 1 sur 1"
                                 << "Ouverture…";
    QTest::addRow("es none done") << "es" << 0 << 4 << "Paso 1 de 4"
                                  << "Cargando catálogos y tendencias de TMDB…";
    QTest::addRow("es three done") << "es" << 3 << 4 << "Paso 4 de 4"
                                   << "Guardando en caché las imágenes de banner…";
}

void TestSessionPreparing::texts()
{
    QFETCH(QString, language);
    QFETCH(int, completed);
    QFETCH(int, total);
    // The caption names the step under way, one past those completed: 2 of 4 gives 3, while 4 of 4
    // stays at 4. The label function takes the completed count itself. The total must be at least
    // 1, or the limits given to clamp would be reversed.
    const int step = std::clamp(completed < total ? completed + 1 : total, 1, total);
    QTEST(sessionPreparingCaption(language, step, total), "caption");
    QTEST(sessionPreparingStepLabel(language, completed, total), "label");
}

QTEST_MAIN(TestSessionPreparing)
#include "tst_session_preparing.moc"
