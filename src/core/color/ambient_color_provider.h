#pragma once

// The ambient colour of the detail dialogs, one per image URL for the whole run: computed once
// (ColorExtractor::fromUrl) on its first read and kept, a none included.

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace orvanel {

class AmbientColorProvider : public QObject {
    Q_OBJECT

public:
    static AmbientColorProvider &instance();

    // Starts the computation on the first read. The colour once known, none while it loads,
    // for a failed image and for a blank or non-http(s) URL.
    std::optional<QColor> read(const QString &url);
    bool isLoading(const QString &url) const;

    // Tests: forget every colour.
    void clear() { m_entries.clear(); }

Q_SIGNALS:
    // The colour of `url` (trimmed) is known.
    void resolved(const QString &url);

private:
    struct Entry {
        bool done = false;
        std::optional<QColor> color;
    };
    QHash<QString, Entry> m_entries;
};

// Reads the provider so that its computation starts; nothing for a blank or non-http(s) URL.
void prefetchAmbientColor(const QString &url);

} // namespace orvanel
