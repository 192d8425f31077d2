#pragma once

// The person page of a detail dialog: "Avec " and the name, then the catalog's films and series
// the person plays in. Tiles show the TMDB poster once known (a provider's never replaces it)
// and open their title in place through the dialog's actions.

#include "core/media/person/person_catalog.h"
#include "person_catalog_tile.h"
#include "shared/widgets/card_generation.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class DetailServices;

class PersonCatalogPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::DetailServices *services READ services WRITE setServices NOTIFY changed)
    Q_PROPERTY(qint64 personId READ personId WRITE setPersonId NOTIFY changed)
    Q_PROPERTY(QString personName READ personName WRITE setPersonName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "loading", "error", "empty" or "loaded"
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QVariantList movies READ movies NOTIFY changed)
    Q_PROPERTY(QVariantList series READ series NOTIFY changed)

public:
    explicit PersonCatalogPanelModel(QObject *parent = nullptr) : QObject(parent) { }

    DetailServices *services() const { return m_services; }
    void setServices(DetailServices *services);
    qint64 personId() const { return m_personId; }
    void setPersonId(qint64 id);
    QString personName() const { return m_personName; }
    void setPersonName(const QString &name);

    // "Avec " in every language, still through the translation files.
    QString title() const { return tr("Avec ") + m_personName; }
    QString state() const;
    QVariantList movies() const;
    QVariantList series() const;

    // A tile's title: the stream id or series id (0 for no such tile), and its image lookups.
    qint64 tileKey(bool series, int index) const;
    PersonTileLookups tileLookups(bool series, int index) const;

    Q_INVOKABLE void openMovie(QObject *context, int index);
    Q_INVOKABLE void openSeries(QObject *context, int index);

Q_SIGNALS:
    void changed();

private:
    void _read();

    QPointer<DetailServices> m_services;
    qint64 m_personId = 0;
    QString m_personName;
    PersonCatalogState m_state {true, false, {}};
    // The catalog generation the titles were matched under (their menus act only in it).
    CardGeneration m_generation;
};

} // namespace orvanel
