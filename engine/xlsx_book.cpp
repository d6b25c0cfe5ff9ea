#include "engine/xlsx_book_p.h"

#include "engine/xlsx_errors_p.h"
#include "engine/xlsx_styles_p.h"
#include "engine/xlsx_xml_p.h"

#include <QHash>

namespace engine {

namespace {

// Every "si" element gives one entry: the text of its runs, phonetic runs left
// out. Text counts once, for the innermost entry, however the file nests.
QStringList readSharedStrings(const QByteArray &text)
{
    XlsxXml xml(text);
    QStringList table;
    struct Frame {
        bool phonetic;
        bool item;
        bool run;
    };
    std::vector<Frame> frames;
    std::vector<qsizetype> openItems;
    std::vector<qsizetype> runTargets;
    while (xml.next()) {
        if (xml.isStartElement()) {
            const bool parentPhonetic = !frames.empty() && frames.back().phonetic;
            const bool item = xml.elementName() == u"si";
            if (item) {
                openItems.push_back(table.size());
                table.append(QString());
            }
            const bool run = !openItems.empty() && !parentPhonetic && xml.elementName() == u"t";
            if (run)
                runTargets.push_back(openItems.back());
            frames.push_back({xml.isPhoneticRun(), item, run});
        } else if (xml.isEndElement()) {
            const Frame frame = frames.back();
            frames.pop_back();
            if (frame.run)
                runTargets.pop_back();
            if (frame.item)
                openItems.pop_back();
        } else if (xml.isCharacters() && !runTargets.empty()) {
            table[runTargets.back()] += xml.text();
        }
    }
    for (QString &entry : table)
        entry = unescapedText(entry);
    return table;
}

QHash<QString, QString> readRelationships(const QByteArray &text)
{
    XlsxXml xml(text);
    QHash<QString, QString> targets;
    while (xml.next()) {
        if (xml.isStartElement() && xml.elementName() == u"Relationship") {
            const QXmlStreamAttributes attributes = xml.attributes();
            targets.insert(attributeOf(attributes, u"Id").value_or(QStringView()).toString(),
                           attributeOf(attributes, u"Target").value_or(QStringView()).toString());
        }
    }
    return targets;
}

// The first attribute whose local name is "id", in whatever namespace.
std::optional<QStringView> relationshipId(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == u"id")
            return attribute.value();
    }
    return std::nullopt;
}

}  // namespace

XlsxBook::XlsxBook(const QByteArray &bytes, const XlsxLimits &limits)
    : archive(bytes, limits)
    , m_cellsLeft(limits.cells)
{
    if (const auto text = archive.part(QStringLiteral("xl/sharedStrings.xml")))
        sharedStrings = readSharedStrings(*text);
    if (const auto text = archive.part(QStringLiteral("xl/styles.xml")))
        dateStyles = readDateStyles(*text);
    const QString workbookName = QStringLiteral("xl/workbook.xml");
    const QString relationshipsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (archive.contains(workbookName) && archive.contains(relationshipsName)) {
        const QHash<QString, QString> targets = readRelationships(*archive.part(relationshipsName));
        XlsxXml xml(*archive.part(workbookName));
        bool propertiesRead = false;
        while (xml.next()) {
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.elementName() == u"workbookPr" && !propertiesRead) {
                const auto flag = attributeOf(attributes, u"date1904");
                date1904 = flag == u"1" || flag == u"true";
                propertiesRead = true;
            } else if (xml.elementName() == u"sheet") {
                const auto id = relationshipId(attributes);
                const auto target = id ? targets.constFind(id->toString()) : targets.cend();
                if (target == targets.cend())
                    continue;
                sheetPaths.append(target->startsWith(u'/') ? target->mid(1) : QStringLiteral("xl/") + *target);
            }
        }
    }
    const QString firstSheet = QStringLiteral("xl/worksheets/sheet1.xml");
    if (sheetPaths.isEmpty() && archive.contains(firstSheet))
        sheetPaths.append(firstSheet);
}

bool XlsxBook::isDateStyle(qint64 styleIndex) const
{
    return styleIndex >= 0 && styleIndex < qint64(dateStyles.size()) && dateStyles[size_t(styleIndex)];
}

void XlsxBook::spendCells(qint64 count)
{
    if (count > m_cellsLeft)
        failXlsx(XlsxFault::TooLarge);
    m_cellsLeft -= count;
}

}  // namespace engine
