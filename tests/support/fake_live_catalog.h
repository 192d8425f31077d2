#pragma once

// Stands in for the profile's live catalog views (the raw one and the selected one): each
// answers the list it is given, or fails, and is read again on `publish`. Installed in a scope
// before anything reads the views.

#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/utils/errors.h"
#include "core/utils/provider.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace orvanel::testing {

struct FakeLiveCatalogState {
    QList<StreamItem> raw;
    QList<StreamItem> selected;
    QList<StreamItem> preview;
    bool rawFails = false;
    bool selectedFails = false;
    // Neither view finishes (a first download still running).
    bool hangs = false;
    int rawReads = 0;
    int selectedReads = 0;
};

inline QCoro::Task<QList<StreamItem>> fakeLiveCatalogRead(
    std::shared_ptr<FakeLiveCatalogState> state, bool rawView, ViewRun)
{
    if (rawView)
        ++state->rawReads;
    else
        ++state->selectedReads;
    if (state->hangs)
        throw StayLoading {};
    if (rawView ? state->rawFails : state->selectedFails)
        throw AppException(QStringLiteral("The live catalog could not be read."));
    // A copy: QCoro moves from lvalues.
    QList<StreamItem> answer = rawView ? state->raw : state->selected;
    co_return answer;
}

inline QCoro::Task<QList<StreamItem>> fakeLivePreviewRead(std::shared_ptr<FakeLiveCatalogState> state)
{
    QList<StreamItem> answer = state->preview;
    co_return answer;
}

class FakeLiveCatalog {
public:
    explicit FakeLiveCatalog(Scope &scope) : m_state(std::make_shared<FakeLiveCatalogState>())
    {
        m_raw = new LiveListProvider([state = m_state](ViewRun run) { return fakeLiveCatalogRead(state, true, run); });
        m_selected
            = new LiveListProvider([state = m_state](ViewRun run) { return fakeLiveCatalogRead(state, false, run); });
        scope.override(catalog_view_keys::liveStreamsCatalogRaw, m_raw);
        scope.override(catalog_view_keys::liveStreamsCatalog, m_selected);
        // The preview reads the disk; here it answers `preview`.
        m_preview = new LiveListProvider([state = m_state](ViewRun) { return fakeLivePreviewRead(state); });
        scope.override(catalog_view_keys::liveCatalogPreview, m_preview);
    }

    FakeLiveCatalogState &state() { return *m_state; }
    LiveListProvider *raw() const { return m_raw; }
    LiveListProvider *selected() const { return m_selected; }
    LiveListProvider *preview() const { return m_preview; }

    // Both views answer these lists from now on (read again at once).
    void publish(const QList<StreamItem> &raw, const QList<StreamItem> &selected)
    {
        m_state->raw = raw;
        m_state->selected = selected;
        m_state->rawFails = false;
        m_state->selectedFails = false;
        if (m_raw)
            m_raw->refresh();
        if (m_selected)
            m_selected->refresh();
    }

private:
    std::shared_ptr<FakeLiveCatalogState> m_state;
    QPointer<LiveListProvider> m_raw;
    QPointer<LiveListProvider> m_selected;
    QPointer<LiveListProvider> m_preview;
};

} // namespace orvanel::testing
