/*
 * Splits raw genre texts into pieces, cleans each piece against a caller's noise words and keeps
 * the distinct labels. Cleaning and duplicate detection both rely on the normalised comparison
 * form, while the returned label keeps its own spelling.
 */
#include "core/catalog/discovery/genre_labels.h"

#include "core/catalog/title_normalizer.h"
#include "core/utils/text.h"

#include <QHash>
#include <QRegularExpression>

namespace orvanel {

std::optional<QString> cleanGenreLabelWith(const QString &piece, const GenreNoiseWords &noise)
{
    static const QRegularExpression punctuation(QStringLiteral("[\\[\\]()_\\-.]+"));
    QString text = piece;
    text.replace(u'&', QStringLiteral(" and "));
    text.replace(punctuation, QStringLiteral(" "));
    static const QRegularExpression spaces(ecmaSpace() + u'+');
    const QStringList words = text.split(spaces, Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &word : words) {
        // Noise is matched word by word in lower case, so the word list must be lower case too.
        if (!noise.words.contains(word.toLower()))
            kept.append(word);
    }
    if (kept.isEmpty())
        return std::nullopt;
    const QString comparison = normalizeForComparison(kept.join(u' '));
    // Length is measured on the normalised form, which also catches a label that only equals a
    // noise word once normalised.
    if (comparison.size() < 3 || noise.words.contains(comparison))
        return std::nullopt;
    for (QString &word : kept) {
        // Words of one or two letters are written in capitals: "uk drama" becomes "UK Drama".
        if (word.size() <= 2)
            word = word.toUpper();
        else
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return kept.join(u' ');
}

QStringList genreLabelsWith(const QString &text, const GenreNoiseWords &noise)
{
    const QString trimmed = trimUnicode(text);
    if (trimmed.isEmpty() || trimmed.compare(u"null", Qt::CaseInsensitive) == 0)
        return {};
    // Thousands of titles share a handful of genre texts: one memo per thread and word list.
    thread_local QHash<const GenreNoiseWords *, QHash<QString, QStringList>> memo;
    QHash<QString, QStringList> &cache = memo[&noise];
    // The trimmed text is the key, and a text that yields no labels is remembered as well, so it
    // is not split again.
    if (const auto it = cache.constFind(trimmed); it != cache.cend())
        return it.value();

    static const QRegularExpression separators(QStringLiteral("[,/|;]+"));
    QStringList labels;
    QSet<QString> keys;
    for (const QString &piece : trimmed.split(separators)) {
        const std::optional<QString> label = cleanGenreLabelWith(piece, noise);
        if (!label)
            continue;
        // Labels that differ only in ways the normalisation removes count as one, and the first
        // spelling is kept.
        const QString key = normalizeForComparison(*label);
        if (key.isEmpty() || keys.contains(key))
            continue;
        keys.insert(key);
        labels.append(*label);
    }
    cache.insert(trimmed, labels);
    return labels;
}

} // namespace orvanel
