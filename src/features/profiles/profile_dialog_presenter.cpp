/*
 * Turns a page's dialogs into coroutines that a profile flow can await. A show method publishes
 * the open dialog through the properties, then waits on a shared `DialogAnswer`, which the page's
 * reply or the presenter's destructor finishes. The first answer counts, and the waiting flow
 * resumes from the event loop.
 */
#include "profile_dialog_presenter.h"

#include "core/utils/signal_wait.h"

#include <QTimer>

namespace orvanel {

void DialogAnswer::finish(bool value)
{
    if (m_done)
        return;
    // Value and flag are set at once, but the signal is posted, so the waiter runs after the
    // caller has returned.
    m_done = true;
    m_value = value;
    QTimer::singleShot(0, this, [this] { Q_EMIT finished(); });
}

namespace {

// `finish` always posts the signal, so an answer given before the wait is not missed. The
// application's close ends the wait with OperationCancelled: the dialog is never answered then.
QCoro::Task<> waitFor(std::shared_ptr<DialogAnswer> answer)
{
    SignalWait finished = nextSignal(answer.get(), &DialogAnswer::finished);
    co_await finished;
}

} // namespace

ProfileDialogPresenter::~ProfileDialogPresenter()
{
    // The waiting coroutine shares ownership of its answer, so the posted signal still reaches it
    // after the presenter is gone.
    if (m_editorAnswer)
        m_editorAnswer->finish(false);
    if (m_confirm)
        m_confirm->finish(false);
}

void ProfileDialogPresenter::answerConfirm(bool yes)
{
    if (!m_confirm)
        return;
    // Taken out of the member first, so `confirmOpen` already reads false when `confirmChanged` is
    // sent and a second click finds nothing to answer.
    std::shared_ptr<DialogAnswer> answer = std::move(m_confirm);
    m_confirm.reset();
    answer->finish(yes);
    Q_EMIT confirmChanged();
}

QCoro::Task<std::optional<ProfileEditorResult>> ProfileDialogPresenter::showProfileEditorDialog(
    std::optional<ViewerProfile> profile, std::optional<ViewerProfile> inheritSource)
{
    if (m_editor)
        co_return std::nullopt;
    QPointer<ProfileDialogPresenter> self(this);
    auto answer = std::make_shared<DialogAnswer>();
    auto *editor = new ProfileEditorDialogModel(std::move(profile), std::move(inheritSource), this);
    connect(editor, &ProfileEditorDialogModel::closed, answer.get(),
        [answer = answer.get(), editor] { answer->finish(editor->result().has_value()); });
    m_editor = editor;
    m_editorAnswer = answer;
    Q_EMIT editorChanged();

    co_await waitFor(answer);
    // The editor is a child of the presenter and dies with it, so neither may be touched here once
    // `self` is null.
    if (!self)
        co_return std::nullopt;
    std::optional<ProfileEditorResult> result = editor->result();
    m_editor = nullptr;
    m_editorAnswer.reset();
    Q_EMIT editorChanged();
    editor->deleteLater();
    co_return result;
}

QCoro::Task<bool> ProfileDialogPresenter::showConfirmDialog(ProfileConfirmRequest request)
{
    if (m_confirm)
        co_return false;
    auto answer = std::make_shared<DialogAnswer>();
    m_request = std::move(request);
    m_confirm = answer;
    Q_EMIT confirmChanged();
    co_await waitFor(answer);
    // Reads only the local answer, so this needs no check that the presenter still lives.
    co_return answer->value();
}

} // namespace orvanel
