#pragma once

// Live channels are grouped by a key alone: the EPG id when there is one ("epg:tf1.fr"),
// otherwise the cleaned name with its language or country scope ("title:fr:tf1", "title:tf1"),
// otherwise the stream id ("live:42"). A scoped channel never joins an unscoped one.

#include "core/catalog/grouping/canonical_catalog_group.h"
#include "core/models/stream_item.h"
#include "core/utils/ecma_regex.h"
#include "core/values/catalog_profile_preferences.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanel {

QString canonicalLiveChannelKey(const StreamItem &channel);
// Without prefix codes, bracketed noise or scope tags, quality and codec words and separators;
// letter case unchanged ("FR | TF1 (Paris) HD" -> "TF1 Paris").
QString normalizeLiveChannelTitle(const QString &channelName);
// Sorted codes joined with "+" ("en+gb"), or empty.
QString _liveScopeKey(const QString &channelName);
std::optional<QString> _normalizeScopeToken(const QString &tag);
bool _isLiveScopeToken(const QString &tag);
bool _isLiveNoiseText(const QString &tag);

// Keyed grouping: groups in the order their keys first appear, members best first.
QList<CanonicalCatalogGroup<StreamItem>> _canonicalGroups(
    const QList<StreamItem> &channels, const CatalogProfilePreferences &preferences);

QList<NamedPattern> liveGroupingPatterns();

} // namespace orvanel
