#pragma once

// The display text of a refresh progress label. The refresh writes its labels in English into
// its state (and its log); every view that shows progress passes them through here, so a
// change of language rewrites the shown text without restarting anything.

#include "core/utils/ecma_regex.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace orvanel {

// "Loading <live TV|movies|series> <done>/<all>...": kind word, categories done, categories in all.
const QRegularExpression &_refreshProgressPattern();
// Every pattern this module compiles (one test checks that all of them compile).
QList<NamedPattern> playlistRefreshLabelPatterns();

// The label in the current language: fixed labels by table, counting labels rebuilt from
// their parsed numbers, anything else trimmed and otherwise unchanged; blank gives "".
QString localizedPlaylistRefreshLabel(const QString &label);

} // namespace orvanel
