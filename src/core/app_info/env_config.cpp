/*
 * Reads KEY=VALUE text into a map and answers lookups from it. The file is chosen first, then
 * parsed line by line, and a lookup tells an absent key from one set to empty text. A file that is
 * missing or cannot be opened gives an empty configuration, not an error.
 */
#include "core/app_info/env_config.h"

#include <QFile>
#include <QList>
#include <QLoggingCategory>

namespace orvanel {

namespace {
Q_LOGGING_CATEGORY(lcEnv, "orvanel.env")

QString unquote(const QString &value)
{
    // The length check keeps a lone quote character from counting as both ends of a pair.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}
} // namespace

EnvConfig EnvConfig::parse(const QByteArray &text)
{
    // A key given twice keeps its last value, since insert replaces the earlier one.
    QMap<QString, QString> values;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &raw : lines) {
        QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        // Only the first '=' separates, so "A=b=c" stores "b=c" under "A"; a line that starts with
        // '=' has no key and is skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty() || key.contains(u' '))
            continue;
        // Values keep their inner blanks; callers decide whether they trim.
        values.insert(key, unquote(line.mid(eq + 1).trimmed()));
    }
    return EnvConfig(std::move(values));
}

EnvConfig EnvConfig::load()
{
    const QString overridePath = qEnvironmentVariable("ORVANEL_ENV_FILE");
    const QString path = overridePath.isEmpty() ? QStringLiteral(":/env/.env") : overridePath;
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        // The path may name a deployment folder; the file's contents are secrets and never logged.
        qCWarning(lcEnv) << "[ENV] configuration file could not be read";
        return {};
    }
    return parse(file.readAll());
}

std::optional<QString> EnvConfig::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace orvanel
