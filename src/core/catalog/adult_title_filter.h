#pragma once

// Movie and series titles marked as adult content by a leading "xx" or "xxx" are left out of
// the canonical lists, the home rows and the metadata look-ups.

#include "core/utils/ecma_regex.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanel {

// True when the lower-cased title, after its leading punctuation, starts with "xx" or "xxx"
// followed by the end or by anything but a lower-case ASCII letter ("XXX Title", "[xx] ...",
// "xx2"), so "xxl", "xxxx" and "Maxx" are not adult.
bool isLikelyAdultVodTitle(const std::optional<QString> &title);

// Patterns of the adult-title test, for the test that checks they all compile.
QList<NamedPattern> adultTitlePatterns();

} // namespace orvanel
