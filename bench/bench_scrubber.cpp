// Telemetry scrubber throughput: 10,000 mixed breadcrumbs (stream URLs, API queries, bearer
// headers, JSON bodies and plain log lines) scrubbed with scrubBreadcrumb, best of 5 runs.

#include "core/observability/telemetry_scrubber.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <chrono>
#include <cstdio>

using namespace orvanel;

namespace {

QList<Breadcrumb> makeBreadcrumbs(int count)
{
    QRandomGenerator random(20261214);
    QList<Breadcrumb> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int id = random.bounded(1, 999999);
        const QString user = QStringLiteral("viewer%1").arg(random.bounded(1000));
        const QString pass = QStringLiteral("p%1w").arg(random.bounded(1000000));
        Breadcrumb crumb;
        crumb.category = QStringLiteral("http");
        switch (i % 6) {
        case 0:
            crumb.message
                = QStringLiteral("GET http://provider.example:8080/live/%1/%2/%3.ts -> 200").arg(user, pass).arg(id);
            break;
        case 1:
            crumb.message = QStringLiteral("GET http://provider.example:8080/player_api.php?username=%1&password=%2"
                                           "&action=get_vod_streams&category_id=%3")
                                .arg(user, pass)
                                .arg(id);
            break;
        case 2:
            crumb.message = QStringLiteral("POST /v1/auth/refresh Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.%1.sig")
                                .arg(QString::number(id, 16).repeated(6));
            break;
        case 3:
            crumb.message
                = QStringLiteral("{\"email\":\"kim@example.com\",\"password\":\"%1\",\"refresh_token\":\"%2\","
                                 "\"device\":\"desktop\"}")
                      .arg(pass, QString::number(id).repeated(8));
            break;
        case 4:
            crumb.message = QStringLiteral("Catalog refreshed: %1 live channels, %2 movies, %3 series in %4 ms")
                                .arg(id % 5000)
                                .arg(id % 20000)
                                .arg(id % 3000)
                                .arg(id % 900);
            break;
        default:
            crumb.message = QStringLiteral("open stream");
            crumb.data = QVariantMap {
                {QStringLiteral("url"), QStringLiteral("http://cdn.example:25461/%1/%2/%3").arg(user, pass).arg(id)},
                {QStringLiteral("status_code"), 200},
                {QStringLiteral("method"), QStringLiteral("GET")},
            };
            break;
        }
        out.append(crumb);
    }
    return out;
}

qint64 textBytes(const QList<Breadcrumb> &crumbs)
{
    qint64 bytes = 0;
    for (const Breadcrumb &crumb : crumbs) {
        bytes += crumb.message.value_or(QString()).toUtf8().size();
        if (crumb.data) {
            for (const QVariant &v : *crumb.data) {
                if (v.typeId() == QMetaType::QString)
                    bytes += v.toString().toUtf8().size();
            }
        }
    }
    return bytes;
}

} // namespace

int main()
{
    constexpr int kCount = 10000;
    const QList<Breadcrumb> crumbs = makeBreadcrumbs(kCount);
    const double kilobytes = textBytes(crumbs) / 1024.0;

    double best = 1e300;
    int masked = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        int hits = 0;
        for (const Breadcrumb &crumb : crumbs) {
            const Breadcrumb out = scrubBreadcrumb(crumb);
            hits += out.message != crumb.message || out.data != crumb.data;
        }
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, us);
        masked = hits;
    }

    std::printf("breadcrumbs:        %d (%d with a secret masked)\n", kCount, masked);
    std::printf("text scrubbed:      %.1f KB\n", kilobytes);
    std::printf("total (best of 5):  %.0f us\n", best);
    std::printf("per breadcrumb:     %.2f us\n", best / kCount);
    std::printf("throughput:         %.1f us per KB\n", best / kilobytes);
    return 0;
}
