#include "ui/common/meaning_colors.h"

#include "ui/common/theme_p.h"

#include <QTextBoundaryFinder>
#include <QWidget>

#include <array>

namespace ui {

PillColors pillColors(PillKind kind, Brightness brightness)
{
    struct Pair {
        PillColors light;
        PillColors dark;
    };
    static constexpr std::array<Pair, 5> table{{
        {{0xFFE7F6EC, 0xFF067647}, {0xFF173B2A, 0xFF6CE9A6}},
        {{0xFFFFF4E0, 0xFFB54708}, {0xFF4A3412, 0xFFF5B84D}},
        {{0xFFE8F0FC, 0xFF2563C9}, {0xFF1D3357, 0xFF8DB6F5}},
        {{0xFFF0F2F5, 0xFF667085}, {0xFF2A3340, 0xFFB0BAC7}},
        {{0xFFFDECEA, 0xFFB42318}, {0xFF4A2020, 0xFFFDA29B}},
    }};
    const Pair &pair = table[static_cast<size_t>(kind)];
    return brightness == Brightness::dark ? pair.dark : pair.light;
}

namespace status {

QRgb check(Brightness brightness)
{
    return brightness == Brightness::dark ? 0xFFF5A524 : 0xFFB54708;
}

QRgb ok(Brightness brightness)
{
    return brightness == Brightness::dark ? 0xFF47CD89 : 0xFF067647;
}

QRgb check(const QWidget &context)
{
    return check(brightnessOf(context.palette()));
}

QRgb ok(const QWidget &context)
{
    return ok(brightnessOf(context.palette()));
}

}  // namespace status

QRgb avatarColor(const QString &name)
{
    static constexpr std::array<QRgb, 9> palette{0xFF2563C9, 0xFF7C3AED, 0xFF0E9384, 0xFFC4320A, 0xFFDD2590,
                                                 0xFF1570EF, 0xFF4E5BA6, 0xFFB54708, 0xFF099250};
    // Unsigned, so that the product never overflows before the mask.
    quint32 hash = 0;
    for (const QChar unit : name.toLower())
        hash = (hash * 31u + unit.unicode()) & 0x7fffffffu;
    return palette[hash % palette.size()];
}

QString initials(const QString &name)
{
    // Marks stay, so that a decomposed letter keeps its accent; white space of
    // every kind becomes the one separator.
    QList<uint> codePoints = name.toUcs4();
    for (uint &point : codePoints) {
        if (QChar::isSpace(point) || !(QChar::isLetterOrNumber(point) || QChar::isMark(point)))
            point = u' ';
    }
    const QString cleaned =
        QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size());
    const QStringList words = cleaned.split(u' ', Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        // The first user-perceived character: a letter keeps its combining marks.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, words[i]);
        const qsizetype end = graphemes.toNextBoundary();
        result += words[i].left(end > 0 ? end : 1).toUpper();
    }
    return result.isEmpty() ? QStringLiteral("?") : result;
}

}  // namespace ui
