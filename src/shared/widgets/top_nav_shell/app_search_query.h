#pragma once

// The application-wide search text as QML reads it: `text` as handed on by the top bar's
// search control, and `catalogText`, the text the catalog screens filter by (260 ms after the
// last change, an emptied text at once). Empty until the application installs its scope.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

class AppSearchQueryNotifier;
class DebouncedCatalogSearchQueryNotifier;
class Scope;

class AppSearchQuery : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString catalogText READ catalogText NOTIFY catalogTextChanged)

public:
    static AppSearchQuery &instance();
    static AppSearchQuery *create(QQmlEngine *, QJSEngine *);

    // Follows the scope's search providers from now on.
    void install(Scope &scope);

    QString text() const;
    QString catalogText() const;
    // Stores `text` as the app-wide text (only when it differs).
    Q_INVOKABLE void set(const QString &text);
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void textChanged();
    void catalogTextChanged();

private:
    explicit AppSearchQuery(QObject *parent = nullptr) : QObject(parent) { }

    QPointer<AppSearchQueryNotifier> m_query;
    QPointer<DebouncedCatalogSearchQueryNotifier> m_catalog;
    QMetaObject::Connection m_queryConnection;
    QMetaObject::Connection m_catalogConnection;
};

} // namespace orvanel
