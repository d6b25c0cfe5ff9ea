#include "ui/common/meaning_colors.h"

#include "ui/common/theme_p.h"

#include <QTextBoundaryFinder>
#include <QWidget>

#include <array>

namespace ui {

const StatusColors &statusColors(PillKind kind, Brightness brightness)
{
    const auto tones = [](QRgb mark, QRgb tint, QRgb text, QRgb pill, QRgb pillText) {
        return StatusColors{QColor::fromRgba(mark), QColor::fromRgba(tint), QColor::fromRgba(text),
                            QColor::fromRgba(pill), QColor::fromRgba(pillText)};
    };
    // In the order of PillKind, each meaning's tones in the light theme, then in the
    // dark; a mark is the same in both.
    static const std::array<std::array<StatusColors, 2>, 5> table{{
        {tones(0xFF12B76A, 0xFFE6F4EA, 0xFF067647, 0xFFE7F6EC, 0xFF067647),
         tones(0xFF12B76A, 0xFF1D3A2A, 0xFF47CD89, 0xFF173B2A, 0xFF6CE9A6)},
        {tones(0xFFF79009, 0xFFFFF1C2, 0xFFB54708, 0xFFFFF4E0, 0xFFB54708),
         tones(0xFFF79009, 0xFF4A3D12, 0xFFF5A524, 0xFF4A3412, 0xFFF5B84D)},
        {tones(0xFF2563C9, 0xFFE8F0FC, 0xFF2563C9, 0xFFE8F0FC, 0xFF2563C9),
         tones(0xFF2563C9, 0xFF1D3357, 0xFF8DB6F5, 0xFF1D3357, 0xFF8DB6F5)},
        {tones(0xFF98A2B3, 0xFFF0F2F5, 0xFF667085, 0xFFF0F2F5, 0xFF667085),
         tones(0xFF98A2B3, 0xFF2A3340, 0xFFB0BAC7, 0xFF2A3340, 0xFFB0BAC7)},
        {tones(0xFFF04438, 0xFFFDE4E1, 0xFFB42318, 0xFFFDECEA, 0xFFB42318),
         tones(0xFFF04438, 0xFF4A2020, 0xFFFDA29B, 0xFF4A2020, 0xFFFDA29B)},
    }};
    return table[static_cast<size_t>(kind)][brightness == Brightness::dark ? 1 : 0];
}

const StatusColors &statusColors(PillKind kind, const QWidget &context)
{
    return statusColors(kind, brightnessOf(context.palette()));
}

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
