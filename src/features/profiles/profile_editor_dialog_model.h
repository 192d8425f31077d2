#pragma once

// The state of the profile editor dialog: the name, the chosen avatar and accent colour and,
// for a new profile, the playlist mode. Save (`submit`) gives the result unless the name is
// blank; the dialog itself stores nothing.

#include "shared/profiles/profile_dialogs.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace orvanel {

class ProfileEditorDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the profile flows")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY changed)
    Q_PROPERTY(qint64 accentColor READ accentColor WRITE setAccentColor NOTIFY changed)
    Q_PROPERTY(int playlistMode READ playlistModeValue WRITE setPlaylistModeValue NOTIFY changed)
    Q_PROPERTY(int selectedAvatarIndex READ selectedAvatarIndex NOTIFY changed)
    Q_PROPERTY(int selectedColorIndex READ selectedColorIndex NOTIFY changed)
    Q_PROPERTY(bool hasInheritSource READ hasInheritSource CONSTANT)
    Q_PROPERTY(QString inheritSourceName READ inheritSourceName CONSTANT)
    Q_PROPERTY(QStringList avatarIds READ avatarIds CONSTANT)
    Q_PROPERTY(QVariantList colors READ colorList CONSTANT)

public:
    static constexpr std::int64_t kDefaultColor = 0xFF7E57C2;
    enum PlaylistMode { InheritFirstProfile = 0, NewPlaylist = 1 };
    Q_ENUM(PlaylistMode)

    static const QStringList &avatarIdList();
    static const QList<std::int64_t> &accentColors();

    ProfileEditorDialogModel(
        std::optional<ViewerProfile> profile, std::optional<ViewerProfile> inheritSource, QObject *parent = nullptr);

    bool editing() const { return m_profile.has_value(); }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString emoji() const { return m_emoji; }
    void setEmoji(const QString &emoji);
    qint64 accentColor() const { return m_color; }
    void setAccentColor(qint64 color);
    NewProfilePlaylistMode playlistMode() const { return m_mode; }
    int playlistModeValue() const { return m_mode == NewProfilePlaylistMode::inheritFirstProfile ? 0 : 1; }
    void setPlaylistModeValue(int mode);
    // -1 when the value is not one of the list (an unknown stored value is kept).
    int selectedAvatarIndex() const { return avatarIdList().indexOf(m_emoji); }
    int selectedColorIndex() const { return accentColors().indexOf(m_color); }
    bool hasInheritSource() const { return m_source.has_value(); }
    QString inheritSourceName() const { return m_source ? m_source->name : QString(); }
    QStringList avatarIds() const { return avatarIdList(); }
    QVariantList colorList() const;

    // The swatch at `index` of the colour list.
    Q_INVOKABLE void chooseColor(int index);

    // Tests give fixed ids.
    void setIdGenerator(std::function<QString()> generator) { m_newId = std::move(generator); }

    // The result Save gives, or none for a blank name.
    std::optional<ProfileEditorResult> _submit() const;
    // Save: closes with the result unless the name is blank.
    Q_INVOKABLE bool submit();
    Q_INVOKABLE void cancel();

    const std::optional<ProfileEditorResult> &result() const { return m_result; }
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void changed();
    void closed();

private:
    void close();

    std::optional<ViewerProfile> m_profile;
    std::optional<ViewerProfile> m_source;
    QString m_name;
    QString m_emoji;
    qint64 m_color;
    NewProfilePlaylistMode m_mode;
    std::function<QString()> m_newId = &ViewerProfile::newId;
    std::optional<ProfileEditorResult> m_result;
    bool m_closed = false;
};

} // namespace orvanel
