/*
 * Switches the process to one language, and separately translates single texts into a language
 * passed in. install() picks the localisation, swaps the QTranslator objects registered with the
 * application, publishes the localisation under m_currentLock and then signals, so a slot finds
 * texts and localisation already replaced. translateIn() stays apart from that state and keeps its
 * own translators, which are not installed in the application.
 */
#include "l10n/app_translations.h"
#include "l10n/translate_in.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

#include <map>

Q_LOGGING_CATEGORY(lcL10n, "orvanel.l10n", QtInfoMsg)

namespace orvanel {

AppTranslations &AppTranslations::instance()
{
    static AppTranslations *translations = new AppTranslations;
    return *translations;
}

AppTranslations::AppTranslations() : m_current(std::make_shared<AppLocalizationsEn>()) { }

AppTranslations::~AppTranslations()
{
    removeTranslators();
}

std::shared_ptr<const AppLocalizations> AppTranslations::current() const
{
    const std::lock_guard lock(m_currentLock);
    return m_current;
}

QString AppTranslations::translationFile(const QString &languageCode)
{
    if (languageCode == u"en")
        return {};
    return QStringLiteral(":/i18n/orvaneltv_%1.qm").arg(languageCode);
}

void AppTranslations::removeTranslators()
{
    for (auto *translator : {m_appTexts.get(), m_qtTexts.get()}) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
    }
    m_appTexts.reset();
    m_qtTexts.reset();
}

// Remembers the application it served, so repeated calls do nothing while a different
// QCoreApplication gets its own translator. Without an application, or after a failed load,
// nothing is remembered and the next install() tries again.
void AppTranslations::installEnglishPlurals()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || app == m_englishPluralsApp)
        return;
    auto texts = std::make_unique<QTranslator>();
    if (texts->load(englishPluralsFile()) && QCoreApplication::installTranslator(texts.get())) {
        m_englishPlurals = std::move(texts);
        m_englishPluralsApp = app;
    } else {
        qCWarning(lcL10n).noquote() << "[L10n] The English plural forms could not be loaded";
    }
}

bool AppTranslations::install(const AppLocale &locale)
{
    installEnglishPlurals();
    const AppLocalizationsDelegate delegate;
    const auto next = delegate.isSupported(locale) ? delegate.load(locale) : std::make_shared<AppLocalizationsEn>();
    // Done before the early return, so the default QLocale is set even when the language stays the
    // same.
    QLocale::setDefault(next->locale());
    // A language whose texts failed to load leaves m_appTexts null, so asking for French again
    // retries the file instead of stopping here. English has no such texts and needs the second
    // test.
    if (next->localeName() == current()->localeName() && (m_appTexts || next->localeName() == u"en"))
        return false;

    removeTranslators();
    const QString file = translationFile(next->localeName());
    if (!file.isEmpty()) {
        auto texts = std::make_unique<QTranslator>();
        if (texts->load(file) && QCoreApplication::installTranslator(texts.get()))
            m_appTexts = std::move(texts);
        else
            qCWarning(lcL10n).noquote() << "[L10n] The texts of" << next->localeName() << "could not be loaded";
        // Qt's own texts (standard dialog buttons), when the system has them installed.
        auto qtTexts = std::make_unique<QTranslator>();
        if (qtTexts->load(QLocale(next->localeName()), QStringLiteral("qt"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))
            && QCoreApplication::installTranslator(qtTexts.get()))
            m_qtTexts = std::move(qtTexts);
    }
    {
        // The lock covers just the swap: a slot of languageChanged() that calls current() would
        // deadlock on this non-recursive mutex if it were still held.
        const std::lock_guard lock(m_currentLock);
        m_current = next;
    }
    Q_EMIT languageChanged();
    return true;
}

QString translateIn(const QString &language, const char *context, const char *sourceText, int n)
{
    // "fr_FR" is cut to "fr"; "de" with n = 3 becomes "en", and without a count it uses no file at
    // all.
    QString code = language.left(2);
    if (code != u"fr" && code != u"es") {
        // English has a file only for its plural forms.
        if (n < 0)
            code.clear();
        else
            code = QStringLiteral("en");
    }
    QString text;
    if (!code.isEmpty()) {
        // One loaded set of texts per language for the run; it is small and read-only.
        static std::mutex lock;
        static std::map<QString, std::unique_ptr<QTranslator>> loaded;
        const std::lock_guard guard(lock);
        auto it = loaded.find(code);
        if (it == loaded.end()) {
            auto translator = std::make_unique<QTranslator>();
            const QString file
                = code == u"en" ? AppTranslations::englishPluralsFile() : AppTranslations::translationFile(code);
            // A translator that failed to load is kept as well, so the file is tried once per
            // language and later calls fall through to the source text.
            if (!translator->load(file))
                qCWarning(lcL10n).noquote() << "[L10n] The texts of" << code << "could not be loaded";
            it = loaded.emplace(code, std::move(translator)).first;
        }
        text = it->second->translate(context, sourceText, nullptr, n);
    }
    if (text.isEmpty())
        text = QString::fromUtf8(sourceText);
    // QTranslator::translate() picks the plural form but leaves %n in it, so the number is put in
    // here: "%n films" with 3 gives "3 films".
    if (n >= 0)
        text.replace(QLatin1String("%n"), QString::number(n));
    return text;
}

} // namespace orvanel
