#pragma once

// The services the Series screen is handed by the application: the shared series services with
// the covers of the artwork resolvers. The detail dialog and the ambient colour are set by the
// application when they exist.

#include "shared/widgets/series/series_services.h"

namespace orvanel {

class Scope;

SeriesServices *createSeriesScreenServices(Scope &scope, QObject *parent);

} // namespace orvanel
