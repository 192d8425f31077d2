/*
 * Supplies the QML dialogs for sending a title to a TV. The sendToTv here builds a QmlSendToTvUi
 * and passes it, with the providers taken from the scope, to the overload that takes a UI object.
 * Each question goes through askInQml, which creates one popup, waits for its PopupChoice and
 * returns plain text; the calling method turns that text into a target or a yes or no.
 */
#include "send_to_tv_dialogs.h"

#include "core/cast/remote_play.h"
#include "core/utils/signal_wait.h"
#include "shared/utils/popup_choice.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantMap>

namespace orvanel {

namespace {

// Opens `type` of this module over the context's window with `properties` and a choice, and
// waits for the answer: the chosen text, empty when dismissed or when the window went.
QCoro::Task<QString> askInQml(QPointer<QQuickItem> context, QByteArray type, QVariantMap properties)
{
    if (!context || !context->window())
        co_return QString();
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        co_return QString();
    QQmlComponent component(engine);
    component.setData(QByteArray("import Orvanel.Shared\n") + type + " { }\n", QUrl());
    auto *choice = new PopupChoice;
    // Set as initial properties, so the popup's bindings see the choice and the parent from the
    // start. The parent is the window's content item, not the context item, so the popup is laid
    // over the whole window.
    properties.insert(QStringLiteral("choice"), QVariant::fromValue<QObject *>(choice));
    properties.insert(QStringLiteral("parent"), QVariant::fromValue<QObject *>(context->window()->contentItem()));
    QObject *dialog = component.createWithInitialProperties(properties, qmlContext(context));
    if (!dialog) {
        qWarning().noquote() << component.errorString();
        delete choice;
        co_return QString();
    }
    // Ownership passes to the dialog only once it exists; before that the failure branch deletes
    // the choice.
    choice->setParent(dialog);
    // Shared with the slot, which lives as long as the choice and can outlast this coroutine's
    // frame. The slot is connected ahead of the wait so that the text is stored before the
    // coroutine resumes.
    auto answer = std::make_shared<QString>();
    QObject::connect(choice, &PopupChoice::done, choice, [answer](const QString &a) { *answer = a; });
    QMetaObject::invokeMethod(dialog, "open");
    QPointer<QObject> guard(dialog);
    SignalWait done = nextSignal(choice, &PopupChoice::done);
    co_await done;
    if (guard)
        guard->deleteLater();
    co_return *answer;
}

// Built outside the coroutines: g++ 12 rejects string literals in braced lists inside them.
QVariantMap targetSheetProperties(const QList<RemoteTarget> &targets)
{
    // Rows keep the order of the targets and carry only names, since pickTarget maps the answer
    // back by position.
    QVariantList rows;
    for (const RemoteTarget &t : targets)
        rows.append(QVariantMap {{QStringLiteral("name"), t.name}});
    return {{QStringLiteral("heading"), send_to_tv_text::pickerHeading()}, {QStringLiteral("targets"), rows}};
}

QVariantMap confirmProperties(const RemoteTarget &target)
{
    return {{QStringLiteral("title"), send_to_tv_text::confirmTitle()},
        {QStringLiteral("body"), send_to_tv_text::confirmBody(target.name)},
        {QStringLiteral("cancelLabel"), send_to_tv_text::cancel()},
        {QStringLiteral("acceptLabel"), send_to_tv_text::send()}};
}

QVariantMap helpProperties(RemoteTargetsStatus status)
{
    // No cancelLabel is given, unlike in confirmProperties: there is nothing to decide.
    return {{QStringLiteral("title"), send_to_tv_text::helpTitle(status)},
        {QStringLiteral("body"), send_to_tv_text::helpBody(status)},
        {QStringLiteral("acceptLabel"), send_to_tv_text::gotIt()}};
}

class QmlSendToTvUi final : public SendToTvUi {
public:
    QmlSendToTvUi(QPointer<QQuickItem> context, SendToTvSnack snack)
        : m_context(std::move(context)), m_snack(std::move(snack))
    {
    }

    bool mounted() const override { return m_context && m_context->window(); }

    QCoro::Task<std::optional<RemoteTarget>> pickTarget(QList<RemoteTarget> targets) override
    {
        const QString answer
            = co_await askInQml(m_context, QByteArrayLiteral("SendToTvTargetSheet"), targetSheetProperties(targets));
        bool ok = false;
        // The sheet answers with a row number as text: "1" means the second target. A dismissed
        // sheet gives "", which fails to parse and yields nullopt, as does a number outside the
        // list.
        const int index = answer.toInt(&ok);
        if (!ok || index < 0 || index >= targets.size())
            co_return std::nullopt;
        co_return targets.at(index);
    }

    QCoro::Task<bool> confirmSend(RemoteTarget target) override
    {
        const QString answer
            = co_await askInQml(m_context, QByteArrayLiteral("SendToTvDialog"), confirmProperties(target));
        // Only the exact text "accept" sends; dismissing the dialog gives an empty answer and
        // counts as no.
        co_return answer == u"accept";
    }

    QCoro::Task<> showNoTargetHelp(RemoteTargetsStatus status) override
    {
        co_await askInQml(m_context, QByteArrayLiteral("SendToTvDialog"), helpProperties(status));
    }

    void showSnack(const QString &text) override
    {
        if (m_snack)
            m_snack(QPointer<QObject>(m_context.data()), text);
    }

private:
    QPointer<QQuickItem> m_context;
    SendToTvSnack m_snack;
};

} // namespace

QCoro::Task<bool> sendToTv(
    QPointer<QQuickItem> context, Scope &appScope, QString location, QString title, SendToTvSnack snack)
{
    // Lives in this coroutine's frame while the inner call uses it by reference. Awaiting that
    // call, rather than returning its task directly, keeps the object alive until the flow ends.
    QmlSendToTvUi ui(context, std::move(snack));
    co_return co_await sendToTv(ui, *remoteTargetsProvider(appScope), *activeRemoteProfileIdProvider(appScope),
        remotePlayBackend(appScope), std::move(location), std::move(title));
}

} // namespace orvanel
