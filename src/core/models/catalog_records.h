#pragma once

// Every catalog record in one include.
#include "core/models/catalog_json.h"
#include "core/models/category.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/short_epg_listing.h"
#include "core/models/stream_item.h"
