#pragma once

// The keyboard focus helpers screens wrap their grids, pills and dialogs in. They carry the
// remote-control navigation of the TV layout; on the desktop layout, the only one this system
// runs, they are transparent (no registration, no key handling), so focus follows the
// toolkit's ordinary traversal. The predicates work on every layout.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

namespace orvanel {

// Nothing holds the focus, or the focus sits on a focus scope rather than on a control.
bool tvFocusIsOrphan(const QQuickWindow *window);
bool tvLogicalKeyIsLeft(int key);
bool tvLogicalKeyIsRight(int key);
bool tvLogicalKeyIsUp(int key);
bool tvLogicalKeyIsDown(int key);
bool tvLogicalKeyIsVertical(int key);

// One cell of a focus grid. On the desktop it registers nowhere and publishes no node.
class TvGridFocusItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)

public:
    explicit TvGridFocusItem(QQuickItem *parent = nullptr) : QQuickItem(parent) { }

    int index() const { return m_index; }
    void setIndex(int index);
    // The focus node the nearest cell publishes to `item`: none on the desktop.
    static QQuickItem *focusNodeOf(const QQuickItem *item);

Q_SIGNALS:
    void indexChanged();

private:
    int m_index = 0;
};

// Publishes the category pills' focus node to the items below it. Dependants are told only
// when the node really changes.
class CatalogPillsFocusScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *focusNode READ focusNode WRITE setFocusNode NOTIFY focusNodeChanged)

public:
    explicit CatalogPillsFocusScope(QQuickItem *parent = nullptr) : QQuickItem(parent) { }

    QQuickItem *focusNode() const { return m_focusNode; }
    void setFocusNode(QQuickItem *node);
    // The nearest scope holding `item`, or null.
    static CatalogPillsFocusScope *nearest(const QQuickItem *item);
    // Its node, or null.
    static QQuickItem *maybeOf(const QQuickItem *item);

Q_SIGNALS:
    void focusNodeChanged();

private:
    QPointer<QQuickItem> m_focusNode;
};

// One pill of a catalog screen's pill row.
class CatalogPillEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label MEMBER m_label NOTIFY changed)
    Q_PROPERTY(QString svgIcon MEMBER m_svgIcon NOTIFY changed)
    Q_PROPERTY(bool selected MEMBER m_selected NOTIFY changed)
    // Handed to the pill's row flags (TV layout only).
    Q_PROPERTY(bool firstOfRow MEMBER m_firstOfRow NOTIFY changed)

public:
    explicit CatalogPillEntry(QObject *parent = nullptr) : QObject(parent) { }

Q_SIGNALS:
    void changed();
    void tapped();

private:
    QString m_label;
    QString m_svgIcon;
    bool m_selected = false;
    bool m_firstOfRow = false;
};

// The predicates and the TV-only functions for QML.
class TvFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TvFocus(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE bool isOrphan(QQuickWindow *window) const { return tvFocusIsOrphan(window); }
    Q_INVOKABLE bool keyIsLeft(int key) const { return tvLogicalKeyIsLeft(key); }
    Q_INVOKABLE bool keyIsRight(int key) const { return tvLogicalKeyIsRight(key); }
    Q_INVOKABLE bool keyIsUp(int key) const { return tvLogicalKeyIsUp(key); }
    Q_INVOKABLE bool keyIsDown(int key) const { return tvLogicalKeyIsDown(key); }
    Q_INVOKABLE bool keyIsVertical(int key) const { return tvLogicalKeyIsVertical(key); }
    // Focuses cell 0 of a focus grid: never on the desktop.
    Q_INVOKABLE bool focusGridFocusFirstItem(QQuickItem *boundary) const;
    Q_INVOKABLE QQuickItem *gridFocusNodeOf(QQuickItem *item) const { return TvGridFocusItem::focusNodeOf(item); }
    Q_INVOKABLE QQuickItem *pillsFocusNodeOf(QQuickItem *item) const { return CatalogPillsFocusScope::maybeOf(item); }
};

} // namespace orvanel
