#pragma once

// QML and JavaScript runtime errors of the interface reach crash reporting: every warning the
// engine raises becomes a breadcrumb (category "qml"), and an uncaught JavaScript error also
// becomes a report (context "qml"), once per place and message, so a failing delegate does
// not send one report per row. Both pass the scrubbing hooks like everything else.

#include "core/utils/errors.h"

#include <QObject>
#include <QQmlError>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>

class QQmlEngine;

namespace orvanel {

// An uncaught error of the interface's JavaScript.
class QmlRuntimeError : public AppException {
public:
    using AppException::AppException;
};

// True for the text of an uncaught JavaScript error ("TypeError: ...", "Error: ...").
bool isUncaughtJavaScriptError(const QString &description);

class QmlErrorReporter : public QObject {
    Q_OBJECT

public:
    using Report = std::function<void(std::exception_ptr error, const QString &stackTrace, const QString &context)>;

    // `report` defaults to crash reporting's reportError.
    explicit QmlErrorReporter(QQmlEngine &engine, Report report = {}, QObject *parent = nullptr);

    void onWarnings(const QList<QQmlError> &warnings);

private:
    Report m_report;
    QSet<QString> m_reported;
};

} // namespace orvanel
