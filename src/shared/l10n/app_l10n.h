#pragma once

// The current localisation as QML sees it. qsTr texts follow a language change through the
// engine's retranslate(); a binding that shows a text made in C++ must use `localeName` so it
// is evaluated again too, e.g. by passing it on: `text: page.titleIn(AppL10n.localeName)`.
// (A bare read whose value goes unused is dropped by the QML compiler.)

#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

class AppL10n : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "en", "fr" or "es".
    Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged)
    Q_PROPERTY(QLocale locale READ locale NOTIFY languageChanged)

public:
    static AppL10n &instance();
    static AppL10n *create(QQmlEngine *, QJSEngine *);

    QString localeName() const;
    QLocale locale() const;

    // Makes `engine` follow the app language: its UI language is set and its translated
    // bindings are evaluated again each time the language changes.
    static void followAppLanguage(QQmlEngine &engine);

Q_SIGNALS:
    void languageChanged();

private:
    explicit AppL10n(QObject *parent = nullptr);
};

} // namespace orvanel
