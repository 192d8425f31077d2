#pragma once

// The series detail dialog's view of the application: the open profile's providers and the
// router.

class QObject;

namespace orvanel {

class AppRouter;
class Scope;
class SeriesDetailServices;
class SeriesServices;

SeriesDetailServices *createSeriesDetailServices(Scope &scope, AppRouter *router, QObject *parent);
// Series tiles open the series detail positioned in their list.
void connectSeriesDetailDialog(SeriesServices &series, SeriesDetailServices &detail);

} // namespace orvanel
