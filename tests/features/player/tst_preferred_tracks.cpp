// Preferred playback tracks: the language table, matching and picking rules as one table
// each, and the per-profile remembered choice.

#include "features/player/preferred_tracks.h"
#include "test_support.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>

using namespace orvanel;

namespace {

using Text = std::optional<QString>;

PlaybackTrack track(const char *id, Text title, Text language, bool forced = false)
{
    return PlaybackTrack {QString::fromLatin1(id), std::move(title), std::move(language), forced};
}

Text text(const char *t)
{
    return QString::fromUtf8(t);
}

class FakeStore : public PreferredPlaybackTracksStore {
public:
    QHash<QString, QString> stored;
    QList<QPair<QString, QString>> writes;

    std::optional<QString> readPreferredPlaybackTracks(const QString &profileId) const override
    {
        const auto it = stored.constFind(profileId);
        return it == stored.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<> writePreferredPlaybackTracks(QString profileId, QString value) override
    {
        writes.append({profileId, value});
        stored.insert(profileId, value);
        co_return;
    }
};

QStringList ids(const QList<PlaybackTrack> &tracks)
{
    QStringList out;
    for (const auto &t : tracks)
        out.append(t.id);
    return out;
}

} // namespace

class TestPreferredTracks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void canonicalLanguageCode_data()
    {
        QTest::addColumn<Text>("input");
        QTest::addColumn<Text>("code");
        QTest::addRow("VFF") << text("VFF") << text("fr");
        QTest::addRow("castellano") << text("castellano") << text("es");
        QTest::addRow("zh-Hant") << text("zh-Hant") << text("zh");
        QTest::addRow("ger") << text("ger") << text("de");
        QTest::addRow("Mandarin") << text("Mandarin") << text("zh");
        QTest::addRow("en-US") << text("en-US") << text("en");
        QTest::addRow("EN_us") << text("EN_us") << text("en");
        QTest::addRow("english") << text("english") << text("en");
        QTest::addRow("pt-BR") << text("pt-BR") << text("pt");
        QTest::addRow("accented alias") << text("Néerlandais") << text("nl");
        QTest::addRow("white space and BOM") << text("\xEF\xBB\xBF fra \t") << text("fr");
        QTest::addRow("blank before dash part") << text("de -AT") << text("de");
        QTest::addRow("name with region in brackets") << text("français (canada)") << Text();
        QTest::addRow("outside the table") << text("klingon") << Text();
        QTest::addRow("empty") << text("") << Text();
        QTest::addRow("blank") << text("  ") << Text();
        QTest::addRow("absent") << Text() << Text();
    }

    void canonicalLanguageCode()
    {
        QFETCH(Text, input);
        QFETCH(Text, code);
        QCOMPARE(orvanel::canonicalLanguageCode(input), code);
    }

    void displayNames()
    {
        QCOMPARE(playbackLanguageDisplayName(text("fre")), text("Français"));
        QCOMPARE(playbackLanguageDisplayName(text("ja-JP")), text("日本語"));
        QCOMPARE(playbackLanguageDisplayName(text("cze")), text("Čeština"));
        QCOMPARE(playbackLanguageDisplayName(text("qaa")), Text());
    }

    void trackLanguageKey_data()
    {
        QTest::addColumn<PlaybackTrack>("track");
        QTest::addColumn<Text>("key");
        QTest::addRow("language") << track("1", text("Commentary"), text("eng")) << text("en");
        QTest::addRow("title when language unknown") << track("1", text("Deutsch"), text("und")) << text("de");
        QTest::addRow("raw language") << track("1", text("Director"), text(" QAA ")) << text("qaa");
        QTest::addRow("nothing") << track("1", text("Director"), Text()) << Text();
        QTest::addRow("blank language") << track("1", Text(), text("  ")) << Text();
    }

    void trackLanguageKey()
    {
        QFETCH(PlaybackTrack, track);
        QFETCH(Text, key);
        QCOMPARE(playbackTrackLanguageKey(track), key);
    }

    // Every picking rule, one row each: which function, the tracks, the inputs, the id found.
    void picking_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QList<PlaybackTrack>>("tracks");
        QTest::addColumn<Text>("wanted"); // wanted text, or the audio key for forced picks
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<Text>("found");

        const QList<PlaybackTrack> audio {PlaybackTrack::automatic(), PlaybackTrack::off(),
            track("1", text("English"), Text()), track("2", Text(), text("fra")), track("3", Text(), text("qaa")),
            track("4", Text(), text("spa"))};
        QTest::addRow("match: title stands for a missing language")
            << "match" << audio << text("en") << QStringList() << text("1");
        QTest::addRow("match: code of a name") << "match" << audio << text("French") << QStringList() << text("2");
        QTest::addRow("match: raw text outside the table")
            << "match" << audio << text("QAA") << QStringList() << text("3");
        QTest::addRow("match: nothing wanted") << "match" << audio << text(" ") << QStringList() << Text();
        QTest::addRow("match: no such language") << "match" << audio << text("de") << QStringList() << Text();

        QTest::addRow("audio: first preferred that matches")
            << "audio" << audio << Text() << QStringList {QStringLiteral("de"), QStringLiteral("es")} << text("4");
        QTest::addRow("audio: order of preference wins")
            << "audio" << audio << Text() << QStringList {QStringLiteral("fr"), QStringLiteral("en")} << text("2");
        QTest::addRow("audio: none matches")
            << "audio" << audio << Text() << QStringList {QStringLiteral("ja")} << Text();
        QTest::addRow("audio: only the off entry") << "audio" << QList<PlaybackTrack> {PlaybackTrack::off()} << Text()
                                                   << QStringList {QStringLiteral("en")} << Text();

        const QList<PlaybackTrack> subs {PlaybackTrack::automatic(), PlaybackTrack::off(),
            track("1", Text(), text("fra")), track("2", text("English"), text("eng")),
            track("3", Text(), text("eng"), true), track("4", text("Français (forcés)"), text("fra"), true)};
        QTest::addRow("forced: audio language first")
            << "forced" << subs << text("fr") << QStringList {QStringLiteral("en")} << text("4");
        QTest::addRow("forced: preferred when audio has none")
            << "forced" << subs << text("de") << QStringList {QStringLiteral("de"), QStringLiteral("en")} << text("3");
        QTest::addRow("forced: preferred without audio key")
            << "forced" << subs << Text() << QStringList {QStringLiteral("fr")} << text("4");
        QTest::addRow("forced: non-forced tracks ignored even when they match")
            << "forced" << QList<PlaybackTrack> {track("1", Text(), text("fra")), track("2", Text(), text("eng"), true)}
            << text("fr") << QStringList {QStringLiteral("fr")} << Text();
        QTest::addRow("forced: off entry never picked")
            << "forced" << QList<PlaybackTrack> {PlaybackTrack {QStringLiteral("no"), {}, text("fra"), true}}
            << text("fr") << QStringList() << Text();
        QTest::addRow("forced: nothing matches")
            << "forced" << subs << text("ja") << QStringList {QStringLiteral("ko")} << Text();
    }

    void picking()
    {
        QFETCH(QString, rule);
        QFETCH(QList<PlaybackTrack>, tracks);
        QFETCH(Text, wanted);
        QFETCH(QStringList, preferred);
        QFETCH(Text, found);
        std::optional<PlaybackTrack> picked;
        if (rule == QLatin1String("match"))
            picked = matchTrackByLanguage(tracks, wanted);
        else if (rule == QLatin1String("audio"))
            picked = pickPreferredAudioTrack(tracks, preferred);
        else
            picked = pickForcedSubtitleTrack(tracks, wanted, preferred);
        QCOMPARE(picked ? std::optional<QString>(picked->id) : std::nullopt, found);
    }

    void readsStoredPreference_data()
    {
        QTest::addColumn<Text>("stored");
        QTest::addColumn<PreferredPlaybackTracks>("state");
        QTest::addRow("absent") << Text() << PreferredPlaybackTracks {};
        QTest::addRow("full") << text("{\"audio\":\"fr\",\"sub\":\"en\",\"subOff\":false}")
                              << PreferredPlaybackTracks {text("fr"), text("en"), false};
        QTest::addRow("kept as stored, not trimmed") << text("{\"audio\":\" fr \",\"sub\":null,\"subOff\":true}")
                                                     << PreferredPlaybackTracks {text(" fr "), Text(), true};
        QTest::addRow("blank languages") << text("{\"audio\":\"  \",\"sub\":\"\"}") << PreferredPlaybackTracks {};
        QTest::addRow("wrong types") << text("{\"audio\":7,\"sub\":[\"en\"],\"subOff\":\"true\"}")
                                     << PreferredPlaybackTracks {};
        QTest::addRow("subOff 1 is not true") << text("{\"subOff\":1}") << PreferredPlaybackTracks {};
        QTest::addRow("not an object") << text("[\"fr\"]") << PreferredPlaybackTracks {};
        QTest::addRow("not json") << text("{audio:fr") << PreferredPlaybackTracks {};
        QTest::addRow("empty text") << text("") << PreferredPlaybackTracks {};
    }

    void readsStoredPreference()
    {
        QFETCH(Text, stored);
        QFETCH(PreferredPlaybackTracks, state);
        FakeStore store;
        if (stored)
            store.stored.insert(QStringLiteral("p1"), *stored);
        PreferredPlaybackTracksNotifier notifier(store);
        notifier.setActiveProfileId(QStringLiteral("p1"));
        QCOMPARE(notifier.state(), state);
    }

    void remembersAndStores()
    {
        FakeStore store;
        PreferredPlaybackTracksNotifier notifier(store);
        notifier.setActiveProfileId(QStringLiteral("p1"));
        QSignalSpy changed(&notifier, &PreferredPlaybackTracksNotifier::stateChanged);

        notifier.rememberAudioLanguage(text("fr"));
        notifier.rememberSubtitlesDisabled();
        QCOMPARE(notifier.state(), (PreferredPlaybackTracks {text("fr"), Text(), true}));
        notifier.rememberSubtitleLanguage(text("en"));
        QCOMPARE(notifier.state(), (PreferredPlaybackTracks {text("fr"), text("en"), false}));
        notifier.rememberAudioLanguage(text("   "));
        QCOMPARE(notifier.state(), (PreferredPlaybackTracks {Text(), text("en"), false}));
        QCOMPARE(changed.count(), 4);

        QCOMPARE(store.writes.size(), 4);
        QCOMPARE(store.writes.at(1).second, QStringLiteral("{\"audio\":\"fr\",\"sub\":null,\"subOff\":true}"));
        QCOMPARE(store.writes.last(),
            qMakePair(QStringLiteral("p1"), QStringLiteral("{\"audio\":null,\"sub\":\"en\",\"subOff\":false}")));
    }

    void followsTheOpenProfile()
    {
        FakeStore store;
        store.stored.insert(QStringLiteral("p2"), QStringLiteral("{\"audio\":\"de\",\"sub\":null,\"subOff\":true}"));
        PreferredPlaybackTracksNotifier notifier(store);
        notifier.setActiveProfileId(QStringLiteral("p1"));
        notifier.rememberAudioLanguage(text("fr"));

        notifier.setActiveProfileId(QStringLiteral("p2"));
        QCOMPARE(notifier.state(), (PreferredPlaybackTracks {text("de"), Text(), true}));
        notifier.rememberSubtitleLanguage(text("en"));
        QCOMPARE(store.writes.last().first, QStringLiteral("p2"));
        QCOMPARE(store.stored.value(QStringLiteral("p1")),
            QStringLiteral("{\"audio\":\"fr\",\"sub\":null,\"subOff\":false}"));

        // Without an open profile nothing is read or written.
        notifier.setActiveProfileId(std::nullopt);
        QCOMPARE(notifier.state(), PreferredPlaybackTracks {});
        const auto writes = store.writes.size();
        notifier.rememberAudioLanguage(text("es"));
        QCOMPARE(store.writes.size(), writes);
    }
};

QTEST_GUILESS_MAIN(TestPreferredTracks)
#include "tst_preferred_tracks.moc"
