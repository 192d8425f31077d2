// The provider card's model: the expiry chip by the days left, the status chip's texts, which
// credential changes check the server again, the late answer of an earlier credential, an M3U
// playlist's card and where the edit button stands.

#include "test_support.h"

#include "core/models/credential_notifier.h"
#include "core/utils/clock.h"
#include "core/utils/provider.h"
#include "features/settings/provider_card_model.h"
#include "features/settings/settings_services.h"
#include "features/settings/settings_style.h"
#include "l10n/app_translations.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

// Drives ProviderCardModel and its free text and colour helpers through Qt Test, with rows from
// the `_data` slots feeding the test slot of the same name. The tests that need a server check
// build a Scope, a FakeProbe and a SettingsServices, put a credential into the scope's provider
// and only then hand the services to the card. From there a credential change reaches the card
// through the provider, and the check it causes runs against the fake probe, whose call list and
// numbered latencies show which check gave the answer on screen. Checks are asynchronous, so
// results are awaited with QTRY macros or a short wait.
XtreamAccountInfo expiringIn(int days)
{
    XtreamAccountInfo info;
    // Noon of the local day keeps the stored UTC moment well away from midnight, so turning it
    // back into local time gives the intended calendar day.
    info.expiresAt = QDateTime(QDate::currentDate().addDays(days), QTime(12, 0)).toUTC();
    return info;
}

// A probe that answers `health` after `delayMs`, recording each credential it was asked about.
struct FakeProbe {
    // The length of this list doubles as the call number: it picks the delay and shifts the
    // latency, so an entry must be appended before either is worked out.
    QList<Credential> asked;
    QList<int> delays; // per call; the last repeats
    PlaylistHealth health {PlaylistHealthStatus::online, 42, std::nullopt, std::nullopt};

    // A QCoro task runs at once up to its first suspension, so the probe is read before the wait
    // and only the coroutine's own `answer` is used after it. Keep it so: the lambda holds a bare
    // `this`, and a check may still be waiting when the test's FakeProbe is gone.
    std::function<QCoro::Task<PlaylistHealth>(Credential)> fn()
    {
        return [this](Credential credential) -> QCoro::Task<PlaylistHealth> {
            asked.append(credential);
            // With delays {250, 10} the first call takes index 0 (250 ms), the second index 1 (10
            // ms), and a third would stay on index 1. The empty case is split off first because
            // the clamp would give index -1.
            const int delay = delays.isEmpty() ? 0 : delays.at(qMin(asked.size() - 1, delays.size() - 1));
            // Work on a copy, so that `health` keeps its base latency and the shift does not add
            // up over calls: call 1 answers 42 + 1 - 1 = 42, call 2 answers 42 + 2 - 1 = 43.
            PlaylistHealth answer = health;
            // Each answer names the user it was for.
            answer.latencyMs
                = health.latencyMs ? std::optional<qint64>(*health.latencyMs + asked.size() - 1) : std::nullopt;
            // On the process clock, whose pending sleeps end with the program (a check still
            // waiting when a test ends must not stay suspended).
            co_await sleepFor(Clock::system(), Millis(delay));
            co_return answer;
        };
    }
};

Credential xtream(const QString &server, const QString &user, const QString &password)
{
    return Credential::fromXtreamInput(server, user, password);
}

} // namespace

class TestSettingsProviderCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed one, so a
    // language installed by one test does not leak into the next.
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void expiryChip_data()
    {
        QTest::addColumn<int>("days"); // 1000: no date; -1000: no account info
        QTest::addColumn<QString>("accent");
        QTest::addColumn<bool>("chip");
        QTest::addRow("expired yesterday") << -1 << "#ff5252" << true;
        // This row and the next fix the edge of the warning colour: 7 days left is still amber, 8
        // days has no accent but keeps its chip.
        QTest::addRow("in 7 days") << 7 << "#ffb74d" << true;
        QTest::addRow("in 8 days") << 8 << "" << true;
        QTest::addRow("no date") << 1000 << "" << true;
        // Missing account info and account info without a date are different cases: the first
        // hides the chip, the second shows it with a text of its own.
        QTest::addRow("no account info (M3U)") << -1000 << "" << false;
    }

    void expiryChip()
    {
        QFETCH(int, days);
        QFETCH(QString, accent);
        QFETCH(bool, chip);
        std::optional<XtreamAccountInfo> info;
        if (days == 1000)
            info = XtreamAccountInfo {};
        else if (days != -1000)
            info = expiringIn(days);
        const QDate today = QDate::currentDate();
        const QColor colour = _providerExpirationAccent(info, today);
        // An invalid QColor means no accent. It has to be mapped to an empty string by hand, since
        // name() on an invalid colour returns "#000000" and would look like a real black.
        QCOMPARE(colour.isValid() ? colour.name() : QString(), accent);
        QCOMPARE(_providerExpirationText(info, today).has_value(), chip);
        if (days == 1000)
            QCOMPARE(*_providerExpirationText(info, today), QStringLiteral("Not provided"));
    }

    void notProvidedIsTranslated()
    {
        AppTranslations::instance().install(AppLocale(QStringLiteral("fr")));
        QCOMPARE(
            *_providerExpirationText(XtreamAccountInfo {}, QDate::currentDate()), QStringLiteral("Non communiquée"));
        XtreamAccountInfo info;
        info.expiresAt = QDateTime(QDate(2027, 6, 13), QTime(12, 0)).toUTC();
        QCOMPARE(*_providerExpirationText(info, QDate::currentDate()), QStringLiteral("13 juin 2027"));
        // The same stored date is read again after the switch, so the text must be built from the
        // language installed at the time of the call and not be kept from the French one.
        AppTranslations::instance().install(AppLocale(QStringLiteral("en")));
        QCOMPARE(*_providerExpirationText(info, QDate::currentDate()), QStringLiteral("Jun 13, 2027"));
    }

    void statusTexts_data()
    {
        // These numbers are cast straight to _ServerStatusLevel, so they follow the order of its
        // enumerators; reordering the enum shifts the rows without a compile error.
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("latency"); // -1: none
        QTest::addColumn<QString>("text");
        QTest::addRow("checking") << 0 << -1 << "Vérification…";
        QTest::addRow("online") << 1 << 120 << "En ligne · 120ms";
        // The level is an input here and is not worked out from the 2500 ms, so this row covers
        // the wording and not the limit at which a server counts as slow.
        QTest::addRow("slow at 2500 ms") << 2 << 2500 << "Lent · 2500ms";
        QTest::addRow("slow without latency") << 2 << -1 << "Lent";
        QTest::addRow("unreachable") << 3 << -1 << "Inaccessible";
    }

    void statusTexts()
    {
        QFETCH(int, level);
        QFETCH(int, latency);
        QFETCH(QString, text);
        // French in every language.
        AppTranslations::instance().install(AppLocale(QStringLiteral("es")));
        QCOMPARE(_serverStatusText(static_cast<_ServerStatusLevel>(level),
                     latency < 0 ? std::nullopt : std::optional<qint64>(latency)),
            text);
    }

    void credentialChangesThatCheckAgain_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // Counts the first check too: 1 means the change started none, 2 means it started one
        // more. Each row differs from the starting credential in a single field.
        QTest::addColumn<int>("checks");
        QTest::addRow("password only") << "http://panel.test:8080"
                                       << "ann"
                                       << "new-secret" << 1;
        QTest::addRow("another server") << "http://other.test:8080"
                                        << "ann"
                                        << "pw" << 2;
        QTest::addRow("another port") << "http://panel.test:8081"
                                      << "ann"
                                      << "pw" << 2;
        QTest::addRow("another user") << "http://panel.test:8080"
                                      << "bob"
                                      << "pw" << 2;
    }

    void credentialChangesThatCheckAgain()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, checks);
        Scope scope;
        FakeProbe probe;
        SettingsServices services(scope);
        services.probe = probe.fn();
        credentialProvider(scope)->set(xtream(QStringLiteral("http://panel.test:8080"), "ann", "pw"));
        ProviderCardModel card;
        card.setServices(&services);
        // Let the first check finish before the credential changes, so that the count is not
        // blurred by a change falling into a running check.
        QTRY_COMPARE(card.level(), _ServerStatusLevel::online);
        credentialProvider(scope)->set(xtream(server, user, password));
        QTRY_COMPARE(card.level(), _ServerStatusLevel::online);
        // The wait above can pass at once on the level left by the first check. These 20 ms give
        // an unwanted extra check time to show up in `asked` before it is counted.
        QTest::qWait(20);
        QCOMPARE(probe.asked.size(), checks);
        QCOMPARE(card.userName(), user);
    }

    // The summary tells the kind of playlist; an M3U link has no user to show, while an
    // Xtream account's export link is the account itself.
    void summaryChips_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("user");
        QTest::addRow("xtream") << "xtream"
                                << "Xtream"
                                << "ann";
        QTest::addRow("xtream export link") << "export"
                                            << "Xtream"
                                            << "ann";
        QTest::addRow("m3u link") << "m3u"
                                  << "M3U"
                                  << "";
    }

    void summaryChips()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(QString, user);
        Scope scope;
        FakeProbe probe;
        SettingsServices services(scope);
        services.probe = probe.fn();
        // The export link carries the user and password in its query, so it is expected to read
        // like the typed Xtream login, while the plain list address has neither.
        if (kind == u"xtream")
            credentialProvider(scope)->set(xtream(QStringLiteral("http://panel.test:8080"), "ann", "pw"));
        else if (kind == u"export")
            credentialProvider(scope)->set(Credential::fromM3uPlaylistUrl(
                QStringLiteral("http://panel.test:8080/get.php?username=ann&password=pw&type=m3u_plus")));
        else
            credentialProvider(scope)->set(Credential::m3uList(QStringLiteral("http://lists.test:81/all.m3u")));
        ProviderCardModel card;
        card.setServices(&services);
        // Read without waiting for the probe, so the kind and the user have to be known from the
        // credential alone.
        QCOMPARE(card.typeText(), type);
        QCOMPARE(card.userName(), user);
        QCOMPARE(card.hasUser(), !user.isEmpty());
    }

    void lateAnswerOfAnEarlierCredentialIsDropped()
    {
        Scope scope;
        FakeProbe probe;
        // The first check, for ann, sleeps 250 ms and would answer 42 ms; the second, for bob,
        // sleeps 10 ms and answers 43 ms. The answers therefore arrive in reverse order.
        probe.delays = {250, 10};
        SettingsServices services(scope);
        services.probe = probe.fn();
        credentialProvider(scope)->set(xtream(QStringLiteral("http://panel.test"), "ann", "pw"));
        ProviderCardModel card;
        card.setServices(&services);
        // The credential must change while the first check still runs, otherwise there would be no
        // late answer to drop.
        QVERIFY(card.isChecking());
        credentialProvider(scope)->set(xtream(QStringLiteral("http://panel.test"), "bob", "pw"));
        // The second answer (latency 43) arrives first and stays.
        QTRY_COMPARE(card.statusText(), QStringLiteral("En ligne · 43ms"));
        // 300 ms is longer than the first check's 250 ms, so ann's answer has had its time to
        // arrive and could have overwritten the text by the next line.
        QTest::qWait(300);
        QCOMPARE(card.statusText(), QStringLiteral("En ligne · 43ms"));
    }

    void tapsWhileCheckingAreIgnored()
    {
        Scope scope;
        FakeProbe probe;
        probe.delays = {100};
        probe.health = {PlaylistHealthStatus::unreachable, std::nullopt, std::nullopt, std::nullopt};
        SettingsServices services(scope);
        services.probe = probe.fn();
        credentialProvider(scope)->set(xtream(QStringLiteral("http://panel.test"), "ann", "pw"));
        ProviderCardModel card;
        card.setServices(&services);
        // Falls into the 100 ms of the check started by setServices; the count of 1 below shows
        // that it was neither run nor queued for later.
        card.tapStatus();
        QTRY_COMPARE(card.statusText(), QStringLiteral("Inaccessible"));
        QCOMPARE(probe.asked.size(), 1);
        QVERIFY(!card.hasExpiry());
        // Once the check has settled, the same tap does start a new one, and the card shows it as
        // checking straight away.
        card.tapStatus();
        QVERIFY(card.isChecking());
        QTRY_COMPARE(probe.asked.size(), 2);
    }

    void m3uCard()
    {
        Scope scope;
        FakeProbe probe;
        SettingsServices services(scope);
        services.probe = probe.fn();
        credentialProvider(scope)->set(Credential::m3uList(QStringLiteral("http://lists.test:8000/tv.m3u")));
        ProviderCardModel card;
        card.setServices(&services);
        QTRY_COMPARE(card.level(), _ServerStatusLevel::online);
        // The card shows only scheme, host and port; the playlist's path is cut off.
        QCOMPARE(card.serverUrl(), QStringLiteral("http://lists.test:8000"));
        QCOMPARE(card.userName(), QString());
        QVERIFY(!card.hasExpiry());
    }

    void editButtonBesideFrom700_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("beside");
        QTest::addRow("699") << 699.0 << false;
        QTest::addRow("700") << 700.0 << true;
    }

    void editButtonBesideFrom700()
    {
        QFETCH(double, width);
        QFETCH(bool, beside);
        // The width rule needs neither services nor a credential, so the model is used bare.
        ProviderCardModel card;
        card.setWidth(width);
        QCOMPARE(card.editBeside(), beside);
    }
};

// The test class is declared in a .cpp, so the moc output has to be included at the end of that
// same file; without it the code behind Q_OBJECT is missing at link time.
QTEST_MAIN(TestSettingsProviderCard)
#include "tst_settings_provider_card.moc"
