#pragma once

// The profile management panel: the listed profiles as cards in a responsive grid, the header's
// accent and counters, and the five actions, each run by its flow. The panel waits for none of
// them; it follows the profile list and the active profile.

#include "features/profiles/profile_page_model.h"

#include <QColor>

#include <qcoro/qcorotask.h>

namespace orvanel {

class ProfilesManagementModel : public ProfilePageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal panelWidth READ panelWidth WRITE setPanelWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal gridWidth READ gridWidth WRITE setGridWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool narrow READ narrow NOTIFY layoutChanged)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
    Q_PROPERTY(qreal cellWidth READ cellWidth NOTIFY layoutChanged)
    Q_PROPERTY(QColor headerAccent READ headerAccent NOTIFY profilesChanged)
    Q_PROPERTY(int playlistCount READ playlistCount NOTIFY profilesChanged)
    // The counters' labels, in the plural form of their numbers.
    Q_PROPERTY(QString profileCountLabel READ profileCountLabel NOTIFY profilesChanged)
    Q_PROPERTY(QString playlistCountLabel READ playlistCountLabel NOTIFY profilesChanged)
    Q_PROPERTY(QString activeProfileId READ activeProfileId NOTIFY profilesChanged)

public:
    static constexpr qreal kNarrowBelow = 680;
    static constexpr qreal kGridGap = 14;
    static constexpr qreal kMinCardHeight = 204;
    static constexpr std::int64_t kDefaultAccent = 0xFF7E57C2;

    static bool isNarrow(qreal panelWidth) { return panelWidth < kNarrowBelow; }
    static int gridColumns(qreal width);
    static qreal gridCellWidth(qreal width);

    // The words after a counter's number: "Profile" / "Profiles", "Playlist configured" /
    // "Playlists configured" (and their French and Spanish forms) by the language's plural rule.
    static QString profilesCounterLabel(int count);
    static QString playlistsCounterLabel(int count);

    explicit ProfilesManagementModel(QQuickItem *parent = nullptr);

    qreal panelWidth() const { return m_panelWidth; }
    void setPanelWidth(qreal width);
    qreal gridWidth() const { return m_gridWidth; }
    void setGridWidth(qreal width);
    bool narrow() const { return isNarrow(m_panelWidth); }
    int columns() const { return gridColumns(m_gridWidth); }
    qreal cellWidth() const { return gridCellWidth(m_gridWidth); }

    // The active listed profile's colour, else the default accent.
    QColor headerAccent() const;
    int playlistCount() const;
    QString profileCountLabel() const { return profilesCounterLabel(profileCount()); }
    QString playlistCountLabel() const { return playlistsCounterLabel(playlistCount()); }
    QString activeProfileId() const { return markedProfileId().value_or(QString()); }

    Q_INVOKABLE void addProfile();
    Q_INVOKABLE void editProfile(const QString &profileId);
    Q_INVOKABLE void choosePlaylist(const QString &profileId);
    Q_INVOKABLE void resetProfile(const QString &profileId);
    Q_INVOKABLE void deleteProfile(const QString &profileId);

Q_SIGNALS:
    void layoutChanged();

private:
    using ProfileFlow = QCoro::Task<> (*)(std::shared_ptr<ProfileFlowHost>, ViewerProfile);
    // Starts `flow` for the listed profile with that id (none: nothing), not awaited.
    void runOnProfile(const QString &profileId, ProfileFlow flow, const QString &context);

    qreal m_panelWidth = 0;
    qreal m_gridWidth = 0;
};

} // namespace orvanel
