/*
 * Checks the French, Spanish and English translation files and the runtime language switch. readTs
 * turns a .ts file from the source tree into a flat list of entries; two tests inspect that list,
 * and the others install a language and compare what the app and Qt then return. The installed
 * language is state of the whole process, reached through AppTranslations::instance(), so
 * cleanup() puts English back between rows, and several tests count on starting from it.
 */
#include "l10n/app_localizations.h"
#include "l10n/app_translations.h"
#include "l10n/error_texts.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QtTest>

using namespace orvanel;

namespace {

// One translated text. A message with plural forms gives several entries that share context,
// source and type and differ only in translation.
struct TsEntry {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty for a finished one
};

// A non-empty error means the file could not be opened or its XML broke off. In the second case
// the entries read before the break are still in the list, so check error first.
struct TsFile {
    QString language;
    QList<TsEntry> entries;
    QString error;
};

// Reads the file in one forward pass and fills a single entry as the elements go by. It therefore
// depends on the element order: a context's name before its messages, and a message's source
// before its translation. A message with no translation element adds no entry.
TsFile readTs(const QString &path)
{
    TsFile ts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ts.error = QStringLiteral("cannot open ") + path;
        return ts;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsEntry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"TS") {
            ts.language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (name == u"name") {
            // Stays in force for the messages that follow, until the next name element replaces
            // it.
            context = xml.readElementText();
        } else if (name == u"message") {
            // Starting from a blank entry keeps the source and type of the previous message from
            // carrying over.
            entry = TsEntry {context, {}, {}, {}};
        } else if (name == u"source") {
            entry.source = xml.readElementText();
        } else if (name == u"translation") {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            // A count text holds one <numerusform> per plural form: each one counts as a translation.
            QStringList forms;
            QString text;
            // atEnd() also turns true after an XML error, so a file cut off inside a translation
            // ends this loop instead of spinning in it.
            while (!xml.atEnd() && !(xml.isEndElement() && xml.name() == u"translation")) {
                xml.readNext();
                // readElementText() moves past the closing numerusform tag, so a form's words
                // never reach text. Only the white space between the forms does, and that is
                // dropped once forms is not empty.
                if (xml.isStartElement() && xml.name() == u"numerusform")
                    forms.append(xml.readElementText());
                else if (xml.isCharacters())
                    text += xml.text();
            }
            // An empty translation element is still recorded, with an empty text, so that the
            // check for missing translations can see it.
            if (forms.isEmpty()) {
                entry.translation = text;
                ts.entries.append(entry);
            }
            for (const QString &form : std::as_const(forms)) {
                entry.translation = form;
                ts.entries.append(entry);
            }
        }
    }
    // Asked after the loop because a parse error simply ends the reading, much as the end of the
    // document does.
    if (xml.hasError())
        ts.error = xml.errorString();
    return ts;
}

QString tsPath(const QString &language)
{
    return orvanel::testing::sourcePath(u"/src/l10n/i18n/orvaneltv_%1.ts").arg(language);
}

} // namespace

class AppTranslationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each data row, also when the row failed, so a French or Spanish row
    // cannot leak its language into the next one.
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    // Every text of the app must be translated before it ships: an unfinished, empty or
    // leftover entry fails here, naming the text.
    void translationFilesAreFinished_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addRow("French") << "fr";
        QTest::addRow("Spanish") << "es";
        QTest::addRow("English plural forms") << "en";
    }
    void translationFilesAreFinished()
    {
        QFETCH(QString, language);
        const TsFile ts = readTs(tsPath(language));
        QVERIFY2(ts.error.isEmpty(), qPrintable(ts.error));
        QCOMPARE(ts.language, language);
        // Without this check a file with no messages would pass, since the loop below would have
        // nothing to reject.
        QVERIFY(!ts.entries.isEmpty());
        for (const TsEntry &entry : ts.entries) {
            const QString where = entry.context + QStringLiteral(" / \"") + entry.source + QLatin1Char('"');
            QVERIFY2(entry.type.isEmpty(), qPrintable(where + QStringLiteral(" is ") + entry.type));
            // trimmed() makes a translation of blanks alone count as missing. Plural forms are
            // separate entries, so one empty form is enough to fail.
            QVERIFY2(!entry.translation.trimmed().isEmpty(), qPrintable(where + QStringLiteral(" has no translation")));
            // A lead that ends in a blank keeps it, or the detail after it sticks to the word.
            QVERIFY2(entry.source.endsWith(QLatin1Char(' ')) == entry.translation.endsWith(QLatin1Char(' ')),
                qPrintable(where + QStringLiteral(" loses or gains its trailing blank")));
        }
    }

    // Texts whose French and Spanish wording is fixed must read exactly so, in the file and
    // through the translator compiled into the binary.
    void fixedWordingIsKept_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        const QString router = QStringLiteral("orvanel::AppRouter");
        const QString errors = QStringLiteral("ErrorText");
        // The error flag chooses the context that a text is looked up in: ErrorText when true,
        // orvanel::AppRouter when false. The same source under another context does not match.
        const struct {
            const char *source, *fr, *es;
            bool error;
        } texts[] = {
            {"Home", "Accueil", "Inicio", false},
            {"Live", "Direct", "Directo", false},
            {"Movies", "Films", "Películas", false},
            {"Series", "Séries", "Series", false},
            {"OrvanelTV account", "Compte OrvanelTV", "Cuenta OrvanelTV", false},
            {"Who is watching?", "Qui regarde ?", "¿Quién está viendo?", false},
            {"Getting things ready", "Préparation en cours", "Preparándolo todo", false},
            {"AI search", "Recherche IA", "Búsqueda IA", false},
            {"Settings", "Paramètres", "Ajustes", false},
            {"Hidden categories", "Catégories masquées", "Categorías ocultas", false},
            {"Error: ", "Erreur : ", "Error: ", true},
        };
        for (const auto &text : texts) {
            const QString context = text.error ? errors : router;
            // Each table line becomes two rows, such as "fr Home" and "es Home", so the 11 texts
            // give 22 rows. The expected wording holds accented letters and is decoded as UTF-8.
            QTest::addRow("fr %s", text.source) << "fr" << context << text.source << QString::fromUtf8(text.fr);
            QTest::addRow("es %s", text.source) << "es" << context << text.source << QString::fromUtf8(text.es);
        }
    }
    void fixedWordingIsKept()
    {
        QFETCH(QString, language);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        const TsFile ts = readTs(tsPath(language));
        const auto found = std::find_if(ts.entries.cbegin(), ts.entries.cend(),
            [&](const TsEntry &e) { return e.context == context && e.source == source; });
        // Must come before found is dereferenced: on failure QVERIFY leaves the function, so the
        // end iterator is never read.
        QVERIFY2(found != ts.entries.cend(), qPrintable(source + QStringLiteral(" is not in the file")));
        QCOMPARE(found->translation, expected);

        // install() returns true only when the language changes, which holds here because the row
        // starts in English and asks for French or Spanish.
        QVERIFY(AppTranslations::instance().install(AppLocale(language)));
        // Looks the text up directly by context and source. translate() hands back the source text
        // when no translator knows it, so a French entry missing from the binary would show up as
        // English.
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()), expected);
    }

    void installingALanguageSwitchesTheTextsBothWays_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("networkError");
        // The first value is the tag to parse, region included, and the second is the language
        // that must remain: "fr-CA" ends up as "fr".
        QTest::addRow("French") << "fr-CA"
                                << "fr"
                                << "Erreur : Erreur réseau";
        QTest::addRow("Spanish") << "es-MX"
                                 << "es"
                                 << "Error: Error de red";
        QTest::addRow("unsupported language speaks English") << "pt-BR"
                                                             << "en"
                                                             << "Error: Network error";
    }
    void installingALanguageSwitchesTheTextsBothWays()
    {
        QFETCH(QString, language);
        QFETCH(QString, localeName);
        QFETCH(QString, networkError);
        AppTranslations &translations = AppTranslations::instance();
        // Has to exist before the first install(), or the switch away from English would go
        // uncounted.
        QSignalSpy changes(&translations, &AppTranslations::languageChanged);

        translations.install(AppLocale::parse(language));
        QCOMPARE(AppLocalizations::of()->localeName(), localeName);
        // The name of a default QLocale looks like "fr_CA", hence the first two letters. The check
        // holds only if install() also moved the process-wide default locale.
        QCOMPARE(QLocale().name().left(2), localeName);
        QCOMPARE(errorMessage(QStringLiteral("Network error")), networkError);
        // French and Spanish rows signal one change from English. The "pt-BR" row falls back to
        // English, which is already installed, so it signals none.
        QCOMPARE(changes.count(), localeName == u"en" ? 0 : 1);
        // Installing the same language again changes nothing.
        QVERIFY(!translations.install(AppLocale::parse(language)));

        QCOMPARE(translations.install(AppLocale(QStringLiteral("en"))), localeName != u"en");
        QCOMPARE(AppLocalizations::of()->localeName(), QStringLiteral("en"));
        QCOMPARE(errorMessage(QStringLiteral("Network error")), QStringLiteral("Error: Network error"));
        // Two signals in total for "fr-CA": English to French, then back. The repeated install in
        // between adds none.
        QCOMPARE(changes.count(), localeName == u"en" ? 0 : 2);
    }

    // The toolkit's own texts (standard dialog buttons) follow the app language too.
    void toolkitTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");
        QTest::addRow("French") << "fr"
                                << "Annuler";
        QTest::addRow("Spanish") << "es"
                                 << "Cancelar";
    }
    void toolkitTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, cancel);
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Without Qt's own .qm file, translate() would return the English "Cancel" and the row
        // would fail for a reason outside the app, so it is skipped.
        if (!QFile::exists(folder + QStringLiteral("/qtbase_") + language + QStringLiteral(".qm")))
            QSKIP("Qt's translations are not installed");
        AppTranslations::instance().install(AppLocale(language));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
        AppTranslations::instance().install(AppLocale(QStringLiteral("en")));
        // Going back to English has to take Qt's translator out as well; one left installed would
        // still answer "Annuler".
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    void variantsOfTheCurrentLanguage()
    {
        // The casts test which concrete class of() returns. This first one relies on English being
        // installed before the test starts.
        QVERIFY(dynamic_cast<const AppLocalizationsEn *>(AppLocalizations::of().get()));
        AppTranslations::instance().install(AppLocale(QStringLiteral("es")));
        QVERIFY(dynamic_cast<const AppLocalizationsEs *>(AppLocalizations::of().get()));
        // The territory must not matter: French for "BE" still gives the French class.
        AppTranslations::instance().install(AppLocale(QStringLiteral("fr"), QStringLiteral("BE")));
        QVERIFY(dynamic_cast<const AppLocalizationsFr *>(AppLocalizations::of().get()));
        QCOMPARE(AppLocalizations::of()->locale().language(), QLocale::French);
    }

    // Covers three outcomes: a fixed text is translated whole, a known lead is translated while
    // the detail after it is kept ("Backend error: 503" keeps its 503), and anything else comes
    // back unchanged, including a lead with no detail.
    void shownErrorTexts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("french");
        QTest::addColumn<QString>("spanish");
        QTest::addRow("fixed text") << "Cannot reach server"
                                    << "Impossible de joindre le serveur"
                                    << "No se puede conectar con el servidor";
        QTest::addRow("a first load the viewer cancelled") << "Playlist loading cancelled"
                                                           << "Chargement de la playlist annulé"
                                                           << "Carga de la lista cancelada";
        QTest::addRow("lead with a status") << "Backend error: 503"
                                            << "Erreur du service OrvanelTV : 503"
                                            << "Error del servicio de OrvanelTV: 503";
        QTest::addRow("lead with a cause") << "Network error: Host unreachable"
                                           << "Erreur réseau : Host unreachable"
                                           << "Error de red: Host unreachable";
        QTest::addRow("a lead alone is not a known text") << "Server error: "
                                                          << "Server error: "
                                                          << "Server error: ";
        QTest::addRow("unknown text stays") << "Invalid credentials"
                                            << "Invalid credentials"
                                            << "Invalid credentials";
    }
    void shownErrorTexts()
    {
        QFETCH(QString, message);
        // In English the message comes back as it is, which again needs the row to start in
        // English.
        QCOMPARE(localizedErrorText(message), message);
        AppTranslations::instance().install(AppLocale(QStringLiteral("fr")));
        // QTEST compares with the value of the named data column, so the two expected texts need
        // no QFETCH.
        QTEST(localizedErrorText(message), "french");
        AppTranslations::instance().install(AppLocale(QStringLiteral("es")));
        QTEST(localizedErrorText(message), "spanish");
    }
};

// These tests use no windows, so a plain core application is enough, even for the dialog button
// texts.
QTEST_GUILESS_MAIN(AppTranslationsTest)
#include "tst_app_translations.moc"
