/*
 * Works out, for every cell format of a styles part, whether it shows a date or time. One pass
 * over the XML gathers the custom format codes and the format id of each cell format. The codes
 * are judged only after the pass, so the two lists may come in either order. The result keeps the
 * order of the cell formats, because callers look them up by index.
 */
#include "engine/xlsx_styles_p.h"

#include "engine/expressions.h"
#include "engine/xlsx_values_p.h"
#include "engine/xlsx_xml_p.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace engine {

namespace {

bool isBuiltInDateFormat(qint64 id)
{
    static constexpr std::array<qint64, 17> ids{14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 30, 36, 45, 46, 47, 50, 57};
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

bool isDateFormatCode(const QString &code)
{
    static const QRegularExpression quoted = re(QStringLiteral("\"[^\"]*\""));
    static const QRegularExpression bracketed = re(QStringLiteral("\\[[^\\]]*\\]"));
    static const QRegularExpression escaped = re(QStringLiteral("\\\\."));
    static const QRegularExpression dateLetter = re(QStringLiteral("[dmyhsDMYHS]"));
    QString rest = code;
    // Without these removals the "d" in "[Red]0.00" would pass for a day; what is left of it is
    // "0.00", so it is a plain number.
    rest.remove(quoted).remove(bracketed).remove(escaped);
    return rest.contains(dateLetter) && !rest.contains(u"General");
}

std::vector<bool> readDateStyles(const QByteArray &stylesXml)
{
    XlsxXml xml(stylesXml);
    QHash<qint64, QString> customFormats;
    std::vector<qint64> cellFormats;
    qsizetype depth = 0;
    qsizetype cellXfsDepth = -1;
    bool cellXfsRead = false;
    while (xml.next()) {
        if (xml.isStartElement()) {
            ++depth;
            const QStringView name = xml.elementName();
            const QXmlStreamAttributes attributes = xml.attributes();
            const auto formatId = attributeOf(attributes, u"numFmtId");
            if (name == u"numFmt") {
                customFormats.insert(_integer(formatId.value_or(QStringView())).value_or(-1),
                                     attributeOf(attributes, u"formatCode").value_or(QStringView()).toString());
            }
            // Only direct children of the first cellXfs count, as xf elements elsewhere would
            // shift the indexes. With cellXfs at depth 2, an xf must be at depth 3. An xf without
            // a readable id still adds an entry, with id 0.
            if (name == u"cellXfs" && cellXfsDepth < 0 && !cellXfsRead)
                cellXfsDepth = depth;
            else if (name == u"xf" && cellXfsDepth >= 0 && depth == cellXfsDepth + 1)
                cellFormats.push_back(_integer(formatId.value_or(QStringView())).value_or(0));
        } else if (xml.isEndElement()) {
            // Compared before the decrement, while depth is still that of the closing element.
            if (depth == cellXfsDepth) {
                cellXfsDepth = -1;
                cellXfsRead = true;
            }
            --depth;
        }
    }
    // Each code is judged once here, however many cell formats share it.
    QHash<qint64, bool> customIsDate;
    for (auto it = customFormats.cbegin(); it != customFormats.cend(); ++it)
        customIsDate.insert(it.key(), isDateFormatCode(it.value()));
    std::vector<bool> dateStyles;
    dateStyles.reserve(cellFormats.size());
    for (const qint64 id : cellFormats)
        dateStyles.push_back(isBuiltInDateFormat(id) || customIsDate.value(id, false));
    return dateStyles;
}

}  // namespace engine
