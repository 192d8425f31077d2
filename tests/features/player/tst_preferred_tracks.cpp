// Preferred playback tracks: the language table, matching and picking rules as one table
// each, and the per-profile remembered choice.

#include "core/profiles/profile_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/provider.h"
#include "features/player/preferred_tracks.h"
#include "test_support.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvanel;

namespace {

using Text = std::optional<QString>;

// Title and language are optionals, so a row can leave either one out; an omitted value is Text(),
// which is not the same as an empty string. The id is read as Latin-1, unlike the other texts, so
// ids should stay plain ASCII.
PlaybackTrack track(const char *id, Text title, Text language, bool forced = false)
{
    return PlaybackTrack {QString::fromLatin1(id), std::move(title), std::move(language), forced};
}

// Decodes UTF-8, which the accented names and the byte order mark in the tables need. The result
// holds a value even for "", so text("") means present but empty while Text() means absent.
Text text(const char *t)
{
    return QString::fromUtf8(t);
}

// Keeps preferences in memory. A test seeds `stored` to control what a profile reads, and a write
// updates that same map, so switching back to a profile reads what was last remembered for it.
class FakeStore : public PreferredPlaybackTracksStore {
public:
    QHash<QString, QVariantMap> stored;
    // Log of the writes in call order. `stored` keeps just the latest value of a profile, so the
    // number of writes and the intermediate states can be checked only here.
    QList<QPair<QString, PreferredPlaybackTracks>> writes;

    // A profile that was never written gives nullopt rather than an empty map, so the notifier
    // meets the same "absent" case as the first row of readsStoredPreference_data.
    std::optional<QVariantMap> readPreferredPlaybackTracks(const QString &profileId) const override
    {
        const auto it = stored.constFind(profileId);
        return it == stored.constEnd() ? std::nullopt : std::optional<QVariantMap>(*it);
    }
    // The body awaits nothing and a QCoro task starts running when it is called, so the write is
    // complete when the call returns. That lets the tests look at `writes` right after a remember
    // call without spinning the event loop.
    QCoro::Task<> writePreferredPlaybackTracks(QString profileId, PreferredPlaybackTracks tracks) override
    {
        writes.append({profileId, tracks});
        // The three keys are written even when a language is missing; its value is then a null
        // variant. The names must stay those that preferredPlaybackTracksFromStored reads, because
        // followsTheOpenProfile passes this map back through it.
        stored.insert(profileId,
            QVariantMap {{QStringLiteral("audio"), tracks.audio ? QVariant(*tracks.audio) : QVariant()},
                {QStringLiteral("sub"), tracks.sub ? QVariant(*tracks.sub) : QVariant()},
                {QStringLiteral("subOff"), tracks.subOff}});
        co_return;
    }
};

// "audio|sub|subOff" with "-" for none, so table rows and failures read at a glance.
QString describe(const PreferredPlaybackTracks &t)
{
    // Languages go in exactly as held, without trimming, so a kept " fr " with subtitles off shows
    // as " fr |-|off" and differs from "fr|-|off".
    return t.audio.value_or(QStringLiteral("-")) + u'|' + t.sub.value_or(QStringLiteral("-")) + u'|'
        + (t.subOff ? QStringLiteral("off") : QStringLiteral("on"));
}

// Opens the process's store in `dir` with an in-memory secret service.
bool openSharedStore(const QTemporaryDir &dir)
{
    // A failed QCOMPARE or QVERIFY returns from its test at once and skips the close at the end.
    // Closing here first lets the next test start from its own directory even then.
    LocalStorage::closeSharedStore();
    LocalStorageInitOptions options;
    options.appSupportDir = dir.path();
    options.secrets = std::make_shared<InMemorySecretService>();
    return orvanel::testing::runTask(LocalStorage::init(options)).ok();
}

// Text that does not parse, or is not an object, gives an empty map without an error. JSON types
// survive the conversion: 7 stays a number and "true" stays a string, which the wrong-type rows
// depend on.
QVariantMap objectOf(const char *json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once for each row
// added there; slots without such a partner run once.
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
        // The three escaped bytes are U+FEFF, which Qt does not count as white space, so a plain
        // trim would leave it in front. The blank after the last escape is needed too: "f" and "a"
        // are hex digits, and "\xBFf" would be read as one longer escape.
        QTest::addRow("white space and BOM") << text("\xEF\xBB\xBF fra \t") << text("fr");
        // Cutting at the dash leaves "de " with a blank at its end, so this row passes only if
        // that blank is dropped as well.
        QTest::addRow("blank before dash part") << text("de -AT") << text("de");
        // There is no dash or underscore to cut at, and the whole text is not a known name. A
        // known name at the start is not enough for a match.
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

    // The lookup accepts the same spellings as the code table, such as "fre" or "ja-JP", and
    // returns the language's own name for itself. An unknown code gives nothing instead of being
    // echoed back.
    void displayNames()
    {
        QCOMPARE(playbackLanguageDisplayName(text("fre")), text("Français"));
        QCOMPARE(playbackLanguageDisplayName(text("ja-JP")), text("日本語"));
        QCOMPARE(playbackLanguageDisplayName(text("cze")), text("Čeština"));
        QCOMPARE(playbackLanguageDisplayName(text("qaa")), Text());
    }

    // The rows follow the order of fallback: a language the table knows, then a title the table
    // knows, then the raw language text, then no key.
    void trackLanguageKey_data()
    {
        QTest::addColumn<PlaybackTrack>("track");
        QTest::addColumn<Text>("key");
        QTest::addRow("language") << track("1", text("Commentary"), text("eng")) << text("en");
        // "und" is not blank, so it could serve as a raw key. The title is tried before that
        // fallback, which is why the key is "de" and not "und".
        QTest::addRow("title when language unknown") << track("1", text("Deutsch"), text("und")) << text("de");
        // Neither text is in the table, so the language itself becomes the key, trimmed and in
        // lower case: " QAA " gives "qaa".
        QTest::addRow("raw language") << track("1", text("Director"), text(" QAA ")) << text("qaa");
        QTest::addRow("nothing") << track("1", text("Director"), Text()) << Text();
        QTest::addRow("blank language") << track("1", Text(), text("  ")) << Text();
    }

    void trackLanguageKey()
    {
        // QFETCH declares a local named after the column, so inside this function `track` is the
        // fetched value and hides the helper that builds tracks.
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

        // The keys of the four real tracks are en (from the title), fr, qaa and es. The automatic
        // and off entries come first, so a rule that failed to pass over them would show up as a
        // wrong id.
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

        // "de" fits no track, so the search moves on to "es", which finds track 4 through its
        // language "spa".
        QTest::addRow("audio: first preferred that matches")
            << "audio" << audio << Text() << QStringList {QStringLiteral("de"), QStringLiteral("es")} << text("4");
        // English is track 1 and comes earlier in the list, yet French is picked. The preferences
        // are walked in order and the tracks searched for each, not the other way round.
        QTest::addRow("audio: order of preference wins")
            << "audio" << audio << Text() << QStringList {QStringLiteral("fr"), QStringLiteral("en")} << text("2");
        QTest::addRow("audio: none matches")
            << "audio" << audio << Text() << QStringList {QStringLiteral("ja")} << Text();
        QTest::addRow("audio: only the off entry") << "audio" << QList<PlaybackTrack> {PlaybackTrack::off()} << Text()
                                                   << QStringList {QStringLiteral("en")} << Text();

        // French and English each appear once as a normal track and once as a forced one, the
        // normal one first. A rule that ignored the flag would return 1 or 2 instead of 4 or 3.
        const QList<PlaybackTrack> subs {PlaybackTrack::automatic(), PlaybackTrack::off(),
            track("1", Text(), text("fra")), track("2", text("English"), text("eng")),
            track("3", Text(), text("eng"), true), track("4", text("Français (forcés)"), text("fra"), true)};
        QTest::addRow("forced: audio language first")
            << "forced" << subs << text("fr") << QStringList {QStringLiteral("en")} << text("4");
        // No forced track is German, neither for the audio key nor for the first preference, so
        // "en" decides and gives track 3.
        QTest::addRow("forced: preferred when audio has none")
            << "forced" << subs << text("de") << QStringList {QStringLiteral("de"), QStringLiteral("en")} << text("3");
        QTest::addRow("forced: preferred without audio key")
            << "forced" << subs << Text() << QStringList {QStringLiteral("fr")} << text("4");
        // Track 1 has the right language but is not forced; track 2 is forced but in a language
        // nobody asked for. Neither condition alone is enough, so nothing is picked.
        QTest::addRow("forced: non-forced tracks ignored even when they match")
            << "forced" << QList<PlaybackTrack> {track("1", Text(), text("fra")), track("2", Text(), text("eng"), true)}
            << text("fr") << QStringList {QStringLiteral("fr")} << Text();
        // This entry is forced and French, just as wanted. Its id "no" alone marks it as the off
        // entry and rules it out.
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
        // Only the id is compared, and an empty pick is turned into an empty text first, because
        // reading the id of an empty optional is undefined.
        QCOMPARE(picked ? std::optional<QString>(picked->id) : std::nullopt, found);
    }

    void readsStoredPreference_data()
    {
        QTest::addColumn<std::optional<QVariantMap>>("stored");
        QTest::addColumn<QString>("state");
        using Stored = std::optional<QVariantMap>;
        QTest::addRow("absent") << Stored() << "-|-|on";
        QTest::addRow("full") << Stored(objectOf("{\"audio\":\"fr\",\"sub\":\"en\",\"subOff\":false}")) << "fr|en|on";
        QTest::addRow("kept as stored, not trimmed")
            << Stored(objectOf("{\"audio\":\" fr \",\"sub\":null,\"subOff\":true}")) << " fr |-|off";
        QTest::addRow("blank languages") << Stored(objectOf("{\"audio\":\"  \",\"sub\":\"\"}")) << "-|-|on";
        // Each field is checked for its type, not converted. QVariant would turn 7 into "7" and
        // the string "true" into true, so converting would give another state than the expected
        // default.
        QTest::addRow("wrong types") << Stored(objectOf("{\"audio\":7,\"sub\":[\"en\"],\"subOff\":\"true\"}"))
                                     << "-|-|on";
        QTest::addRow("subOff 1 is not true") << Stored(objectOf("{\"subOff\":1}")) << "-|-|on";
    }

    void readsStoredPreference()
    {
        QFETCH(std::optional<QVariantMap>, stored);
        QFETCH(QString, state);
        FakeStore store;
        if (stored)
            store.stored.insert(QStringLiteral("p1"), *stored);
        PreferredPlaybackTracksNotifier notifier(store);
        // Opening the profile is what reads the store, so the row has to be in `stored` before
        // this call.
        notifier.setActiveProfileId(QStringLiteral("p1"));
        QCOMPARE(describe(notifier.state()), state);
    }

    void remembersAndStores()
    {
        FakeStore store;
        PreferredPlaybackTracksNotifier notifier(store);
        notifier.setActiveProfileId(QStringLiteral("p1"));
        // The spy is attached after the profile is opened, so the count of four below covers the
        // four remember calls and not the first read.
        QSignalSpy changed(&notifier, &PreferredPlaybackTracksNotifier::stateChanged);

        notifier.rememberAudioLanguage(text("fr"));
        // Turning subtitles off drops the subtitle language and leaves the audio alone. Naming a
        // subtitle language afterwards turns them on again: "fr|-|off" becomes "fr|en|on".
        notifier.rememberSubtitlesDisabled();
        QCOMPARE(describe(notifier.state()), QStringLiteral("fr|-|off"));
        notifier.rememberSubtitleLanguage(text("en"));
        QCOMPARE(describe(notifier.state()), QStringLiteral("fr|en|on"));
        // A blank text counts as no language and clears the remembered audio; the subtitle choice
        // stays.
        notifier.rememberAudioLanguage(text("   "));
        QCOMPARE(describe(notifier.state()), QStringLiteral("-|en|on"));
        QCOMPARE(changed.count(), 4);

        QCOMPARE(store.writes.size(), 4);
        // A write carries the whole state, not just the changed field: the second one, made by
        // turning subtitles off, still contains the audio "fr" of the first.
        QCOMPARE(describe(store.writes.at(1).second), QStringLiteral("fr|-|off"));
        QCOMPARE(store.writes.last().first, QStringLiteral("p1"));
        QCOMPARE(describe(store.writes.last().second), QStringLiteral("-|en|on"));
    }

    void followsTheOpenProfile()
    {
        FakeStore store;
        store.stored.insert(QStringLiteral("p2"), objectOf("{\"audio\":\"de\",\"sub\":null,\"subOff\":true}"));
        PreferredPlaybackTracksNotifier notifier(store);
        notifier.setActiveProfileId(QStringLiteral("p1"));
        notifier.rememberAudioLanguage(text("fr"));

        notifier.setActiveProfileId(QStringLiteral("p2"));
        QCOMPARE(describe(notifier.state()), QStringLiteral("de|-|off"));
        notifier.rememberSubtitleLanguage(text("en"));
        QCOMPARE(store.writes.last().first, QStringLiteral("p2"));
        // The later subtitle choice was made while p2 was open, so p1 must still hold only what
        // was remembered during its own turn.
        QCOMPARE(describe(preferredPlaybackTracksFromStored(store.stored.value(QStringLiteral("p1")))),
            QStringLiteral("fr|-|on"));

        // Without an open profile nothing is read or written.
        notifier.setActiveProfileId(std::nullopt);
        QCOMPARE(describe(notifier.state()), QStringLiteral("-|-|on"));
        const auto writes = store.writes.size();
        notifier.rememberAudioLanguage(text("es"));
        QCOMPARE(store.writes.size(), writes);
    }

    // Through the application's storage: each profile keeps its own value, and a stored text
    // that is not a JSON object reads as the empty value.
    void storesPerProfileInLocalStorage()
    {
        QTemporaryDir dir;
        QVERIFY(openSharedStore(dir));
        {
            // The inner block destroys the storage, the store and both notifiers before the shared
            // store is closed below.
            LocalStorage storage;
            LocalPreferredPlaybackTracksStore store(storage);
            PreferredPlaybackTracksNotifier first(store);
            first.setActiveProfileId(QStringLiteral("p1"));
            first.rememberSubtitleLanguage(text("fr"));
            first.setActiveProfileId(QStringLiteral("p2"));
            first.rememberSubtitlesDisabled();
            // The remember calls do not wait for their writes. Subtitles for p2 were the last
            // change, so the test spins the event loop until that key appears before anything is
            // read back.
            QTRY_VERIFY(StorageBoxes::of(storage, box_names::appPreferences)
                            ->contains(QStringLiteral("profile:p2:preferred_playback_tracks")));

            // A new notifier has no state in memory from the first one, so what it shows must have
            // come out of storage.
            PreferredPlaybackTracksNotifier second(store);
            second.setActiveProfileId(QStringLiteral("p1"));
            QCOMPARE(describe(second.state()), QStringLiteral("-|fr|on"));
            second.setActiveProfileId(QStringLiteral("p2"));
            QCOMPARE(describe(second.state()), QStringLiteral("-|-|off"));

            // Puts the broken text under p1's key while `second` has p2 open. The switch that
            // follows is then a real change of profile and reads p1 again instead of showing the
            // value seen before.
            StorageBoxes::of(storage, box_names::appPreferences)
                ->putNow(QStringLiteral("profile:p1:preferred_playback_tracks"), QStringLiteral("{not json"));
            second.setActiveProfileId(QStringLiteral("p1"));
            QCOMPARE(describe(second.state()), QStringLiteral("-|-|on"));
        }
        LocalStorage::closeSharedStore();
    }
    // The scope's provider follows the open profile by itself: a switch reads the new
    // profile's value, and a remembered choice lands in the profile open at the time.
    void providerFollowsTheActiveProfile()
    {
        QTemporaryDir dir;
        QVERIFY(openSharedStore(dir));
        {
            Scope scope;
            LocalStorage *storage = localStorageProvider(scope);
            // p2 gets its value before any profile is active. The fields are audio, subtitle and
            // subtitles off, in that order, which reads as "de|-|off".
            QVERIFY(orvanel::testing::runTask(
                storage->forProfile(QStringLiteral("p2")).setPreferredPlaybackTracks({text("de"), {}, true}))
                        .ok());
            ActiveProfileIdNotifier *active = activeProfileIdProvider(scope);
            active->activate(QStringLiteral("p1"), *storage);

            PreferredPlaybackTracksNotifier *tracks = preferredPlaybackTracksProvider(scope);
            QCOMPARE(preferredPlaybackTracksProvider(scope), tracks);
            QCOMPARE(tracks->profileId(), std::optional<QString>(QStringLiteral("p1")));
            QCOMPARE(describe(tracks->state()), QStringLiteral("-|-|on"));
            tracks->rememberAudioLanguage(text("fr"));

            // Created after the audio choice for p1, so the single signal counted below belongs to
            // the switch of profile.
            QSignalSpy changed(tracks, &PreferredPlaybackTracksNotifier::stateChanged);
            active->activate(QStringLiteral("p2"), *storage);
            QCOMPARE(changed.size(), 1);
            QCOMPARE(describe(tracks->state()), QStringLiteral("de|-|off"));
            tracks->rememberSubtitleLanguage(text("en"));

            // The profile closes right after the subtitle choice, with no wait for its write. The
            // state empties at once, while the choice must still arrive in p2, where it joins the
            // seeded audio as "de|en|on".
            active->deactivate(*storage);
            QCOMPARE(describe(tracks->state()), QStringLiteral("-|-|on"));
            QTRY_COMPARE(
                describe(preferredPlaybackTracksFromStored(storage->forProfile("p2").getPreferredPlaybackTracks())),
                QStringLiteral("de|en|on"));
            QCOMPARE(
                describe(preferredPlaybackTracksFromStored(storage->forProfile("p1").getPreferredPlaybackTracks())),
                QStringLiteral("fr|-|on"));
        }
        LocalStorage::closeSharedStore();
    }
};

QTEST_GUILESS_MAIN(TestPreferredTracks)
#include "tst_preferred_tracks.moc"
