#pragma once

// The cast device picker: a bottom sheet listing the receivers found on the network, with a
// form for one typed in by address and port. Its decisions live in `CastPickerModel`; QML
// lays it out. The choice goes to the cast notifier, which connects and loads.

#include "core/cast/cast_device.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CastNotifier;

// The sheet's height for a window: 0.76 of the height when wider than tall, else 0.55, at
// most 430.
qreal castPickerSheetHeight(qreal width, qreal height);

// The index of the first device at the connected receiver's host and port; -1 when none.
int castPickerConnectedIndex(const QList<CastDevice> &devices, const std::optional<CastDevice> &connected);

class CastPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showCastDevicePicker")
    // "searching", "failed", "empty", "devices", or "download" for a downloaded copy, which
    // cannot be cast.
    Q_PROPERTY(QString view READ view NOTIFY stateChanged)
    // {name, host, port, address ("host:port"), connected} per device, in the notifier's order.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY stateChanged)
    Q_PROPERTY(bool manualSectionVisible READ manualSectionVisible NOTIFY stateChanged)
    Q_PROPERTY(bool manualRevealed READ manualRevealed NOTIFY manualChanged)
    Q_PROPERTY(QString ipText READ ipText WRITE setIpText NOTIFY manualChanged)
    Q_PROPERTY(QString portText READ portText WRITE setPortText NOTIFY manualChanged)
    Q_PROPERTY(QString manualError READ manualError NOTIFY manualChanged)

public:
    CastPickerModel(CastNotifier &notifier, QString streamUrl, std::optional<QString> title,
        std::optional<QString> poster, QObject *parent = nullptr);

    QString view() const;
    // The stream is a file on this computer: nothing is searched or cast.
    bool downloadedCopy() const;
    QVariantList devices() const;
    bool manualSectionVisible() const;
    bool manualRevealed() const { return m_revealed; }
    QString ipText() const { return m_ipText; }
    void setIpText(const QString &text);
    QString portText() const { return m_portText; }
    void setPortText(const QString &text);
    QString manualError() const { return m_manualError.value_or(QString()); }

    Q_INVOKABLE void retry();
    Q_INVOKABLE void revealManual();
    // Closes the sheet and casts to the device at `index`.
    Q_INVOKABLE void connectDevice(int index);
    // Checks the form; on valid input closes the sheet and casts to the typed receiver.
    Q_INVOKABLE void connectManual();
    // The close button: asks the sheet to close.
    Q_INVOKABLE void close();
    // The sheet told that it closed, by any way.
    Q_INVOKABLE void markClosed();

    Q_INVOKABLE static qreal sheetHeight(qreal width, qreal height) { return castPickerSheetHeight(width, height); }
    // Texts of the sheet, in the current language.
    Q_INVOKABLE static QString text(const QString &key);

Q_SIGNALS:
    void stateChanged();
    void manualChanged();
    // The sheet should close.
    void closeRequested();
    void closed();

private:
    QPointer<CastNotifier> m_notifier;
    QString m_streamUrl;
    std::optional<QString> m_title;
    std::optional<QString> m_poster;
    bool m_revealed = false;
    QString m_ipText;
    QString m_portText = QStringLiteral("8009");
    std::optional<QString> m_manualError;
    bool m_closed = false;
};

// Starts discovery and opens the sheet over the context's window; completes when it closed.
QCoro::Task<> showCastDevicePicker(QPointer<QQuickItem> context, CastNotifier &notifier, QString streamUrl,
    std::optional<QString> title, std::optional<QString> poster);

} // namespace orvanel
