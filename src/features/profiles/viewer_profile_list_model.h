#pragma once

// The listed viewer profiles of a profile page, with which one is the active (or last active)
// profile.

#include "core/values/viewer_profile.h"

#include <QAbstractListModel>
#include <QList>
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
    };

    explicit ViewerProfileListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    // Resets only when something shown changed.
    void setProfiles(QList<ViewerProfile> profiles, std::optional<QString> activeId);
    const QList<ViewerProfile> &profiles() const { return m_profiles; }
    std::optional<ViewerProfile> find(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ViewerProfile> m_profiles;
    std::optional<QString> m_activeId;
};

// "watching" for the active profile, then "playlist" or "noPlaylist".
QStringList profileStatusChips(bool active, bool remoteHasCredentials);

} // namespace orvanel
