#pragma once

// The profile flows' host in the application: the calling page (gone once destroyed), the
// router, the application-wide snack host and the application scope.

#include "shared/profiles/profile_flow_host.h"

#include <QPointer>

#include <functional>

namespace orvanel {

class AppRouter;

class AppProfileFlowHost final : public ProfileFlowHost {
public:
    using LanguageSource = std::function<QString()>;

    // `dialogs` belongs to the page (none: every dialog answers no).
    AppProfileFlowHost(
        QObject *page, AppRouter *router, Scope &scope, LanguageSource language, ProfileDialogs *dialogs = nullptr);

    bool isMounted() const override { return !m_page.isNull(); }
    Scope &scope() override { return *m_scope; }
    QString language() const override { return m_language ? m_language() : QStringLiteral("en"); }
    void go(const QString &location) override;
    void push(const QString &location) override;
    AppSnackHost *snackHost() override;
    ProfileDialogs *dialogs() override { return m_page ? m_dialogs : nullptr; }
    QQuickItem *contextItem() override;

private:
    QPointer<QObject> m_page;
    QPointer<AppRouter> m_router;
    Scope *m_scope;
    LanguageSource m_language;
    ProfileDialogs *m_dialogs;
};

} // namespace orvanel
