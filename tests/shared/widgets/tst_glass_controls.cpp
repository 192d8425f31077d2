// The glass controls' decisions without a window: deferred and immediate hover on a fake frame
// clock, the card interaction flag, the dropdown's focus tracking, the text fields' key
// handler chain and the focus helpers that stay transparent on the desktop.

#include "core/utils/clock.h"
#include "shared/widgets/card_interaction_scope.h"
#include "shared/widgets/glass_dropdown.h"
#include "shared/widgets/glass_hover.h"
#include "shared/widgets/tv_focus.h"
#include "shared/widgets/tv_gated_text_input.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace orvanel;

// Drives hover, focus and key-handling objects straight from C++ and checks their state and the
// signals they send. The hover slots step a fake frame clock by hand, which separates what happens
// at once from what waits for a frame. The focus and key slots build small item trees; a window is
// created only where active focus matters. No fields are shared, so each slot makes its own
// objects and can run alone. A slot ending in _data supplies the rows for the slot of the same
// name.
class GlassControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deferredHover_data()
    {
        QTest::addColumn<QList<bool>>("events"); // pointer inside after each event
        QTest::addColumn<int>("framesBetween"); // frames drawn after each event (0: all in one frame)
        QTest::addColumn<bool>("finalHovered");
        QTest::addColumn<QList<bool>>("told");

        QTest::addRow("enter") << QList<bool> {true} << 1 << true << QList<bool> {true};
        // With no frame between the events, both changes are still expected, in order: a quick
        // pass over the control is not merged into its end state of false.
        QTest::addRow("enter then leave between two frames")
            << QList<bool> {true, false} << 0 << false << QList<bool> {true, false};
        QTest::addRow("enter, leave, enter in separate frames")
            << QList<bool> {true, false, true} << 1 << true << QList<bool> {true, false, true};
        // A new hover starts as not hovered, so this leave matches the current state and the
        // expected list stays empty.
        QTest::addRow("leave while not hovered tells nothing") << QList<bool> {false} << 1 << false << QList<bool> {};
        QTest::addRow("two enters tell once") << QList<bool> {true, true} << 1 << true << QList<bool> {true};
    }
    void deferredHover()
    {
        QFETCH(QList<bool>, events);
        QFETCH(int, framesBetween);
        QFETCH(bool, finalHovered);
        QFETCH(QList<bool>, told);

        // Declared before the hover that receives its address, so it is destroyed after it.
        FakeFrameClock frames;
        GlassHover hover;
        hover.setDeferred(true);
        hover.setFrameClock(&frames);
        QList<bool> changes;
        // A failed QCOMPARE in here returns from the lambda only. The value is then not appended,
        // so the list comparison at the end of the slot fails as well.
        connect(&hover, &GlassHover::hoverChanged, this, [&](bool value) {
            // Told after the state changed.
            QCOMPARE(hover.isHovered(), value);
            changes.append(value);
        });
        for (bool inside : events) {
            hover.pointerChanged(inside);
            QVERIFY2(changes.size() <= told.size(), "nothing changes before the frame");
            for (int i = 0; i < framesBetween; ++i)
                frames.frame();
        }
        // For rows with 0 frames between events this is the one frame that delivers them. For the
        // other rows it is an extra frame, which must add no further change.
        frames.frame();
        QCOMPARE(hover.isHovered(), finalHovered);
        QCOMPARE(changes, told);
    }

    // Destroys the hover while its change is still queued on the clock, then runs the frame: the
    // queued work must neither touch the dead object nor tell anyone.
    void deferredHoverOfARemovedControlDoesNothing()
    {
        FakeFrameClock frames;
        auto hover = std::make_unique<GlassHover>();
        hover->setDeferred(true);
        hover->setFrameClock(&frames);
        int told = 0;
        connect(hover.get(), &GlassHover::hoverChanged, this, [&] { ++told; });
        hover->pointerChanged(true);
        // Proves that a change really was waiting; without this, a count of 0 at the end would
        // also pass if nothing had been scheduled.
        QCOMPARE(frames.pending(), 1);
        hover.reset();
        frames.frame();
        QCOMPARE(told, 0);
    }

    // Without setDeferred, isHovered() flips inside pointerChanged, while hoverStart and hoverEnd
    // wait for the next frame. The first enter shows both halves: hovered with 0 starts before the
    // frame, 1 start after it.
    void immediateHoverChangesAtOnceAndTellsAfterTheFrame()
    {
        FakeFrameClock frames;
        auto hover = std::make_unique<GlassHover>();
        hover->setFrameClock(&frames);
        QSignalSpy starts(hover.get(), &GlassHover::hoverStart);
        QSignalSpy ends(hover.get(), &GlassHover::hoverEnd);
        hover->pointerChanged(true);
        QVERIFY(hover->isHovered());
        QCOMPARE(starts.size(), 0);
        frames.frame();
        QCOMPARE(starts.size(), 1);

        // Leave, enter and leave now follow without a frame, so their signals are still waiting
        // when the hover is destroyed. The counts must stay at 1 start, from the earlier frame,
        // and 0 ends.
        hover->pointerChanged(false);
        QVERIFY(!hover->isHovered());
        hover->pointerChanged(true);
        hover->pointerChanged(false);
        hover.reset(); // removed before the frame: nothing is told
        frames.frame();
        QCOMPARE(ends.size(), 0);
        QCOMPARE(starts.size(), 1);
    }

    // A scope counts as active when it is hovered itself or sits inside an active one. The tree is
    // root, outer, inner, reader, with plain items between, so lookups have to climb past items
    // that are not scopes.
    void cardInteractionScope()
    {
        QQuickItem root;
        auto *outer = new CardInteractionScope(&root);
        auto *outerContent = new QQuickItem(outer);
        auto *inner = new CardInteractionScope(outerContent);
        auto *innerContent = new QQuickItem(inner);
        auto *reader = new CardInteractionReader(innerContent);
        for (QQuickItem *item :
            {static_cast<QQuickItem *>(outer), static_cast<QQuickItem *>(inner), static_cast<QQuickItem *>(reader)}) {
            // These items are made in C++, so no QML engine calls the parser hooks. They are
            // called through QQmlParserStatus because QQuickItem declares its own overrides
            // protected.
            QQmlParserStatus *status = item;
            status->classBegin();
            status->componentComplete();
        }

        QVERIFY(!CardInteractionScope::activeOf(&root)); // outside any card
        QVERIFY(!CardInteractionScope::activeOf(innerContent));
        QSignalSpy readerChanges(reader, &CardInteractionReader::activeChanged);
        QSignalSpy innerChanges(inner, &CardInteractionScope::activeChanged);

        outer->setHovered(true);
        QVERIFY2(CardInteractionScope::activeOf(innerContent), "a card inside an active card is active");
        QVERIFY(reader->isActive());
        QCOMPARE(innerChanges.size(), 1);

        inner->setHovered(true); // already active: no change to tell
        QCOMPARE(innerChanges.size(), 1);
        outer->setHovered(false); // still hovered itself
        QCOMPARE(innerChanges.size(), 1);
        QVERIFY(reader->isActive());
        // The outer card is already off, so the last reason to be active goes and the reader turns
        // inactive.
        inner->setHovered(false);
        QVERIFY(!reader->isActive());
        // Four setHovered calls give the reader just two changes: on with the outer card's hover,
        // off when the inner one ends.
        QCOMPARE(readerChanges.size(), 2);
    }

    // The dropdown's focus state follows its effective node: the internal one until the caller
    // gives another, then only the given one.
    void dropdownFocusFollowsTheNodeInUse()
    {
        QQuickWindow window;
        auto *internal = new QQuickItem(window.contentItem());
        auto *given = new QQuickItem(window.contentItem());
        auto *other = new QQuickItem(window.contentItem());
        for (QQuickItem *item : {internal, given, other})
            item->setFlag(QQuickItem::ItemIsFocusScope, false);
        window.show();
        // Focus starts on an unrelated item, so the dropdown must begin unfocused.
        other->forceActiveFocus();

        auto focus = std::make_unique<GlassDropdownFocus>();
        focus->setInternalNode(internal);
        QCOMPARE(focus->effectiveNode(), internal);
        QVERIFY(!focus->isFocused());

        // The node gets focus before it is handed over, so no focus change follows the handover:
        // setFocusNode has to read the node's present state itself.
        given->forceActiveFocus();
        focus->setFocusNode(given);
        QCOMPARE(focus->effectiveNode(), given);
        QVERIFY2(focus->isFocused(), "takes over the new node's focus state");

        internal->forceActiveFocus(); // the old node is no longer listened to
        QVERIFY(!focus->isFocused());
        given->forceActiveFocus();
        QVERIFY(focus->isFocused());

        // A QPointer turns null when its item is destroyed, so it shows whether the item outlived
        // the focus object.
        QPointer<QQuickItem> kept(given);
        focus.reset();
        QVERIFY2(kept, "a node given by the caller stays the caller's");
    }

    // The field puts its own handler on the node but keeps asking the one it found there, and puts
    // that one back when it moves to another node.
    void gatedFieldChainsToThePreviousKeyHandler()
    {
        QQuickItem node;
        QQuickItem other;
        QStringList seen;
        // Held by shared pointer so the test can later compare identity and see that this very
        // handler is back. It notes each key it is asked about and handles F5 alone.
        auto before = std::make_shared<FocusKeyHandler>([&](QKeyEvent *event) {
            seen << QKeySequence(event->key()).toString();
            return event->key() == Qt::Key_F5 ? KeyEventResult::handled : KeyEventResult::ignored;
        });
        FocusNodeKeyHandler::of(&node).setHandler(before);

        const auto press = [](QQuickItem &item, int key) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            // A new event starts out accepted, so the flag is cleared first; the returned value
            // then shows whether a handler took the key.
            event.setAccepted(false);
            QCoreApplication::sendEvent(&item, &event);
            return event.isAccepted();
        };

        auto field = std::make_unique<TvGatedTextInput>();
        field->setFocusNode(&node);
        QVERIFY(FocusNodeKeyHandler::of(&node).handler() != before);
        QVERIFY2(press(node, Qt::Key_F5), "the earlier handler still decides");
        // The earlier handler ignores A and Left, yet it must be asked about both, and neither key
        // may start editing.
        press(node, Qt::Key_A);
        press(node, Qt::Key_Left);
        QCOMPARE(seen, (QStringList {QStringLiteral("F5"), QStringLiteral("A"), QStringLiteral("Left")}));
        QVERIFY(!field->isEditing());

        // Another node: the first gets its handler back.
        field->setFocusNode(&other);
        QCOMPARE(FocusNodeKeyHandler::of(&node).handler(), before);
        QVERIFY(FocusNodeKeyHandler::of(&other).handler() != nullptr);
        // This node had no handler before the field came, so destroying the field must leave it
        // with none, and must not disturb the first node, restored earlier.
        field.reset();
        QCOMPARE(FocusNodeKeyHandler::of(&other).handler(), nullptr);
        QCOMPARE(FocusNodeKeyHandler::of(&node).handler(), before);
    }

    // A given node takes precedence over the field's own, and passing nullptr falls back to the
    // own node.
    void gatedFieldOwnNodeWithoutGivenNode()
    {
        auto own = std::make_unique<QQuickItem>();
        auto field = std::make_unique<TvGatedTextInput>();
        field->setOwnNode(own.get());
        QCOMPARE(field->effectiveNode(), own.get());
        QQuickItem given;
        field->setFocusNode(&given);
        QCOMPARE(field->effectiveNode(), &given);
        field->setFocusNode(nullptr);
        QCOMPARE(field->effectiveNode(), own.get());
        own.reset(); // the field's own node goes with the field's view; nothing dangles
        field.reset();
    }

    // The grid helpers find no node and move no focus here, while the pills scope still hands its
    // node to the items inside it.
    void focusHelpersStayTransparent()
    {
        QQuickItem root;
        auto *pills = new CatalogPillsFocusScope(&root);
        auto *node = new QQuickItem(&root);
        auto *below = new QQuickItem(pills);
        auto *cell = new TvGridFocusItem(below);
        auto *inCell = new QQuickItem(cell);

        QCOMPARE(TvGridFocusItem::focusNodeOf(inCell), nullptr);
        QCOMPARE(TvFocus().focusGridFocusFirstItem(&root), false);
        // This item is inside the scope, but no node has been set yet; the root in the next check
        // is outside it altogether.
        QCOMPARE(CatalogPillsFocusScope::maybeOf(below), nullptr);
        QCOMPARE(CatalogPillsFocusScope::maybeOf(&root), nullptr);

        QSignalSpy changes(pills, &CatalogPillsFocusScope::focusNodeChanged);
        pills->setFocusNode(node);
        // The lookup climbs from the innermost item through the cell to the scope.
        QCOMPARE(CatalogPillsFocusScope::maybeOf(inCell), node);
        pills->setFocusNode(node); // same node: dependants are not told
        QCOMPARE(changes.size(), 1);
        auto *replacement = new QQuickItem(&root);
        pills->setFocusNode(replacement);
        QCOMPARE(changes.size(), 2);
    }

    void arrowPredicates_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected"); // L R U D V flags
        QTest::addRow("left") << int(Qt::Key_Left) << QStringLiteral("L");
        QTest::addRow("right") << int(Qt::Key_Right) << QStringLiteral("R");
        QTest::addRow("up") << int(Qt::Key_Up) << QStringLiteral("UV");
        QTest::addRow("down") << int(Qt::Key_Down) << QStringLiteral("DV");
        QTest::addRow("tab") << int(Qt::Key_Tab) << QString();
        QTest::addRow("page down") << int(Qt::Key_PageDown) << QString();
    }
    // Runs all five predicates for each key and adds a letter per match in a fixed order, so a
    // wrong extra match fails just like a missing one. Key_Up passes the up and vertical checks
    // and gives "UV"; Key_Tab passes none and gives an empty string.
    void arrowPredicates()
    {
        QFETCH(int, key);
        QFETCH(QString, expected);
        QString got;
        if (tvLogicalKeyIsLeft(key))
            got += u'L';
        if (tvLogicalKeyIsRight(key))
            got += u'R';
        if (tvLogicalKeyIsUp(key))
            got += u'U';
        if (tvLogicalKeyIsDown(key))
            got += u'D';
        if (tvLogicalKeyIsVertical(key))
            got += u'V';
        QCOMPARE(got, expected);
    }

    // Focus is orphaned when no control holds it, which includes the case where only a focus scope
    // is left with it.
    void orphanFocus()
    {
        QQuickWindow window;
        auto *scope = new QQuickItem(window.contentItem());
        scope->setFlag(QQuickItem::ItemIsFocusScope);
        auto *control = new QQuickItem(scope);
        control->setActiveFocusOnTab(true);
        window.show();
        QVERIFY(tvFocusIsOrphan(&window)); // nothing focused yet

        control->forceActiveFocus();
        QCOMPARE(window.activeFocusItem(), control);
        QVERIFY(!tvFocusIsOrphan(&window));

        delete control; // the focus falls back to its scope
        QVERIFY(tvFocusIsOrphan(&window));
    }
};

// QTEST_MAIN creates the application object the windows need. The .moc include that follows is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(GlassControlsTest)
#include "tst_glass_controls.moc"
