#pragma once

// What a profile avatar shows: a built-in picture (a01..a12), the id itself as a text glyph
// (an emoji, a letter), or a person icon when there is no id.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvanel {

struct ProfileAvatarChoice {
    enum class Kind { picture, glyph, icon };
    Kind kind = Kind::icon;
    QString picture; // resource URL of the picture
    QString glyph; // the trimmed id

    bool operator==(const ProfileAvatarChoice &) const = default;
};

ProfileAvatarChoice chooseProfileAvatar(const std::optional<QString> &avatarId);

class ProfileAvatarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString avatarId READ avatarId WRITE setAvatarId NOTIFY changed)
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QString picture READ picture NOTIFY changed)
    Q_PROPERTY(QString glyph READ glyph NOTIFY changed)

public:
    enum class Kind { Picture, Glyph, Icon };
    Q_ENUM(Kind)

    explicit ProfileAvatarModel(QObject *parent = nullptr) : QObject(parent) { }

    QString avatarId() const { return m_avatarId; }
    void setAvatarId(const QString &avatarId);
    Kind kind() const { return static_cast<Kind>(m_choice.kind); }
    QString picture() const { return m_choice.picture; }
    QString glyph() const { return m_choice.glyph; }

Q_SIGNALS:
    void changed();

private:
    QString m_avatarId;
    ProfileAvatarChoice m_choice;
};

} // namespace orvanel
