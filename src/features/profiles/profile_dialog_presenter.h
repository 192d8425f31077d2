#pragma once

// The dialogs of the profile flows for one page: the page's QML shows the open editor or
// confirmation and answers through this object. One dialog of each kind at a time; when the
// page goes, a waiting flow gets "no".

#include "features/profiles/profile_editor_dialog_model.h"
#include "shared/profiles/profile_dialogs.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvanel {

// One awaited answer; the resumption is posted, never run inside the caller.
class DialogAnswer : public QObject {
    Q_OBJECT

public:
    bool isDone() const { return m_done; }
    bool value() const { return m_value; }
    void finish(bool value);

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    bool m_value = false;
};

class ProfileDialogPresenter : public QObject, public ProfileDialogs {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a profile page")
    Q_PROPERTY(orvanel::ProfileEditorDialogModel *editor READ editor NOTIFY editorChanged)
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmBody READ confirmBody NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY confirmChanged)
    Q_PROPERTY(bool confirmDestructive READ confirmDestructive NOTIFY confirmChanged)

public:
    explicit ProfileDialogPresenter(QObject *parent = nullptr) : QObject(parent) { }
    ~ProfileDialogPresenter() override;

    ProfileEditorDialogModel *editor() const { return m_editor; }
    bool confirmOpen() const { return m_confirm != nullptr; }
    QString confirmTitle() const { return m_request.title; }
    QString confirmBody() const { return m_request.body; }
    QString confirmLabel() const { return m_request.confirmLabel; }
    bool confirmDestructive() const { return m_request.destructive; }

    // Yes or no for the open confirmation (closing it without a button is no).
    Q_INVOKABLE void answerConfirm(bool yes);

    QCoro::Task<std::optional<ProfileEditorResult>> showProfileEditorDialog(
        std::optional<ViewerProfile> profile, std::optional<ViewerProfile> inheritSource) override;
    QCoro::Task<bool> showConfirmDialog(ProfileConfirmRequest request) override;

Q_SIGNALS:
    void editorChanged();
    void confirmChanged();

private:
    QPointer<ProfileEditorDialogModel> m_editor;
    std::shared_ptr<DialogAnswer> m_editorAnswer;
    std::shared_ptr<DialogAnswer> m_confirm;
    ProfileConfirmRequest m_request;
};

} // namespace orvanel
