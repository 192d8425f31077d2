#pragma once

// The session preparation page: warms the home page's data for the open profile behind a
// stepped bar, then confirms the profile session and opens home; when the warming fails it
// offers to continue anyway. Steps never move back and are drawn at least one frame plus
// 220 ms apart; a quick preparation keeps the page up for a moment so it does not flash.

#include "core/utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// What the page reads: the application scope and the navigation (the router's `go`).
class SessionPreparingServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")

public:
    using Navigate = std::function<void(const QString &location)>;

    SessionPreparingServices(Scope &scope, Navigate navigate, QObject *parent = nullptr);
    Scope &scope() const { return *m_scope; }
    void go(const QString &location) const { m_navigate(location); }

private:
    Scope *m_scope;
    Navigate m_navigate;
};

// The page's texts in one language ("fr", "es", English for any other).
struct SessionPreparingTexts {
    QString title;
    QString failure;
    QString continueAnyway;
};
SessionPreparingTexts sessionPreparingTexts(const QString &language);
QString sessionPreparingCaption(const QString &language, int step, int total);
// The label of the step under way: by completed steps (0..3), or the one-step label.
QString sessionPreparingStepLabel(const QString &language, int completedSteps, int displayTotal);

class SessionPreparingModel : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::SessionPreparingServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(int completedSteps READ completedSteps NOTIFY progressChanged)
    Q_PROPERTY(int displayTotal READ displayTotal NOTIFY progressChanged)
    Q_PROPERTY(int currentStep READ currentStep NOTIFY progressChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY textsChanged)
    Q_PROPERTY(QString stepLabel READ stepLabel NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title NOTIFY languageChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY languageChanged)
    Q_PROPERTY(QString continueLabel READ continueLabel NOTIFY languageChanged)

public:
    static constexpr Millis kStepPause {220};
    static constexpr Millis kOneStepPause {120};
    static constexpr Millis kLastStepPause {140};
    static constexpr Millis kQuickRun {500};
    static constexpr Millis kMinVisible {900};
    static constexpr int kSteps = 4;

    explicit SessionPreparingModel(QQuickItem *parent = nullptr);
    ~SessionPreparingModel() override;

    SessionPreparingServices *services() const { return m_services; }
    void setServices(SessionPreparingServices *services);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    // Tests drive time and frames by hand.
    void setClock(Clock *clock) { m_clock = clock; }
    void setFrameClock(FrameClock *clock) { m_frameClock = clock; }

    int completedSteps() const { return m_completedSteps; }
    int displayTotal() const { return m_displayTotal; }
    int currentStep() const;
    bool failed() const { return m_failed; }
    bool bootstrapStarted() const { return m_bootstrapStarted; }
    QString caption() const;
    QString stepLabel() const;
    QString title() const { return sessionPreparingTexts(m_language).title; }
    QString failureText() const { return sessionPreparingTexts(m_language).failure; }
    QString continueLabel() const { return sessionPreparingTexts(m_language).continueAnyway; }

    // Registers the start for after the next frame (done once when the page is created).
    Q_INVOKABLE void initState();
    // Confirms the profile session and goes home ("Continue anyway" too).
    Q_INVOKABLE void openHome();

Q_SIGNALS:
    void servicesChanged();
    void languageChanged();
    void progressChanged();
    void failedChanged();
    void textsChanged();

protected:
    void componentComplete() override;

private:
    void onFirstFrame();
    QCoro::Task<> _runBootstrap();
    // Raises the target; the queued step task draws the steps up to it.
    void _animateProgressTo(int target, std::optional<int> displayTotal = std::nullopt);
    void _setProgress(int completed, int total);
    QCoro::Task<> _ensureMinVisible(std::int64_t startedMs);
    QCoro::Task<> _drainProgressChain();
    // Completes once every queued step task has run.
    QCoro::Task<> _progressChain();

    Clock &clock() const;
    FrameClock &frameClock() const;

    QPointer<SessionPreparingServices> m_services;
    QString m_language = QStringLiteral("en");
    Clock *m_clock = nullptr;
    FrameClock *m_frameClock = nullptr;

    int m_completedSteps = 0;
    int m_targetSteps = 0;
    int m_displayTotal = kSteps;
    bool m_failed = false;
    bool m_bootstrapStarted = false;

    std::deque<std::optional<int>> m_chainTasks;
    bool m_chainRunning = false;
};

} // namespace orvanel
