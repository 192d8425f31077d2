// Build tool: renders the built-in avatar drawings (SVG) into the WebP pictures the
// application loads. Usage: orvanel-render-avatars <svg folder> <output folder> <size>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    // The program name counts as the first argument, so three operands make four entries.
    if (args.size() != 4) {
        err << "usage: orvanel-render-avatars <svg folder> <output folder> <size>\n";
        return 2;
    }
    const QDir source(args.at(1));
    const QDir output(args.at(2));
    // Text that is not a number becomes 0, which the size check below rejects together with
    // negative sizes.
    const int size = args.at(3).toInt();
    if (!output.mkpath(QStringLiteral(".")) || size <= 0)
        return 2;
    for (int i = 1; i <= 12; ++i) {
        // The number is padded to two digits: 3 gives a03, and 12 gives a12.
        const QString name = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
        QSvgRenderer renderer(source.absoluteFilePath(name + QStringLiteral(".svg")));
        // The first drawing that fails ends the run with 1, leaving the pictures already written;
        // bad arguments give 2.
        if (!renderer.isValid()) {
            err << "cannot read " << name << ".svg\n";
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, so areas the drawing leaves uncovered need this
        // fill.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Painting must end before the image is handed to the writer.
        painter.end();
        QImageWriter writer(output.absoluteFilePath(name + QStringLiteral(".webp")), "webp");
        writer.setQuality(90);
        if (!writer.write(image)) {
            err << "cannot write " << name << ".webp: " << writer.errorString() << "\n";
            return 1;
        }
    }
    return 0;
}
