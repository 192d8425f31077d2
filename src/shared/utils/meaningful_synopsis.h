#pragma once

#include <QString>

#include <optional>

namespace orvanel {

// The trimmed synopsis, or none when it is empty or a placeholder ("null", "n/a", "nan", "-", "—").
std::optional<QString> meaningfulSynopsis(const std::optional<QString> &text);

} // namespace orvanel
