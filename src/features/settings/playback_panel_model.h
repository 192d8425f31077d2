#pragma once

// The "Playback" panel: the live guide switch, the default live format, the buffer, the skip
// step, the subtitle size and the three default source preferences. Each control writes
// through its preference notifier at once and shows the notifier's value.

#include "features/settings/settings_services.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace orvanel {

class PlaybackPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // The guide switch works only with a playlist.
    Q_PROPERTY(bool epgInteractive READ epgInteractive NOTIFY changed)
    Q_PROPERTY(bool epgVisible READ epgVisible NOTIFY changed)
    // "ts" or "m3u8".
    Q_PROPERTY(QString liveFormat READ liveFormat NOTIFY changed)
    Q_PROPERTY(QStringList bufferLabels READ bufferLabels NOTIFY changed)
    Q_PROPERTY(int bufferIndex READ bufferIndex NOTIFY changed)
    Q_PROPERTY(QStringList skipLabels READ skipLabels NOTIFY changed)
    Q_PROPERTY(int skipIndex READ skipIndex NOTIFY changed)
    Q_PROPERTY(QStringList subtitleSizeLabels READ subtitleSizeLabels NOTIFY changed)
    Q_PROPERTY(int subtitleSizeIndex READ subtitleSizeIndex NOTIFY changed)
    Q_PROPERTY(QStringList audioLabels READ audioLabels NOTIFY changed)
    Q_PROPERTY(int audioIndex READ audioIndex NOTIFY changed)
    Q_PROPERTY(QStringList subtitlePreferenceLabels READ subtitlePreferenceLabels NOTIFY changed)
    Q_PROPERTY(int subtitlePreferenceIndex READ subtitlePreferenceIndex NOTIFY changed)
    Q_PROPERTY(QStringList qualityLabels READ qualityLabels NOTIFY changed)
    Q_PROPERTY(int qualityIndex READ qualityIndex NOTIFY changed)

public:
    // Capitalised: QML reaches enum values only by upper-case names.
    enum class Control { Epg, LiveFormat, Buffer, Skip, SubtitleSize, Audio, SubtitlePreference, Quality };
    Q_ENUM(Control)

    static const QList<int> &bufferChoices(); // 16, 32, 48, 64, 96
    static const QList<int> &skipChoices(); // 10, 30, 60

    explicit PlaybackPanelModel(QObject *parent = nullptr);

    SettingsServices *services() const { return m_services; }
    void setServices(SettingsServices *services);

    bool epgInteractive() const;
    bool epgVisible() const;
    QString liveFormat() const;
    QStringList bufferLabels() const;
    int bufferIndex() const;
    QStringList skipLabels() const;
    int skipIndex() const;
    QStringList subtitleSizeLabels() const;
    int subtitleSizeIndex() const;
    QStringList audioLabels() const;
    int audioIndex() const;
    QStringList subtitlePreferenceLabels() const;
    int subtitlePreferenceIndex() const;
    QStringList qualityLabels() const;
    int qualityIndex() const;

    // `value`: the switch (0/1), the index of the chosen option, or for the live format 0 "ts", 1 "m3u8".
    Q_INVOKABLE void choose(Control control, int value);
    QCoro::Task<> _choose(Control control, int value);

Q_SIGNALS:
    void servicesChanged();
    void changed();

private:
    QPointer<SettingsServices> m_services;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvanel
