#pragma once

// Watches every frame of a window showing a Discovery body and keeps the first one in which two
// shown rails (the body's row Loaders and what they draw) cover the same part of the window.
// The check runs as the frame's items are synchronized, after their layout, while the window's
// items hold still (the GUI thread waits for the synchronization).

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>

#include <utility>

namespace orvanel::testing {

// Builds what a Loader or a view builds between frames a few smallest slices per frame, as a
// slow machine does while an animation runs, so the half-built states of the window are drawn.
// Set on the engine before the window is made; `attach` then ties it to that window's frames.
class SlicePerFrameIncubation : public QObject, public QQmlIncubationController {
public:
    explicit SlicePerFrameIncubation(QQmlEngine &engine) { engine.setIncubationController(this); }

    void attach(QQuickWindow *window)
    {
        m_window = window;
        QObject::connect(
            window, &QQuickWindow::frameSwapped, this, &SlicePerFrameIncubation::step, Qt::QueuedConnection);
        window->update();
    }
    bool idle() const { return incubatingObjectCount() == 0; }

protected:
    void incubatingObjectCountChanged(int count) override
    {
        if (count > 0 && m_window)
            m_window->update();
    }

private:
    void step()
    {
        if (idle())
            return;
        for (int slice = 0; slice < kSlicesPerFrame && !idle(); ++slice)
            incubateFor(0);
        m_window->update();
    }

    static constexpr int kSlicesPerFrame = 50;
    QQuickWindow *m_window = nullptr;
};

class RailOverlapWatch {
public:
    explicit RailOverlapWatch(QQuickWindow *window) : m_window(window)
    {
        m_connection = QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window, [this] { check(); }, Qt::DirectConnection);
    }
    ~RailOverlapWatch() { QObject::disconnect(m_connection); }
    RailOverlapWatch(const RailOverlapWatch &) = delete;
    RailOverlapWatch &operator=(const RailOverlapWatch &) = delete;

    // Empty while no frame showed two rails on top of one another.
    QString firstOverlap() const
    {
        QMutexLocker lock(&m_mutex);
        return m_first;
    }
    int frames() const
    {
        QMutexLocker lock(&m_mutex);
        return m_frames;
    }

private:
    static bool shown(const QQuickItem *item) { return item->isVisible() && item->opacity() > 0; }

    // What an item and its shown descendants cover in the window; a strip counts as its own
    // rectangle, not as its cards scrolled beyond it.
    static QRectF drawn(const QQuickItem *item)
    {
        QRectF out;
        if (item->width() > 0 && item->height() > 0)
            out = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (item->inherits("QQuickFlickable"))
            return out;
        for (const QQuickItem *child : item->childItems()) {
            if (shown(child))
                out |= drawn(child);
        }
        return out;
    }

    static QString describe(const QQuickItem *row, const QRectF &r)
    {
        const auto *rail = row->property("rail").value<QObject *>();
        const QString title = !rail              ? QStringLiteral("?")
            : rail->property("loading").toBool() ? QStringLiteral("<loading>")
                                                 : rail->property("title").toString();
        return QStringLiteral("\"%1\" at y %2..%3").arg(title).arg(r.top()).arg(r.bottom());
    }

    void check()
    {
        QList<std::pair<const QQuickItem *, QRectF>> rows;
        QList<const QQuickItem *> pending {m_window->contentItem()};
        while (!pending.isEmpty()) {
            const QQuickItem *item = pending.takeFirst();
            if (!shown(item))
                continue;
            if (item->inherits("QQuickLoader") && item->property("rail").isValid()) {
                const QRectF r = drawn(item);
                if (!r.isEmpty())
                    rows.append({item, r});
                continue;
            }
            for (const QQuickItem *child : item->childItems())
                pending.append(child);
        }
        QString overlap;
        for (qsizetype i = 0; i < rows.size() && overlap.isEmpty(); ++i) {
            for (qsizetype j = i + 1; j < rows.size() && overlap.isEmpty(); ++j) {
                const QRectF both = rows.at(i).second & rows.at(j).second;
                if (both.width() > 0.5 && both.height() > 0.5)
                    overlap = describe(rows.at(i).first, rows.at(i).second) + QStringLiteral(" and ")
                        + describe(rows.at(j).first, rows.at(j).second);
            }
        }
        QMutexLocker lock(&m_mutex);
        ++m_frames;
        if (m_first.isEmpty() && !overlap.isEmpty())
            m_first = QStringLiteral("frame %1 drew %2 over one another").arg(m_frames).arg(overlap);
    }

    QQuickWindow *m_window;
    QMetaObject::Connection m_connection;
    mutable QMutex m_mutex;
    QString m_first;
    int m_frames = 0;
};

} // namespace orvanel::testing
