/*
 * Passes the process's lifecycle states on as the source's own stateChanged signal, through
 * notify().
 */
#include "app_lifecycle.h"

namespace orvanel {

QtAppLifecycleSource::QtAppLifecycleSource(QObject *parent) : AppLifecycleSource(parent)
{
    connect(&appLifecycle(), &AppLifecycle::stateChanged, this, &AppLifecycleSource::notify);
}

} // namespace orvanel
