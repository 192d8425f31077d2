#pragma once

// The addresses of the terms and privacy documents, under the account service's base address.

#include <QString>
#include <QUrl>

namespace orvanel {

class Scope;

class LegalLinks {
public:
    explicit LegalLinks(QString baseUrl) : m_baseUrl(std::move(baseUrl)) { }

    // `lang` is added only for "fr", "en" and "es"; it replaces any query of the base address.
    QUrl terms(const QString &languageCode) const { return document(QStringLiteral("/terms"), languageCode); }
    QUrl privacy(const QString &languageCode) const { return document(QStringLiteral("/privacy"), languageCode); }
    const QString &baseUrl() const { return m_baseUrl; }

private:
    QUrl document(const QString &path, const QString &languageCode) const;

    QString m_baseUrl;
};

// Built from the account service's base address of the scope.
LegalLinks legalLinksProvider(Scope &scope);

} // namespace orvanel
