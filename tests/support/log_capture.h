/*
 * Takes the place of Qt's message handler and keeps the text of messages in the named categories
 * until destruction puts the earlier handler back. Qt accepts only a plain function as handler, so
 * the static one reaches the live object through a shared pointer. Messages can come from several
 * threads, so a mutex guards the stored lines.
 */
#pragma once

// Collects the log lines of some categories (debug ones included) while alive.

#include <QByteArray>
#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <utility>

namespace orvanel::testing {

class LogCapture {
public:
    explicit LogCapture(QList<QByteArray> categories) : m_categories(std::move(categories))
    {
        QStringList rules;
        for (const auto &category : m_categories)
            rules.append(QString::fromLatin1(category) + QStringLiteral(".debug=true"));
        QLoggingCategory::setFilterRules(rules.join(u'\n'));
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return m_lines;
    }
    int count(const QString &part) const
    {
        int n = 0;
        // Works on the copy from lines(), which takes the non-recursive mutex itself, so don't
        // lock here; a line holding the part twice counts once.
        for (const auto &line : lines())
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    void clear()
    {
        QMutexLocker lock(&s_mutex);
        m_lines.clear();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        QMutexLocker lock(&s_mutex);
        // Category names must match exactly; other messages are dropped, not passed on to
        // m_previous.
        if (s_current && context.category && s_current->m_categories.contains(QByteArray(context.category)))
            s_current->m_lines.append(message);
    }

    static inline QMutex s_mutex;
    static inline LogCapture *s_current = nullptr;
    QList<QByteArray> m_categories;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace orvanel::testing
