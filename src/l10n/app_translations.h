#pragma once

// Makes one app language current for the whole process: the localisation that
// AppLocalizations::of() answers, the default QLocale (dates and numbers), the compiled
// French or Spanish texts of the app, and Qt's own texts in that language where the system
// ships them, over the English plural forms of count texts. QML engines follow through
// retranslate() on languageChanged().

#include "l10n/app_localizations.h"

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

class QCoreApplication;
class QTranslator;

namespace orvanel {

class AppTranslations : public QObject {
    Q_OBJECT

public:
    // The process's instance; never destroyed, so late readers of the texts stay safe.
    // install() belongs to the UI thread; current() may be read from any thread.
    static AppTranslations &instance();
    ~AppTranslations() override;

    // Installs the language of `locale` (English for any unsupported one); answers whether
    // the language changed. Emits languageChanged() after the texts are in place.
    bool install(const AppLocale &locale);
    std::shared_ptr<const AppLocalizations> current() const;

    // The compiled texts of a language embedded in the binary; empty for English, whose
    // texts are the sources themselves.
    static QString translationFile(const QString &languageCode);
    // English's compiled file: only the plural forms of count texts (tr() with a count).
    static QString englishPluralsFile() { return QStringLiteral(":/i18n/orvaneltv_en.qm"); }

Q_SIGNALS:
    void languageChanged();

private:
    AppTranslations();
    void removeTranslators();
    void installEnglishPlurals();

    mutable std::mutex m_currentLock;
    std::shared_ptr<const AppLocalizations> m_current;
    std::unique_ptr<QTranslator> m_appTexts;
    std::unique_ptr<QTranslator> m_qtTexts;
    // Installed once, before any language's texts, so these answer only what the installed
    // language does not.
    std::unique_ptr<QTranslator> m_englishPlurals;
    const QCoreApplication *m_englishPluralsApp = nullptr;
};

} // namespace orvanel
