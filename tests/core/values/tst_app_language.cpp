/*
 * Tests how the app picks its interface language and what follows from that choice. Preferred and
 * supported locales are matched into one app locale, a language mode may override the system list,
 * and the result decides the content tag for TMDB and the class of localized strings that is
 * loaded. The tables hold locales as text tags, which a small helper parses in order, since the
 * order of both lists affects the outcome.
 */
#include "core/utils/errors.h"
#include "core/values/app_language.h"

#include <QtTest>

using namespace orvanel;

namespace {
// Keeps the order of the tags. The tables use both "fr-CA" and "fr_CA", so the parser has to take
// either separator.
QList<AppLocale> locales(const QStringList &tags)
{
    QList<AppLocale> out;
    for (const QString &tag : tags)
        out.append(AppLocale::parse(tag));
    return out;
}
} // namespace

class AppLanguageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolveAppLocale_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QStringList>("supported");
        QTest::addColumn<QString>("expected");
        // The first preference wins through its language alone, although the second one, "en", has
        // an exact match in the list.
        QTest::addRow("Mexican Spanish then English")
            << QStringList {"es-MX", "en"} << QStringList {"en", "fr", "es"} << "es";
        QTest::addRow("Japanese only") << QStringList {"ja"} << QStringList {"en", "fr", "es"} << "en";
        QTest::addRow("German") << QStringList {"de-DE"} << QStringList {"en", "fr", "es"} << "en";
        QTest::addRow("Canadian French") << QStringList {"fr-CA"} << QStringList {"en", "fr", "es"} << "fr";
        // The same language and country beat an earlier entry that shares only the language.
        QTest::addRow("country match wins") << QStringList {"fr-CA"} << QStringList {"fr_FR", "fr_CA"} << "fr_CA";
        // No Belgian entry exists, so the first supported locale with the same language is taken.
        QTest::addRow("other country of the language")
            << QStringList {"fr-BE"} << QStringList {"fr_FR", "fr_CA"} << "fr_FR";
        QTest::addRow("deprecated iw matches he") << QStringList {"iw-IL"} << QStringList {"en", "he"} << "he";
        QTest::addRow("iw without Hebrew") << QStringList {"iw"} << QStringList {"en", "fr", "es"} << "en";
        // The old region DD counts as DE, which is why de_DE is chosen over de_AT although de_AT
        // stands first.
        QTest::addRow("deprecated region DD") << QStringList {"de-DD"} << QStringList {"de_AT", "de_DE"} << "de_DE";
        // English comes back even though nothing is supported, so a caller gets a usable locale
        // from an empty list.
        QTest::addRow("empty supported") << QStringList {"fr"} << QStringList {} << "en";
        // With neither a match nor English to fall back on, the first supported locale is the
        // answer.
        QTest::addRow("no English supported") << QStringList {"ja"} << QStringList {"fr", "es"} << "fr";
        QTest::addRow("script ignored") << QStringList {"es-Latn-ES"} << QStringList {"en", "es"} << "es";
    }
    void resolveAppLocale()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QStringList, supported);
        QFETCH(QString, expected);
        // The qualification is needed: inside the class the plain name finds this slot, which
        // hides the free function.
        QCOMPARE(orvanel::resolveAppLocale(locales(preferred), locales(supported)).name(), expected);
    }

    void noPreferredListFallsBackToEnglish()
    {
        // std::nullopt means that the system gave no list at all, which is a different input from
        // a list without a match.
        QCOMPARE(orvanel::resolveAppLocale(std::nullopt, supportedAppLocales()).name(), QStringLiteral("en"));
    }

    void effectiveLocaleAndTmdbTag_data()
    {
        QTest::addColumn<AppLanguageMode>("mode");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("tmdb");
        // The tag's region comes from the chosen app language and not from the system: es-MX leads
        // to "es" and then to es-ES.
        QTest::addRow("automatic es-MX") << AppLanguageMode::automatic << QStringList {"es-MX", "en"} << "es"
                                         << "es-ES";
        QTest::addRow("automatic ja") << AppLanguageMode::automatic << QStringList {"ja"} << "en"
                                      << "en-US";
        // In a fixed mode the system list has no say; Spanish is passed here to show that French
        // still wins.
        QTest::addRow("french fixed") << AppLanguageMode::french << QStringList {"es"} << "fr"
                                      << "fr-FR";
        QTest::addRow("spanish fixed") << AppLanguageMode::spanish << QStringList {"fr"} << "es"
                                       << "es-ES";
        QTest::addRow("english fixed") << AppLanguageMode::english << QStringList {"fr"} << "en"
                                       << "en-US";
    }
    void effectiveLocaleAndTmdbTag()
    {
        QFETCH(AppLanguageMode, mode);
        QFETCH(QStringList, system);
        QFETCH(QString, locale);
        QFETCH(QString, tmdb);
        QCOMPARE(effectiveAppLocale(mode, locales(system)).name(), locale);
        QCOMPARE(tmdbContentLanguageForAppLanguageMode(mode, locales(system)), tmdb);
    }

    void delegate()
    {
        AppLocalizationsDelegate delegate;
        QVERIFY(!delegate.isSupported(AppLocale(QStringLiteral("pt"))));
        // The country plays no part in support: fr_CA is accepted on the strength of "fr".
        QVERIFY(delegate.isSupported(AppLocale(QStringLiteral("fr"), QStringLiteral("CA"))));
        QVERIFY(!delegate.shouldReload(AppLocalizationsDelegate()));
        const auto fr = delegate.load(AppLocale(QStringLiteral("fr"), QStringLiteral("CA")));
        // The cast checks which concrete class was loaded. It gives null for any other class,
        // which fails the test.
        QVERIFY(dynamic_cast<const AppLocalizationsFr *>(fr.get()));
        // The strings report the locale they are written for, not the fr_CA that was asked for.
        QCOMPARE(fr->localeName(), QStringLiteral("fr"));
        QVERIFY(
            dynamic_cast<const AppLocalizationsEs *>(lookupAppLocalizations(AppLocale(QStringLiteral("es"))).get()));
        // Looking up an unsupported language throws instead of falling back, so the language has
        // to be resolved or checked with isSupported() first.
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, lookupAppLocalizations(AppLocale(QStringLiteral("pt"))));
    }
};

QTEST_GUILESS_MAIN(AppLanguageTest)
#include "tst_app_language.moc"
