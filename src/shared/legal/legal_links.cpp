/*
 * Joins the account service's base address with a document path, then attaches the language as a
 * query when it is one of the supported three.
 */
#include "shared/legal/legal_links.h"

#include "core/backend/backend_providers.h"

#include <QUrlQuery>

namespace orvanel {

QUrl LegalLinks::document(const QString &path, const QString &languageCode) const
{
    // One trailing slash is dropped, because the paths bring their own: "base/" and "/terms" give
    // "base/terms".
    QString base = m_baseUrl;
    if (base.endsWith(u'/'))
        base.chop(1);
    QUrl url(base + path);
    if (languageCode == u"fr" || languageCode == u"en" || languageCode == u"es") {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("lang"), languageCode);
        url.setQuery(query);
    }
    return url;
}

LegalLinks legalLinksProvider(Scope &scope)
{
    return LegalLinks(orvanelBackendBaseUrlProvider(scope));
}

} // namespace orvanel
