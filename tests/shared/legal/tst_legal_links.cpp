// Legal document addresses, language flags and the robust link launcher with fake openers
// (and the real process runner on harmless programs).

#include "shared/legal/legal_links.h"
#include "shared/utils/locale_flag.h"
#include "shared/utils/safe_url_launch.h"
#include "test_support.h"

#include <QtTest>

#include <stdexcept>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// An unscoped enum, so its values convert to the int column that the launch table uses.
struct Outcome {
    enum Kind { opened, declined, throws };
};

// Plays the system's opener in one of three ways: it opens, declines or throws. It declines unless
// told otherwise.
class FakeLauncher final : public UrlLauncher {
public:
    int answer = Outcome::declined;
    QList<QUrl> asked;
    bool openUrl(const QUrl &url) override
    {
        asked << url;
        if (answer == Outcome::throws)
            throw std::runtime_error("no launcher");
        return answer == Outcome::opened;
    }
};

// Stands in for starting a program: it answers with the set exit code, with none when the program
// cannot start, or with an exception.
class FakeRunner final : public ProcessRunner {
public:
    std::optional<int> exitCode; // none: cannot start
    bool throws = false;
    QList<QStringList> runs; // program, then arguments
    QCoro::Task<std::optional<int>> run(QString program, QStringList arguments) override
    {
        // Recorded before the throw, so a failed attempt still counts as a run; the "fallback
        // throws" row expects 1.
        runs << (QStringList {program} + arguments);
        // The co_return below makes this a coroutine, so the exception reaches whoever awaits the
        // task and not the line that calls run().
        if (throws)
            throw std::runtime_error("fork failed");
        co_return exitCode;
    }
    bool startDetached(const QString &, const QStringList &) override { return false; }
};

// Builds the expected flag from two regional indicator symbols. The offset takes 'A' (65) to
// 127462, which is U+1F1E6, so "US" becomes U+1F1FA U+1F1F8. The letters must be upper-case ASCII.
QString flag(const char *country)
{
    QString out;
    for (const char *c = country; *c; ++c)
        out += QString::fromUcs4(std::array<char32_t, 1> {char32_t(*c) + 127397}.data(), 1);
    return out;
}

} // namespace

// The address and flag cases are plain tables of input and result. The launch cases run
// launchUrlRobust() on the two fakes, and realProcessRunner starts actual programs to check the
// exit codes that the fakes only pretend to give.
class LegalLinksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentAddresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("privacy");
        QTest::addRow("trailing slash, French") << "https://api.orvanel.tv/"
                                                << "fr"
                                                << "https://api.orvanel.tv/terms?lang=fr"
                                                << "https://api.orvanel.tv/privacy?lang=fr";
        // German gets no lang parameter at all, where French, English and Spanish do.
        QTest::addRow("German: no query") << "https://api.orvanel.tv"
                                          << "de"
                                          << "https://api.orvanel.tv/terms"
                                          << "https://api.orvanel.tv/privacy";
        // Taking one slash off "//" leaves one, and the path adds its own, so two remain before
        // "terms".
        QTest::addRow("only one slash removed") << "http://127.0.0.1:18482//"
                                                << "en"
                                                << "http://127.0.0.1:18482//terms?lang=en"
                                                << "http://127.0.0.1:18482//privacy?lang=en";
        // The privacy column is empty because the test returns before comparing it for a base with
        // a query.
        QTest::addRow("base query replaced by lang") << "https://h.test/api?x=1"
                                                     << "es"
                                                     << "https://h.test/api?x=1/terms?lang=es"
                                                     << "";
        // "FR" is not matched to "fr"; the result is the plain address, as for a language without
        // its own version.
        QTest::addRow("code must be exact") << "https://h.test"
                                            << "FR"
                                            << "https://h.test/terms"
                                            << "https://h.test/privacy";
        QTest::addRow("empty code") << "https://h.test/v1/"
                                    << ""
                                    << "https://h.test/v1/terms"
                                    << "https://h.test/v1/privacy";
    }
    void documentAddresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, language);
        QFETCH(QString, terms);
        QFETCH(QString, privacy);
        const LegalLinks links(base);
        const QUrl t = links.terms(language);
        // The expected query is fixed to Spanish, so another row with a question mark in its base
        // has to use "es" too.
        if (base.contains(u'?')) {
            // The base's own query is dropped: only lang stays.
            QCOMPARE(t.query(), QStringLiteral("lang=es"));
            return;
        }
        QCOMPARE(t.toString(), terms);
        QCOMPARE(links.privacy(language).toString(), privacy);
    }

    void flags_data()
    {
        QTest::addColumn<QString>("language");
        // A variant, so that a row can say that no country was given, which a plain string could
        // not express.
        QTest::addColumn<QVariant>("country"); // null: none given
        QTest::addColumn<QString>("expected");
        const QString globe = QString::fromUcs4(U"\U0001F310");
        QTest::addRow("en") << "en" << QVariant() << flag("US");
        QTest::addRow("en with gb") << "en" << QVariant(QStringLiteral("gb")) << flag("GB");
        // A country that is not two characters long is ignored, and the language decides.
        QTest::addRow("three-letter country falls back") << "en" << QVariant(QStringLiteral("GBR")) << flag("US");
        QTest::addRow("country trimmed") << "fr" << QVariant(QStringLiteral(" ca ")) << flag("CA");
        QTest::addRow("upper-case language found") << "EN" << QVariant() << flag("US");
        // Only the country is trimmed. A language with a space in front is unknown and gives the
        // globe.
        QTest::addRow("language not trimmed") << " en" << QVariant() << globe;
        QTest::addRow("unknown language") << "xx" << QVariant() << globe;
        // Two characters but not two letters: this gives the globe and does not fall back to the
        // language's flag as "GBR" does.
        QTest::addRow("digit in the country") << "en" << QVariant(QStringLiteral("1A")) << globe;
        // Language codes are not country codes: CY as a country is Cyprus, so Welsh has to go
        // through the table to reach GB.
        QTest::addRow("Welsh") << "cy" << QVariant() << flag("GB");
        QTest::addRow("Galician") << "gl" << QVariant() << flag("ES");
        QTest::addRow("Norwegian") << "no" << QVariant() << flag("NO");
        QTest::addRow("empty country uses the table") << "ja" << QVariant(QString()) << flag("JP");
        // Also two characters long, so the letters must be checked for ASCII and not just for
        // being letters.
        QTest::addRow("non-ASCII letter") << "en" << QVariant(QStringLiteral("ÉS")) << globe;
    }
    void flags()
    {
        QFETCH(QString, language);
        QFETCH(QVariant, country);
        QFETCH(QString, expected);
        const std::optional<QString> c = country.isNull() ? std::nullopt : std::optional<QString>(country.toString());
        QCOMPARE(flagEmojiForLanguage(language, c), expected);
    }

    void launch_data()
    {
        QTest::addColumn<QString>("address");
        // Holds an Outcome value as an int, hence the casts in the rows.
        QTest::addColumn<int>("launcher");
        QTest::addColumn<QVariant>("exitCode"); // null: the fallback cannot start
        QTest::addColumn<bool>("runnerThrows");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("fallbackRuns");
        const QString page = QStringLiteral("https://orvanel.tv/download?x=1&y=2");
        QTest::addRow("opener opens") << page << int(Outcome::opened) << QVariant() << false << true << 0;
        QTest::addRow("opener declines, fallback succeeds")
            << page << int(Outcome::declined) << QVariant(0) << false << true << 1;
        // An exception from the opener is treated like a refusal, so the fallback still gets its
        // turn.
        QTest::addRow("opener throws, fallback still runs")
            << page << int(Outcome::throws) << QVariant(0) << false << true << 1;
        QTest::addRow("fallback exits non-zero")
            << page << int(Outcome::declined) << QVariant(3) << false << false << 1;
        QTest::addRow("fallback cannot start") << page << int(Outcome::declined) << QVariant() << false << false << 1;
        // Both ways throw, and the answer is still a plain false.
        QTest::addRow("fallback throws") << page << int(Outcome::throws) << QVariant(0) << true << false << 1;
        // Mail addresses are accepted as well as web pages.
        QTest::addRow("mailto") << QStringLiteral("mailto:help@orvanel.tv") << int(Outcome::opened) << QVariant()
                                << false << true << 0;
        // From here on both the opener and the fallback are set to succeed, so false with 0 runs
        // can only come from refusing the address before either is tried.
        QTest::addRow("file address refused")
            << QStringLiteral("file:///etc/passwd") << int(Outcome::opened) << QVariant(0) << false << false << 0;
        QTest::addRow("command-like text refused")
            << QStringLiteral("--help") << int(Outcome::opened) << QVariant(0) << false << false << 0;
        QTest::addRow("javascript refused")
            << QStringLiteral("javascript:alert(1)") << int(Outcome::opened) << QVariant(0) << false << false << 0;
        QTest::addRow("empty") << QString() << int(Outcome::opened) << QVariant(0) << false << false << 0;
    }
    void launch()
    {
        QFETCH(QString, address);
        QFETCH(int, launcher);
        QFETCH(QVariant, exitCode);
        QFETCH(bool, runnerThrows);
        QFETCH(bool, expected);
        QFETCH(int, fallbackRuns);
        FakeLauncher opener;
        opener.answer = launcher;
        FakeRunner runner;
        runner.throws = runnerThrows;
        // Left unset for a null column, which FakeRunner reports as a program that cannot start.
        if (!exitCode.isNull())
            runner.exitCode = exitCode.toInt();
        const auto result = runTask(launchUrlRobust(address, opener, runner));
        // Holds only if no exception left the task, including in the rows where the fakes throw.
        QVERIFY2(result.ok(), "never throws");
        QCOMPARE(*result.value, expected);
        // Zero runs matter as much as one: a fallback after a successful open would open the page
        // twice.
        QCOMPARE(runner.runs.size(), fallbackRuns);
        if (fallbackRuns > 0) {
            // One argument, the address itself: no shell ever reads it.
            QCOMPARE(runner.runs.first(), (QStringList {QStringLiteral("xdg-open"), address}));
        }
    }

    void realProcessRunner_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariant>("exitCode");
        // The standard commands true and false do nothing but exit with 0 and 1.
        QTest::addRow("success") << "true" << QStringList() << QVariant(0);
        QTest::addRow("failure") << "false" << QStringList() << QVariant(1);
        // Split by a shell this would be "test a b = a b", an error (2).
        QTest::addRow("arguments are not a shell line")
            << "test" << QStringList {QStringLiteral("a b"), QStringLiteral("="), QStringLiteral("a b")} << QVariant(0);
        // A program that cannot be started gives no exit code, which keeps it apart from one that
        // ran and failed.
        QTest::addRow("missing program") << "/nonexistent/orvanel-no-such-program" << QStringList() << QVariant();
    }
    void realProcessRunner()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QVariant, exitCode);
        // These are real processes, so the task gets a limit of its own.
        const auto result = runTask(desktopProcessRunner().run(program, arguments), 15000);
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        // The task itself must succeed either way; a failed start shows as an empty exit code
        // inside its result. In the other branch, -1 stands for a missing code and matches no row,
        // so the comparison fails cleanly.
        if (exitCode.isNull())
            QVERIFY(!result.value->has_value());
        else
            QCOMPARE(result.value->value_or(-1), exitCode.toInt());
    }
};

QTEST_MAIN(LegalLinksTest)
#include "tst_legal_links.moc"
