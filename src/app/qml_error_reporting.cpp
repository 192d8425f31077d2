/*
 * Turns warnings from the QML engine into breadcrumbs and, for uncaught JavaScript exceptions,
 * into error reports. Each warning leaves a breadcrumb, while a report goes out once per place and
 * message during the reporter's life. The breadcrumb is added first, so it precedes the report it
 * belongs to.
 */
#include "qml_error_reporting.h"

#include "core/observability/observability.h"
#include "core/utils/async.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QRegularExpression>

namespace orvanel {

namespace {
// Critical and fatal messages leave the switch and share the final return, which also covers a
// value outside the enum.
QString levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("debug");
    case QtInfoMsg:
        return QStringLiteral("info");
    case QtWarningMsg:
        return QStringLiteral("warning");
    case QtCriticalMsg:
    case QtFatalMsg:
        break;
    }
    return QStringLiteral("error");
}

// "qrc:/qt/qml/OrvanelTV/Main.qml:12:5": the QML side of the stack.
QString placeOf(const QQmlError &error)
{
    QString place = error.url().toString();
    if (error.line() > 0)
        place += QLatin1Char(':') + QString::number(error.line());
    if (error.column() > 0)
        place += QLatin1Char(':') + QString::number(error.column());
    return place;
}
} // namespace

// The match is anchored at the start: "TypeError: x is undefined" passes, while the same words
// later in a message, or "MyError: x", do not.
bool isUncaughtJavaScriptError(const QString &description)
{
    // The engine words an uncaught exception as its error type, a colon and the message.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:Uncaught )?(?:Error|TypeError|ReferenceError|RangeError|SyntaxError|URIError|EvalError)"
                       ": "));
    return pattern.match(description).hasMatch();
}

QmlErrorReporter::QmlErrorReporter(QQmlEngine &engine, Report report, QObject *parent)
    : QObject(parent), m_report(std::move(report))
{
    // Without a supplied callback, reports go to reportError, detached because the warnings slot
    // cannot wait for it.
    if (!m_report) {
        m_report = [](std::exception_ptr error, const QString &stackTrace, const QString &context) {
            runDetached(reportError(std::move(error), stackTrace, context), QStringLiteral("reportError"));
        };
    }
    connect(&engine, &QQmlEngine::warnings, this, &QmlErrorReporter::onWarnings);
}

void QmlErrorReporter::onWarnings(const QList<QQmlError> &warnings)
{
    for (const QQmlError &warning : warnings) {
        const QString place = placeOf(warning);
        const QString description = warning.description();
        Breadcrumb crumb;
        crumb.timestamp = QDateTime::currentDateTimeUtc();
        crumb.category = QStringLiteral("qml");
        crumb.level = levelOf(warning.messageType());
        crumb.message = description;
        crumb.data = QVariantMap {{QStringLiteral("location"), place}};
        addBreadcrumb(crumb);

        if (!isUncaughtJavaScriptError(description))
            continue;
        // A binding that fails on every evaluation repeats the same key, while the same message at
        // another place makes a new one.
        const QString key = place + QLatin1Char('\n') + description;
        if (m_reported.contains(key))
            continue;
        // Recorded before reporting, so the same error raised during the report is not sent twice.
        m_reported.insert(key);
        m_report(std::make_exception_ptr(QmlRuntimeError(description)), place, QStringLiteral("qml"));
    }
}

} // namespace orvanel
