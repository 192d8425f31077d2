// The pure colour logic: the representative colour of a palette, the ambient tone, the logo
// hue bins, the name colour, the tones painted from a colour and the palette quantiser.

#include "core/color/color_extractor.h"

#include <QPainter>
#include <QtTest>

using namespace orvanel;

namespace {

// Hue is in degrees, saturation and lightness run from 0 to 1. The colour is rounded to what
// fromHsl returns, so expected values are built with this helper too.
PaletteEntry entry(double hue, double saturation, double lightness, int population)
{
    return {fromHsl(hue, saturation, lightness), population};
}

// The first entry becomes the dominant colour without any look at the populations, so the order of
// the arguments matters. An empty list leaves dominant unset.
Palette paletteOf(QList<PaletteEntry> entries)
{
    Palette p;
    p.entries = std::move(entries);
    if (!p.entries.isEmpty())
        p.dominant = p.entries.first().color;
    return p;
}

// HSL read back at the 8-bit precision of the stored colours.
void compareHsl(const QColor &color, double hue, double saturation, double lightness)
{
    // A failing QVERIFY2 returns from this helper only; the calling test is marked as failed but
    // runs on.
    const Hsl hsl = toHsl(color);
    // Grey has no meaningful hue, so the hue is ignored when no saturation is expected. The
    // difference does not wrap at 360: a result of 359.9 would fail against 0.
    if (saturation > 0)
        QVERIFY2(qAbs(hsl.hue - hue) < 1.0, qPrintable(QString::number(hsl.hue)));
    QVERIFY2(qAbs(hsl.saturation - saturation) < 0.01, qPrintable(QString::number(hsl.saturation)));
    QVERIFY2(qAbs(hsl.lightness - lightness) < 0.005, qPrintable(QString::number(hsl.lightness)));
}

QByteArray pixels(const QList<QColor> &colors)
{
    QByteArray out;
    for (const QColor &c : colors) {
        // Premultiplied, as the decoder hands them over.
        const double a = c.alphaF();
        // Four bytes per pixel in the order red, green, blue, alpha. With alpha 30, a red of 220
        // is stored as 220 * 30 / 255, rounded to 26.
        out.append(char(qRound(c.red() * a)));
        out.append(char(qRound(c.green() * a)));
        out.append(char(qRound(c.blue() * a)));
        out.append(char(c.alpha()));
    }
    return out;
}

} // namespace

// Lets Palette serve as the type of a test data column, which is stored in a QVariant.
Q_DECLARE_METATYPE(Palette)

class ColorChoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hslIsTheDoublePrecisionForm_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("lightness");
        // The lightness is 128/255, about 0.50196. Writing 0.5 would miss the tolerance of 1e-4.
        QTest::addRow("grey has hue 0") << QColor(128, 128, 128) << 0.0 << 0.0 << 128 / 255.0;
        QTest::addRow("pure red") << QColor(255, 0, 0) << 0.0 << 1.0 << 0.5;
        QTest::addRow("blue") << QColor(0, 0, 255) << 240.0 << 1.0 << 0.5;
        // The hue comes out as 60 * (0 - 128/255) = -30.12 degrees, and adding 360 gives 329.88.
        QTest::addRow("magenta wraps below 360") << QColor(255, 0, 128) << 329.88 << 1.0 << 0.5;
    }
    void hslIsTheDoublePrecisionForm()
    {
        QFETCH(QColor, color);
        QFETCH(double, hue);
        QFETCH(double, saturation);
        QFETCH(double, lightness);
        const Hsl hsl = toHsl(color);
        QVERIFY(qAbs(hsl.hue - hue) < 0.01);
        QVERIFY(qAbs(hsl.saturation - saturation) < 1e-9);
        QVERIFY(qAbs(hsl.lightness - lightness) < 1e-4);
        // Converting back must restore the exact 8-bit colour, so no rounding loss is allowed in
        // the round trip.
        QCOMPARE(fromHsl(hsl).rgba(), color.rgba());
    }

    void representativeColor_data()
    {
        QTest::addColumn<Palette>("palette");
        QTest::addColumn<QColor>("expected"); // invalid: none
        // Blue and red have the same saturation, lightness and population, 60 against 900 for the
        // grey. Blue still wins and red does not, so the hue itself must count in the choice.
        const PaletteEntry grey = entry(0, 0, 0.5, 900);
        const PaletteEntry blue = entry(220, 0.7, 0.5, 60);
        const PaletteEntry red = entry(0, 0.7, 0.5, 60);
        QTest::addRow("grey with a little blue gives the blue") << paletteOf({grey, blue}) << blue.color;
        QTest::addRow("grey with a little red keeps the grey") << paletteOf({grey, red}) << grey.color;
        QTest::addRow("one entry") << paletteOf({entry(140, 0.4, 0.3, 10)}) << entry(140, 0.4, 0.3, 10).color;
        QTest::addRow("empty") << Palette() << QColor();
        // With no entries the choice falls back to the swatches, and muted is taken even though
        // vibrant is set too.
        Palette swatchOnly;
        swatchOnly.muted = QColor(60, 70, 80);
        swatchOnly.vibrant = QColor(200, 20, 20);
        QTest::addRow("no entries: muted before vibrant") << swatchOnly << QColor(60, 70, 80);
        // Only the hues differ here, so the tie must be settled by position in the list.
        QTest::addRow("equal scores keep the first")
            << paletteOf({entry(100, 0.6, 0.45, 300), entry(220, 0.6, 0.45, 300)}) << entry(100, 0.6, 0.45, 300).color;
        // Hues 200 and 210 together hold 800 of the 840 pixels; the fully saturated green with 40
        // must not win on saturation alone.
        QTest::addRow("frequent family beats a bright accent")
            << paletteOf({entry(200, 0.5, 0.4, 500), entry(210, 0.45, 0.35, 300), entry(120, 1.0, 0.5, 40)})
            << entry(200, 0.5, 0.4, 500).color;
        QTest::addRow("near-black frequent colour gives way to a colourful one")
            << paletteOf({entry(0, 0, 0.08, 800), entry(280, 0.6, 0.45, 200)}) << entry(280, 0.6, 0.45, 200).color;
    }
    void representativeColor()
    {
        QFETCH(Palette, palette);
        QFETCH(QColor, expected);
        const std::optional<QColor> picked = ColorExtractor::_pickRepresentativeColor(palette);
        // An invalid expected colour means that nothing may be picked. Checking this first ends
        // the test before the colours are compared.
        QCOMPARE(picked.has_value(), expected.isValid());
        if (picked)
            QCOMPARE(picked->rgba(), expected.rgba());
    }

    void ambientTone_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("lightness");
        QTest::addRow("pure red") << QColor(255, 0, 0) << 0.0 << 0.88 << 0.32;
        QTest::addRow("mid grey") << fromHsl(0, 0, 0.5) << 0.0 << 0.0 << 0.32;
        // Lightness 0.15 rises to 0.18, while 0.9 in the next row falls to 0.46. Saturation moves
        // both ways as well: 0.5 goes up to 0.56, but 0.1 goes down to 0.075.
        QTest::addRow("dark blue is lifted to the floor") << fromHsl(230, 0.5, 0.15) << 230.0 << 0.56 << 0.18;
        QTest::addRow("pale colour is capped") << fromHsl(120, 0.1, 0.9) << 120.0 << 0.075 << 0.46;
    }
    void ambientTone()
    {
        QFETCH(QColor, color);
        QFETCH(double, hue);
        QFETCH(double, saturation);
        QFETCH(double, lightness);
        compareHsl(ColorExtractor::_ambientExtractedColor(color), hue, saturation, lightness);
    }

    void liveLogoFromPixels_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QColor>("expected");
        const QColor transparent(0, 0, 0, 0);
        const QColor red(220, 30, 30);
        const QColor blue(30, 60, 200);
        QTest::addRow("fully transparent") << pixels({transparent, transparent}) << 2 << 1 << QColor();
        QTest::addRow("grey, black and white only")
            << pixels({QColor(128, 128, 128), Qt::black, Qt::white}) << 3 << 1 << QColor();
        QTest::addRow("red ink on a transparent ground")
            << pixels({transparent, red, red, transparent}) << 2 << 2 << red;
        // Two blue pixels stand against one red, so the number of pixels decides here.
        QTest::addRow("the heavier hue wins") << pixels({blue, blue, red}) << 3 << 1 << blue;
        // The two red pixels have an alpha of only 30 out of 255. They outnumber the blue one, so
        // blue can win only if they are left out.
        QTest::addRow("faint pixels are skipped")
            << pixels({QColor(220, 30, 30, 30), QColor(220, 30, 30, 30), blue}) << 3 << 1 << blue;
        // A size of 4 by 4 calls for 64 bytes but the buffer has 4, so reading must stop at the
        // end of the buffer.
        QTest::addRow("a short buffer is read as far as it goes") << pixels({red}) << 4 << 4 << red;
        // Only the first pixel lies within 1 by 1; counting the two red ones behind it would turn
        // the result red.
        QTest::addRow("the size bounds the read") << pixels({blue, red, red}) << 1 << 1 << blue;
    }
    void liveLogoFromPixels()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QColor, expected);
        const std::optional<QColor> picked = ColorExtractor::_pickLiveLogoColorFromRaw(bytes, width, height);
        QCOMPARE(picked.has_value(), expected.isValid());
        if (picked)
            QCOMPARE(picked->rgba(), expected.rgba());
    }

    void liveLogoPaletteFilter_data()
    {
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("lightness");
        QTest::addColumn<bool>("kept");
        QTest::addRow("saturated") << 0.5 << 0.5 << true;
        // Strong saturation does not rescue a colour this close to black, nor one close to white
        // in the next row.
        QTest::addRow("near black") << 0.9 << 0.06 << false;
        QTest::addRow("near white") << 0.9 << 0.94 << false;
        // Saturation 0.12 passes at lightness 0.5 but fails at 0.16 in the next row, so the two
        // values have to be judged together.
        QTest::addRow("quiet mid tone") << 0.12 << 0.5 << true;
        QTest::addRow("quiet dark tone") << 0.12 << 0.16 << false;
        QTest::addRow("grey") << 0.05 << 0.5 << false;
    }
    void liveLogoPaletteFilter()
    {
        QFETCH(double, saturation);
        QFETCH(double, lightness);
        QFETCH(bool, kept);
        // The hue stays at 200, so the rows vary only saturation and lightness.
        QCOMPARE(ColorExtractor::_liveLogoPaletteFilter(Hsl {200, saturation, lightness, 1}), kept);
    }

    void nameColor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("hue");
        QTest::addRow("abc") << QStringLiteral("abc") << 251.0;
        // Surrounding blanks must not change the colour: the hue is 251, as for "abc". An empty
        // name still gets a colour, with hue 61.
        QTest::addRow("blanks around") << QStringLiteral("  abc ") << 251.0;
        QTest::addRow("empty") << QString() << 61.0;
    }
    void nameColor()
    {
        QFETCH(QString, name);
        QFETCH(double, hue);
        const QColor color = ColorExtractor::liveLogoFallbackColor(name);
        QCOMPARE(color.rgba(), fromHsl(hue, 0.62, 0.38).rgba());
        // The exact check above takes its expected value from fromHsl; reading the HSL back also
        // catches an error in that conversion.
        compareHsl(color, hue, 0.62, 0.38);
    }

    void tones()
    {
        const QColor midGrey = fromHsl(0, 0, 0.5);
        const QColor red(255, 0, 0);
        // Without an ambient colour the result is a fixed opaque colour. The constant is in ARGB
        // order, so the leading FF is the alpha.
        QCOMPARE(ColorExtractor::ambientModalScaffoldColor(std::nullopt).rgba(), 0xFF0D0D0Du);
        const QColor greyScaffold = ColorExtractor::ambientModalScaffoldColor(midGrey);
        QCOMPARE(greyScaffold.red(), 41);
        QCOMPARE(greyScaffold.green(), 41);
        QCOMPARE(greyScaffold.alpha(), 255);

        const auto none = ColorExtractor::playButtonForAmbient(std::nullopt);
        QCOMPARE(none.first.rgba(), 0xFF2C2C2Cu);
        // The f suffix matters: alphaF() returns a float in Qt 6, and QCOMPARE needs both sides to
        // have the same type.
        QCOMPARE(none.second.alphaF(), 0.92f);
        const auto grey = ColorExtractor::playButtonForAmbient(midGrey);
        // A grey ambient colour has its own button colour, distinct from the 0xFF2C2C2C used when
        // there is none.
        QCOMPARE(grey.first.rgba(), 0xFF30343Au);
        const auto redButton = ColorExtractor::playButtonForAmbient(red);
        compareHsl(redButton.first, 0, 0.78, 0.44);
        QCOMPARE(redButton.second.red(), 255);
        QCOMPARE(redButton.second.green(), qRound(255 * 0.86));

        QVERIFY(!ColorExtractor::visibleGlowColor(std::nullopt));
        // The glow is held in a visible range: lightness 0.08 is raised to 0.48 here and 0.8 is
        // lowered to 0.62 in the next line, while saturation 0.9 drops to 0.86.
        compareHsl(*ColorExtractor::visibleGlowColor(fromHsl(230, 0.9, 0.08)), 230, 0.86, 0.48);
        compareHsl(*ColorExtractor::visibleGlowColor(fromHsl(120, 0.5, 0.8)), 120, 0.5, 0.62);
        compareHsl(*ColorExtractor::visibleGlowColor(fromHsl(120, 0.2, 0.5)), 120, 0.29, 0.5);
        // The 220 is not tested here, because compareHsl skips the hue when the expected
        // saturation is 0.
        compareHsl(*ColorExtractor::visibleGlowColor(midGrey), 220, 0, 0.5);

        compareHsl(ColorExtractor::shellAmbientWash(red), 0, 0.76, 0.34);
        // This colour is so weak that its own hue of 40 is replaced by 220. The hue is really
        // compared here, since 0.055 is above 0.
        compareHsl(ColorExtractor::shellAmbientWash(fromHsl(40, 0.1, 0.1)), 220, 0.055, 0.16);
    }

    void backdropFade_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addRow("none") << QColor();
        QTest::addRow("blue") << fromHsl(220, 0.6, 0.3);
    }
    void backdropFade()
    {
        QFETCH(QColor, color);
        const std::optional<QColor> ambient = color.isValid() ? std::optional<QColor>(color) : std::nullopt;
        const QGradientStops stops = ColorExtractor::backdropFadeOverlayForAmbient(ambient);
        // With 33 stops, index 16 below is the exact middle, with 16 stops on either side.
        QCOMPARE(stops.size(), 33);
        QCOMPARE(stops.first().first, 0.0);
        QCOMPARE(stops.first().second.alpha(), 0);
        QCOMPARE(stops.last().first, 1.0);
        // The fade has to end in exactly the scaffold colour for the same ambient value, or a seam
        // would show where the two meet.
        QCOMPARE(stops.last().second, ColorExtractor::ambientModalScaffoldColor(ambient));
        // Ease-in: the first half stays mostly clear.
        QVERIFY(stops.at(16).second.alphaF() < 0.35);
        // Neighbouring stops may have equal alpha, since small steps can round to the same 8-bit
        // value, but it must never fall.
        for (int i = 1; i < stops.size(); ++i)
            QVERIFY(stops.at(i).second.alpha() >= stops.at(i - 1).second.alpha());
    }

    void quantiser()
    {
        // 60 % blue, 30 % green, 10 % red band; a white and a black stripe and a skin tone.
        QImage image(100, 100, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(0, 0, 100, 60, QColor(30, 60, 200));
        p.fillRect(0, 60, 100, 30, QColor(40, 180, 60));
        p.fillRect(0, 90, 100, 10, QColor(210, 30, 30));
        // The stripes are painted after the bands and cover columns 0 to 14, which leaves the
        // bands visible from column 15 on.
        p.fillRect(0, 0, 5, 100, Qt::white);
        p.fillRect(5, 0, 5, 100, Qt::black);
        p.fillRect(10, 0, 5, 100, QColor(225, 170, 130)); // hue ~25°, saturation ~0.6
        // Painting is finished before the image is handed to generatePalette.
        p.end();

        const Palette palette = generatePalette(image, 8);
        QVERIFY(!palette.entries.isEmpty());
        QVERIFY(palette.entries.size() <= 8);
        // Entries must come in falling order of population, which is also why the first one is
        // expected to be the dominant colour below.
        for (int i = 1; i < palette.entries.size(); ++i)
            QVERIFY(palette.entries.at(i - 1).population >= palette.entries.at(i).population);
        for (const PaletteEntry &e : palette.entries)
            QVERIFY2(defaultPaletteFilter(toHsl(e.color)), qPrintable(e.color.name()));
        QCOMPARE(palette.dominant, palette.entries.first().color);
        // The exact RGB value is not required, only a hue within 3 degrees of the painted blue,
        // about 229.4.
        QVERIFY(qAbs(toHsl(palette.entries.first().color).hue - toHsl(QColor(30, 60, 200)).hue) < 3);

        QCOMPARE(generatePalette(image, 2).entries.size(), 2);
        // The region: the top rows are blue (and the stripes), never green.
        const Palette top = generatePalette(image, 8, QRect(15, 0, 85, 50));
        QCOMPARE(top.entries.size(), 1);
        // The region starts right of the stripes and ends above the green band, so all 85 * 50 =
        // 4250 pixels are blue, and each must be counted.
        QCOMPARE(top.entries.first().population, 85 * 50);
        // The logo filter keeps the skin tone the default filter drops.
        const Palette skin = generatePalette(image, 8, QRect(10, 0, 5, 50), &ColorExtractor::_liveLogoPaletteFilter);
        QCOMPARE(skin.entries.size(), 1);
        // The same region without the logo filter gives nothing, so an empty palette is a valid
        // result when each colour is filtered out. A null image in the next line gives one too.
        QVERIFY(generatePalette(image, 8, QRect(10, 0, 5, 50)).entries.isEmpty());
        QVERIFY(generatePalette(QImage(), 8).entries.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ColorChoiceTest)
#include "tst_color_choice.moc"
