#pragma once

// Hands the keyboard from the top bar's search field to the channel view: Down or Page Down
// typed in the field (which has no use for them) move the focus to `target`, so the keys do not
// stay in the field once the viewer has typed. It watches the window's key presses while it is
// enabled and shown.

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class SearchFieldHandOff : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit SearchFieldHandOff(QQuickItem *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

    // The object name of the field it takes the keys from.
    static inline const QString kSearchFieldName = QStringLiteral("searchField");

Q_SIGNALS:
    void targetChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QQuickWindow *window);

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
};

} // namespace orvanel
