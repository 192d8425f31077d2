#include "core/observability/telemetry_scrubber.h"

#include "core/utils/text.h"

#include <QRegularExpression>

#include <array>

namespace orvanel {

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// Applied in this order; each replaces every match. A masked value is always "***".
const std::array<Rule, 7> &rules()
{
    static const QString space = ecmaSpace();
    static const std::array<Rule, 7> table {{
        // User info in an address (scheme://user:password@host): the scheme and '@' stay.
        {caseless(QStringLiteral("([a-z][a-z0-9+.\\-]*://)[^/?#@%1]+@").arg(kEcmaSpaceClass)),
            QStringLiteral("\\1***@")},
        // Secret query parameters: the name and '=' stay.
        {caseless(QStringLiteral("(^|[?&])((?:username|password|api_key|apikey|token|access_token|refresh_token)=)"
                                 "[^&%1\"']*")
                      .arg(kEcmaSpaceClass)),
            QStringLiteral("\\1\\2***")},
        // Provider stream paths: /<kind>/<user>/<password>/<id>.
        {caseless(QStringLiteral("(/(?:live|movie|series)/)[^/?%1]+/[^/?%1]+(/\\d+)").arg(kEcmaSpaceClass)),
            QStringLiteral("\\1***/***\\2")},
        // Bare stream URLs: http://host/<user>/<password>/<id>.<media extension>.
        {caseless(QStringLiteral("(https?://[^/%1]+/)[^/?%1]+/[^/?%1]+(/\\d+\\.(?:ts|m3u8|mp4|mkv|avi))")
                      .arg(kEcmaSpaceClass)),
            QStringLiteral("\\1***/***\\2")},
        // M3U stream URLs often end in a bare numeric id (or another extension): the two
        // segments before it are the user name and the password as well.
        {caseless(QStringLiteral("(https?://[^/%1]+/)[^/?%1]+/[^/?%1]+(/\\d+(?:\\.[A-Za-z0-9]{1,8})?)"
                                 "(?![^?#\"'%1])")
                      .arg(kEcmaSpaceClass)),
            QStringLiteral("\\1***/***\\2")},
        // Bearer tokens: the word and the blank stay.
        {caseless(QStringLiteral("(Bearer%1+)[A-Za-z0-9\\-._~+/]+=*").arg(space)), QStringLiteral("\\1***")},
        // Secret JSON fields. An escaped quote inside the value does not end it, or the
        // rest of the secret would be sent.
        {caseless(QStringLiteral("(\"(?:password|access_token|refresh_token|tmdbApiKey|tmdb_api_key|xtream_password|"
                                 "client_secret)\"%1*:%1*\")(?:[^\"\\\\]|\\\\.)*")
                      .arg(space)),
            QStringLiteral("\\1***")},
    }};
    return table;
}

QVariantMap scrubData(const QVariantMap &data)
{
    QVariantMap out = data;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            it.value() = scrubSensitiveText(it.value().toString());
    }
    return out;
}

} // namespace

QString scrubSensitiveText(const QString &text)
{
    if (text.isEmpty())
        return text;
    // PCRE2 matches nothing in a text holding an unpaired surrogate, which would then pass
    // unscrubbed: such code units become '?' first (what QString::toUtf8 writes for them).
    QString out = text.isValidUtf16() ? text : QString::fromUtf8(text.toUtf8());
    for (const Rule &rule : rules())
        out.replace(rule.pattern, rule.replacement);
    return out;
}

std::optional<QString> scrubSensitiveText(const std::optional<QString> &text)
{
    if (!text)
        return text;
    return scrubSensitiveText(*text);
}

std::optional<StringMap> scrubStringMap(const std::optional<StringMap> &map)
{
    if (!map || map->isEmpty())
        return map;
    StringMap out = *map;
    for (auto it = out.begin(); it != out.end(); ++it)
        it.value() = scrubSensitiveText(it.value());
    return out;
}

Breadcrumb scrubBreadcrumb(const Breadcrumb &breadcrumb)
{
    Breadcrumb out = breadcrumb;
    out.message = scrubSensitiveText(breadcrumb.message);
    if (breadcrumb.data && !breadcrumb.data->isEmpty())
        out.data = scrubData(*breadcrumb.data);
    return out;
}

CrashEvent scrubEvent(const CrashEvent &event)
{
    CrashEvent out = event;
    if (out.exceptions) {
        for (CrashException &exception : *out.exceptions)
            exception.value = scrubSensitiveText(exception.value);
    }
    if (out.breadcrumbs) {
        for (Breadcrumb &breadcrumb : *out.breadcrumbs)
            breadcrumb = scrubBreadcrumb(breadcrumb);
    }
    if (out.request) {
        out.request->url = scrubSensitiveText(out.request->url);
        out.request->queryString = scrubSensitiveText(out.request->queryString);
        out.request->headers = scrubStringMap(out.request->headers);
    }
    out.tags = scrubStringMap(out.tags);
    return out;
}

} // namespace orvanel
