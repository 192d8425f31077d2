#pragma once

// The listed viewer profiles of a profile page, with which one is the active (or last active)
// profile and which have a playlist: one the account holds, or one stored on this device (a
// playlist entered here shows before the account's flag has caught up).

#include "core/values/viewer_profile.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvanel {

class ViewerProfileListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a profile page")

public:
    enum class Role {
        ProfileId = Qt::UserRole + 1,
        Name,
        AccentColor, // QColor
        Emoji,
        RemoteHasCredentials,
        Active,
        Chips, // the status chips' kinds, in order
        HasPlaylist,
    };

    explicit ViewerProfileListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    // Resets only when something shown changed. `withLocalPlaylist`: the ids of the profiles
    // whose playlist is stored on this device.
    void setProfiles(
        QList<ViewerProfile> profiles, std::optional<QString> activeId, QSet<QString> withLocalPlaylist = {});
    const QList<ViewerProfile> &profiles() const { return m_profiles; }
    std::optional<ViewerProfile> find(const QString &id) const;
    bool hasPlaylist(const ViewerProfile &profile) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ViewerProfile> m_profiles;
    std::optional<QString> m_activeId;
    QSet<QString> m_withLocalPlaylist;
};

// "watching" for the active profile, then "playlist" or "noPlaylist".
QStringList profileStatusChips(bool active, bool hasPlaylist);

} // namespace orvanel
