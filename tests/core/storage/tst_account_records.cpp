/*
 * Checks how account data passes between JSON text and value types: sessions, token claims,
 * history entries, synchronised lists, profiles and credentials. For reading, the text is parsed
 * by doc() and handed to a fromJson reader, and the fields are compared; missing, null, wrongly
 * typed or out-of-range values must end in a default or an empty optional, not in a failure. For
 * writing, the toJson output is compared byte for byte, so key order and left-out keys count. The
 * tests share no state and can run in any order.
 */
#include "core/values/backend_models.h"
#include "whole_number_cases.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace orvanel;

namespace {
// Text that does not parse gives an empty document, so a slip in a test's JSON shows up as missing
// fields in the comparisons and not as a crash.
json::Document doc(const QByteArray &text)
{
    auto parsed = json::parse(text);
    return parsed ? std::move(*parsed) : json::Document();
}

// Only the middle part is built as a real token has it: base64url without the trailing "=". The
// first and last parts are filler that gives the three pieces between dots.
QString jwtWith(const QByteArray &payload)
{
    return QStringLiteral("h.")
        + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".sig");
}
} // namespace

// The account records as the local storage keeps them: the stored session's JSON, and the
// tolerant readers that the synchronised lists go through.
class AccountRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sessionRoundTrip()
    {
        BackendSession s;
        s.accessToken = QStringLiteral("acc");
        s.refreshToken = QStringLiteral("ref");
        // The 89 milliseconds check the padding: they must be written as ".089", not ".89".
        s.savedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), QTimeZone::utc());
        // Compared before the e-mail is set, which shows that a session without one writes no key
        // for it. The way back below is then checked with it.
        QCOMPARE(s.toJson(),
            QByteArray("{\"access_token\":\"acc\",\"refresh_token\":\"ref\","
                       "\"saved_at\":\"2026-03-04T05:06:07.089Z\"}"));
        s.accountEmail = QStringLiteral("a@b.c");
        const auto back = BackendSession::fromJsonText(s.toJson());
        QVERIFY(back);
        QCOMPARE(back->accessToken, s.accessToken);
        QCOMPARE(back->refreshToken, s.refreshToken);
        QCOMPARE(back->savedAt, s.savedAt);
        QCOMPARE(back->accountEmail, s.accountEmail);
    }

    void sessionReadsTolerantly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("email");
        // True where saved_at is missing or unreadable and the time must fall back to the epoch, 0
        // ms.
        QTest::addColumn<bool>("epoch");
        QTest::addRow("missing keys") << QByteArray("{}") << ""
                                      << ""
                                      << "" << true;
        // The two spellings of the keys may be mixed in one object, and a number is taken as its
        // text, so 12 becomes "12".
        QTest::addRow("camel case, number token") << QByteArray("{\"accessToken\":12,\"refresh_token\":\"r\"}") << "12"
                                                  << "r"
                                                  << "" << true;
        QTest::addRow("null falls to the next key")
            << QByteArray("{\"access_token\":null,\"accessToken\":\"a\",\"refresh_token\":\"r\"}") << "a"
            << "r"
            << "" << true;
        QTest::addRow("bad saved_at") << QByteArray("{\"saved_at\":\"yesterday\"}") << ""
                                      << ""
                                      << "" << true;
        QTest::addRow("email trimmed") << QByteArray("{\"email\":\"  x@y.z \"}") << ""
                                       << ""
                                       << "x@y.z" << true;
        // 01:00 at an offset of +01:00 is 00:00 UTC, the time the test compares with. This is the
        // only row with a readable time, so that date can stand in the test itself.
        QTest::addRow("saved_at with offset") << QByteArray("{\"saved_at\":\"2026-01-01T01:00:00+01:00\"}") << ""
                                              << ""
                                              << "" << false;
    }
    void sessionReadsTolerantly()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(QString, email);
        QFETCH(bool, epoch);
        const auto s = BackendSession::fromJson(doc(json));
        QCOMPARE(s.accessToken, access);
        QCOMPARE(s.refreshToken, refresh);
        QCOMPARE(s.accountEmail.value_or(QString()), email);
        QCOMPARE(s.savedAt.toMSecsSinceEpoch() == 0, epoch);
        if (!epoch)
            QCOMPARE(s.savedAt, QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()));
        // A session is valid only with both tokens, so the rows that leave them out must read
        // without failing and still be invalid.
        QCOMPARE(s.isValid(), !access.isEmpty() && !refresh.isEmpty());
    }

    void emailFromTokenClaims()
    {
        const QString withEmail = jwtWith("{\"sub\":1,\"email\":\" v@w.x \"}");
        const QString withUserEmail = jwtWith("{\"user_email\":\"u@w.x\"}");
        // A claim without an "@" is not taken as an address. Below, a token without dots and one
        // whose middle part is no base64 give no address either.
        const QString noAt = jwtWith("{\"email\":\"nobody\"}");
        QCOMPARE(backend_json::emailFromJwt(withEmail), std::optional<QString>(QStringLiteral("v@w.x")));
        QCOMPARE(backend_json::emailFromJwt(withUserEmail), std::optional<QString>(QStringLiteral("u@w.x")));
        QVERIFY(!backend_json::emailFromJwt(noAt));
        QVERIFY(!backend_json::emailFromJwt(QStringLiteral("opaque")));
        QVERIFY(!backend_json::emailFromJwt(QStringLiteral("a.%%%.b")));
        // The given e-mail is blank and the access token carries no claims, so the address comes
        // from the refresh token.
        const auto s = BackendSession::fromTokens(QStringLiteral("opaque"), withEmail, std::optional<QString>(" "));
        QCOMPARE(s.accountEmail, std::optional<QString>(QStringLiteral("v@w.x")));
        QCOMPARE(s.copyWith(QStringLiteral(" n@m.o ")).accountEmail, std::optional<QString>(QStringLiteral("n@m.o")));
        // A blank e-mail does not erase the known one, whereas the line above replaces it with the
        // trimmed new one.
        QCOMPARE(s.copyWith(QStringLiteral("  ")).accountEmail, s.accountEmail);
    }

    void readInt_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        QTest::addRow("real") << QByteArray("{\"v\":12.9}") << qint64(12);
        QTest::addRow("negative real") << QByteArray("{\"v\":-12.9}") << qint64(-12);
        QTest::addRow("numeric text") << QByteArray("{\"v\":\"7\"}") << qint64(7);
        QTest::addRow("other text") << QByteArray("{\"v\":\"x\"}") << qint64(0);
        QTest::addRow("null") << QByteArray("{\"v\":null}") << qint64(0);
        QTest::addRow("absent") << QByteArray("{}") << qint64(0);
        // A number that no int64 holds means nothing.
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases()) {
            // JSON has no notation for infinity or NaN, so the cases that are not finite can't be
            // written as a document and are left out.
            if (std::isfinite(c.number))
                QTest::addRow("%s", c.name) << "{\"v\":" + testing::jsonNumber(c.number) + "}" << c.whole.value_or(0);
        }
        // 2^63 is one more than the largest qint64, and the next row is the largest unsigned
        // 64-bit value. Both must read as 0 and not wrap round to a negative number.
        QTest::addRow("integer 2^63") << QByteArray("{\"v\":9223372036854775808}") << qint64(0);
        QTest::addRow("integer above the signed range") << QByteArray("{\"v\":18446744073709551615}") << qint64(0);
    }
    void readInt()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        const auto d = doc(json);
        QCOMPARE(backend_json::readInt(json::member(d, "v")), expected);
    }

    void historyEntryJson()
    {
        BackendHistoryEntry e;
        e.type = QStringLiteral("series");
        e.itemId = QStringLiteral("55");
        e.positionSeconds = 12;
        e.durationSeconds = 1200;
        // A series id of 0 means none, so the first text has no series_id key; with 9 the key
        // appears, and its value is written as text.
        e.seriesId = 0;
        QCOMPARE(e.toJson(),
            QByteArray("{\"type\":\"series\",\"item_id\":\"55\",\"position_seconds\":12,"
                       "\"duration_seconds\":1200}"));
        e.seriesId = 9;
        // 12:00 at an offset of 3600 seconds is written as 11:00 UTC.
        e.watchedAt = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone(3600));
        QCOMPARE(e.toJson(),
            QByteArray("{\"type\":\"series\",\"item_id\":\"55\",\"position_seconds\":12,"
                       "\"duration_seconds\":1200,\"series_id\":\"9\","
                       "\"watched_at\":\"2026-01-01T11:00:00.000Z\"}"));
        // ISO 8601 text ends with the year 9999: a later watch time (a stored timestamp far out of
        // range) goes as unknown, never as empty text.
        e.watchedAt = QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc());
        QCOMPARE(e.toJson(),
            QByteArray("{\"type\":\"series\",\"item_id\":\"55\",\"position_seconds\":12,"
                       "\"duration_seconds\":1200,\"series_id\":\"9\"}"));
        // Number and text are read across: the id 7 becomes "7" and the position "7" becomes 7.
        // The series id "x" gives none instead of 0, and updated_at does not stand in for the
        // missing watched_at.
        const auto back = BackendHistoryEntry::fromJson(
            doc("{\"type\":\"vod\",\"item_id\":7,\"position_seconds\":\"7\",\"series_id\":\"x\","
                "\"updated_at\":\"2026-02-02T00:00:00Z\"}"));
        QCOMPARE(back.itemId, QStringLiteral("7"));
        QCOMPARE(back.positionSeconds, qint64(7));
        QVERIFY(!back.seriesId);
        QVERIFY(back.updatedAt);
        QVERIFY(!back.watchedAt);
    }

    void syncStateLists()
    {
        // In the favorites the 3 and the "x" are no objects and are dropped, leaving one. A
        // history that is no list reads as empty. The preference with an unreadable date is kept,
        // only without the date, and is written back without that key.
        const auto state = BackendSyncState::fromJson(
            doc("{\"favorites\":[{\"type\":\"vod\",\"item_id\":\"1\"},3,\"x\"],\"history\":{},"
                "\"preferences\":[{\"key\":\"tmdb_lang\",\"value\":\"fr-FR\",\"updated_at\":\"bad\"}]}"));
        QCOMPARE(state.favorites.size(), 1);
        QCOMPARE(state.favorites[0].toJson(), QByteArray("{\"type\":\"vod\",\"item_id\":\"1\"}"));
        QVERIFY(state.history.isEmpty());
        QCOMPARE(state.preferences.size(), 1);
        QVERIFY(!state.preferences[0].updatedAt);
        QCOMPARE(state.preferences[0].toJson(), QByteArray("{\"key\":\"tmdb_lang\",\"value\":\"fr-FR\"}"));
    }

    void profileAndCredentialsReaders()
    {
        // A null name gets the default and a blank avatar counts as none. The text "true" is not
        // the JSON value true, so it reads as false.
        const auto p = BackendProfile::fromJson(
            doc("{\"id\":\"r1\",\"name\":null,\"avatar\":\" \",\"has_credentials\":\"true\",\"accent_color\":1.9}"));
        QCOMPARE(p.id, QStringLiteral("r1"));
        QCOMPARE(p.name, QStringLiteral("Profile"));
        QVERIFY(!p.avatar);
        QVERIFY(!p.hasCredentials);
        QCOMPARE(p.accentColor, std::optional<std::int64_t>(1));
        // A null kind falls back to the default, just as the null name of a profile does.
        const auto c = BackendCredentials::fromJson(doc("{\"kind\":null,\"xtream_url\":\"h\"}"));
        QCOMPARE(c.kind, QStringLiteral("xtream"));
        QCOMPARE(c.xtreamUrl, QStringLiteral("h"));
        QCOMPARE(BackendAccountInfo::fromJson(doc("{\"email\":null,\"accountEmail\":\" e@f.g\"}")).email,
            std::optional<QString>(QStringLiteral("e@f.g")));
    }

    // An integer is kept as it is, another number cut to its integer part; a number a signed
    // 64-bit integer cannot hold is no colour (a cast of it would be undefined).
    void profileAccentColour_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("colour");
        QTest::addRow("ARGB integer") << QByteArray("4294901760") << true << Q_INT64_C(4294901760);
        QTest::addRow("negative integer") << QByteArray("-16777216") << true << Q_INT64_C(-16777216);
        QTest::addRow("largest integer") << QByteArray("9223372036854775807") << true
                                         << std::numeric_limits<qint64>::max();
        // The whole part is above the 32-bit signed range, so the cut must be made to a 64-bit
        // integer.
        QTest::addRow("decimal cut") << QByteArray("4278190335.9") << true << Q_INT64_C(4278190335);
        QTest::addRow("negative decimal cut") << QByteArray("-1.9") << true << Q_INT64_C(-1);
        // -2^63 is the smallest qint64 and a double holds it exactly, so it is still a valid
        // colour.
        QTest::addRow("lowest as a real")
            << QByteArray("-9223372036854775808.0") << true << std::numeric_limits<qint64>::min();
        QTest::addRow("huge real") << QByteArray("4.3e23") << false << qint64(0);
        QTest::addRow("huge negative real") << QByteArray("-4.3e23") << false << qint64(0);
        // The largest qint64, 2^63 - 1, has no exact double and rounds up to 2^63. A range check
        // written as "not above the maximum" would therefore let this value through.
        QTest::addRow("2^63 as a real") << QByteArray("9223372036854775808.0") << false << qint64(0);
        QTest::addRow("integer above the signed range") << QByteArray("18446744073709551615") << false << qint64(0);
        QTest::addRow("text") << QByteArray("\"1\"") << false << qint64(0);
        QTest::addRow("null") << QByteArray("null") << false << qint64(0);
    }
    void profileAccentColour()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, present);
        QFETCH(qint64, colour);
        // The value is set into the JSON as it stands, so the text row has to bring its own
        // quotes.
        const auto p = BackendProfile::fromJson(doc("{\"id\":\"r1\",\"accent_color\":" + value + "}"));
        QCOMPARE(p.accentColor.has_value(), present);
        // In the rows without a colour the expected 0 is only filler; the optional is empty there
        // and must not be dereferenced.
        if (present)
            QCOMPARE(*p.accentColor, colour);
    }
};

QTEST_GUILESS_MAIN(AccountRecordsTest)
#include "tst_account_records.moc"
